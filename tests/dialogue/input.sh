# kbline, askflt, askflta and askint from a pipe, between the program's own
# READs, with the program's own flusht counting its calls.
. "$ROOT/tests/support/common.sh"
"$BIN/dialogue_caller" < "$SRC/dialogue.in" > out.txt 2> err.txt
check_eq "dialogue_caller exit status" 0 $?
check_file "values, status words, messages and line order" "$SRC/dialogue.want" out.txt
check_file "nothing on standard error" /dev/null err.txt
finish
