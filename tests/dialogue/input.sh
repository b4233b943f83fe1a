# kbline, askflt, askflta and askint from a pipe, between the program's own
# READs, with the program's own flusht counting its calls.
. "$ROOT/tests/support/common.sh"
"$BIN/dialogue_caller" < "$SRC/dialogue.in" > out.txt 2> err.txt
check_eq "dialogue_caller exit status" 0 $?
check_file "values, status words, messages and line order" "$SRC/dialogue.want" out.txt
check_file "nothing on standard error" /dev/null err.txt

# A closed or empty input gives -1 at once, never a loop.
cat > want_closed.txt <<'W'
 Q   >kbline -1   0.0   0.0
 values?askflt -1   9.0   9.0   9.0   9.0   9.0   9.0
 INT >kbline -1   0.0
nstop  0
 INT >kbline -1
W
timeout 20 "$BIN/prompt_caller" <&- > closed.txt 2>&1
check_eq "closed input: program ends" 0 $?
check_file "closed input: status -1 everywhere" want_closed.txt closed.txt
timeout 20 "$BIN/prompt_caller" < /dev/null > empty.txt 2>&1
check_eq "empty input: program ends" 0 $?
check_file "empty input: status -1 everywhere" want_closed.txt empty.txt
finish
