# On a real terminal (a tmux pane): the prompt is on the screen while the
# program waits, before any key is sent; Ctrl-C three times at a prompt
# leaves the program running.
. "$ROOT/tests/support/common.sh"
export TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && export TERM=xterm
sock="$SCRATCH/tmux.sock"
tm() { tmux -S "$sock" -f /dev/null "$@"; }
if ! command -v tmux > /dev/null ||
   ! tm new-session -d -s dlg -x 100 -y 20 "cd '$SCRATCH' && '$BIN/prompt_caller'; echo EXIT=\$?; sleep 60"; then
  echo "SKIP: tmux cannot start a session here"
  exit 77
fi
trap 'tm kill-server 2> /dev/null' EXIT
screen() { tm capture-pane -p -t dlg | sed -e '/^$/d'; }
# waits until the last screen line is $1 (the cursor is after it)
wait_last() {
  for i in $(seq 100); do
    [ "$(screen | tail -n 1)" == "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_last " Q   >"; check_eq "prompt on the screen before the reply" 0 $?
check_eq "program still waiting" "" "$(screen | grep EXIT)"
tm send-keys -t dlg "1 2" Enter
wait_last " values?"; check_eq "own prompt on the screen before askflt waits" 0 $?
tm send-keys -t dlg "3 4" Enter
wait_last " INT >"; check_eq "prompt after trapcy" 0 $?
for i in 1 2 3; do tm send-keys -t dlg C-c; sleep 0.3; done
check_eq "program still running after three Ctrl-C" "" "$(screen | grep EXIT)"
tm send-keys -t dlg "8" Enter
for i in $(seq 100); do screen | grep -q EXIT= && break; sleep 0.1; done
check_eq "program exit status" "EXIT=0" "$(screen | grep EXIT=)"
cat > want.txt <<'W'
kbline  0   1.0   2.0
askflt  0   3.0   4.0   0.0   0.0   0.0   0.0
kbline  0   8.0
nstop  3
kbline -1
W
check_file "results" want.txt result.txt
echo "--- screen"; screen
finish
