# An empty or inverted range, or no intervals, stops the program with
# code 66 after the message; the message bytes are gfortran's own.
. "$ROOT/tests/support/common.sh"
while read -r smi sma dim; do
  echo "$smi $sma $dim" | "$BIN/axlim_stop" > out.txt 2> ref.txt
  check_eq "stop code for $smi $sma $dim" 66 $?
  { echo " plotting"; cat ref.txt; } > want.txt
  check_file "message for $smi $sma $dim" want.txt out.txt
done <<'CASES'
5 5 10
7 5 10
0 1 0
0 1 -1
-1e30 NaN 800
CASES
# A range that is fine goes on.
echo "0 95 10" | "$BIN/axlim_stop" > out.txt 2> ref.txt
check_eq "sound range returns" 0 $?
check_eq "sound range output" "$(printf ' plotting\n not reached')" "$(cat out.txt)"
finish
