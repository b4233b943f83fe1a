# gfortran callers of numrd, intf and skipp on the runs make_cases writes.
source "$ROOT/tests/support/common.sh"
"$BIN/raw_make_cases" "$SCRATCH" || { echo "FAIL writing the runs"; exit 1; }

"$BIN/raw_caller" > caller.out 2>&1 < /dev/null
check_eq "raw_caller exit status" 0 $?
check_file "raw_caller output" "$SRC/raw_caller.expected" caller.out

"$BIN/raw_toup" > toup.out 2>&1 < /dev/null
check_eq "raw_toup exit status" 0 $?
check_file "raw_toup output" "$SRC/raw_toup.expected" toup.out
finish
