# The interrupt trap: interrupts raised by the program itself and sent
# from outside, and a trap that cannot be armed.
. "$ROOT/tests/support/common.sh"

printf 'line one\n2\n4\n' | "$BIN/trap_caller" > out.txt 2> err.txt
check_eq "trap_caller exit status" 0 $?
cat > want.txt <<'W'
nstop after three interrupts  3
kbline -1 [kept]
askflt -1  9.0  9.0  9.0  9.0  9.0  9.0
askflta -1  9.0  9.0  9.0
askint -1  9  9  9  9
nstop after trapcy  0
own read: line one
 Q   >kbline  0  2.0
askint  0  4  0  0  0
nstop after one more  1
W
check_file "dialogue gives up while interrupts are pending" want.txt out.txt

# Sent from outside while the program tests nstop in a loop.
"$BIN/trap_wait" > wait.txt 2>&1 < /dev/null &
pid=$!
for i in $(seq 100); do grep -q armed wait.txt 2>/dev/null && break; sleep 0.1; done
for i in 1 2 3; do kill -INT $pid; sleep 0.3; done
wait $pid
check_eq "trap_wait survives three SIGINTs" 0 $?
printf 'armed\nnstop  3\nkbline -1\n' > want_wait.txt
check_file "three interrupts counted, the next kbline gives up" want_wait.txt wait.txt

"$BIN/trap_fail" > fail_out.txt 2> fail_err.txt
check_eq "trap that cannot be armed: exit status" 1 $?
printf ' Cannot set SIGINT \n' > want_err.txt
check_file "trap that cannot be armed: message" want_err.txt fail_err.txt
check_file "trap that cannot be armed: program ends in trapcy" /dev/null fail_out.txt
finish
