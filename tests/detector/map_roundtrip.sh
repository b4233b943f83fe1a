# Maps written and read back by a gfortran caller; the written files against
# the runtime's own WRITE of the same records.
. "$ROOT/tests/support/common.sh"
"$BIN/det_map_caller" > out.txt 2>&1
rc=$?
cat out.txt
check_eq "caller checks pass" "0 0 failed" "$rc $(tail -1 out.txt)"
check_file "map with errors, text, extra parameters, new mask" ref1.txt t001234.005
check_file "map without errors (rserr), old mask" ref2.txt t001234.020
check_file "nx = 0: one empty data record" ref3.txt t001234.030
check_file "a map of 2 MB, 317 x 311 with errors" ref4.txt t001234.040
finish
