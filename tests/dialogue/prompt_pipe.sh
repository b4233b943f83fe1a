# On pipes, as when a program is driven by another: each prompt must arrive
# before the program waits for its reply, and interrupts during a wait
# only count.
. "$ROOT/tests/support/common.sh"

coproc PC { exec "$BIN/prompt_caller" 2> err.txt; }
pid=$PC_PID
exec 3<&"${PC[0]}" 4>&"${PC[1]}"
# exactly n bytes, or what came within 10 s
bytes() { local got=""; IFS= read -r -N "$1" -t 10 got <&3; printf '%s' "$got"; }
line() { local got=""; IFS= read -r -t 10 got <&3; printf '%s' "$got"; }

check_eq "kbline prompt before the reply" " Q   >" "$(bytes 6)"
echo "1 2" >&4
check_eq "kbline result" "kbline  0   1.0   2.0" "$(line)"
check_eq "program's own prompt before askflt waits" " values?" "$(bytes 8)"
echo "3 4" >&4
check_eq "askflt result" "askflt  0   3.0   4.0   0.0   0.0   0.0   0.0" "$(line)"
check_eq "prompt after trapcy" " INT >" "$(bytes 6)"
for i in 1 2 3; do kill -INT $pid; sleep 0.3; done
echo "8" >&4
check_eq "line read after the interrupts" "kbline  0   8.0" "$(line)"
check_eq "interrupts counted" "nstop  3" "$(line)"
check_eq "next kbline gives up" "kbline -1" "$(line)"
exec 4>&-
wait $pid
check_eq "prompt_caller exit status" 0 $?
finish
