# The table of damaged files: what each reader says and returns.
source "$ROOT/tests/support/common.sh"
"$BIN/faults_bad_inputs" > bad_inputs.out 2>&1
check_eq "bad inputs run" 0 $?
check_file "bad inputs table" "$SRC/bad_inputs.expected" bad_inputs.out
finish
