# The whole-file path and the unit path read every damaged run alike.
source "$ROOT/tests/support/common.sh"
"$BIN/raw_sweep" unit > unit.out 2>&1
check_eq "unit path checks" 0 $?
"$BIN/raw_sweep" whole > whole.out 2>&1
check_eq "whole-file path checks" 0 $?
# whole.out ends with the lines of a run read from a pipe.
check_file "both paths print the same" unit.out <(head -n "$(wc -l < unit.out)" whole.out)
check_eq "a pipe is read record by record" "ok   a pipe reads as a file" "$(tail -n 1 whole.out)"
finish
