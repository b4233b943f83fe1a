# numpar and wdcd on typed lines read through kbline from a pipe; values
# compared as bit patterns.
. "$ROOT/tests/support/common.sh"
"$BIN/decode_caller" < "$SRC/decode.in" > out.txt 2> err.txt
check_eq "decode_caller exit status" 0 $?
check_file "decoded values, ierr and rewritten lines" "$SRC/decode.want" out.txt
check_file "nothing on standard error" /dev/null err.txt
finish
