# The whole-file path and the unit path read every damaged run alike.
source "$ROOT/tests/support/common.sh"
"$BIN/raw_sweep" unit > unit.out 2>&1
check_eq "unit path checks" 0 $?
"$BIN/raw_sweep" whole > whole.out 2>&1
check_eq "whole-file path checks" 0 $?
check_file "both paths print the same" unit.out whole.out
finish
