# The demo reduction as the README's first command runs it, then a check
# of everything it left.
. "$ROOT/tests/support/common.sh"
# The plot layer keeps its font cache to the end of the program.
export LSAN_OPTIONS="suppressions=$ROOT/tests/plot/giza.supp:print_suppressions=0"
OUT="$SCRATCH/out" bash "$ROOT/examples/run-demo.sh" "$BUILD" < /dev/null > demo.log 2>&1
check_eq "demo exit status" 0 $?
grep -q ' reduction finished' demo.log || { echo "FAIL demo log"; cat demo.log; fails=$((fails+1)); }
for f in g001234.001 t001234.001 demo001.lis g001234.001.png sequ.seq; do
  check_eq "demo left $f" yes "$([ -s "out/$f" ] && echo yes)"
done
check_eq "listing heading: run, extension, title" \
  " I(Q) of run 001234, extension 001: Demo polymer solution, ring average" "$(head -1 out/demo001.lis)"
(cd out && "$BIN/check_demo") > check.log 2>&1
check_eq "curve and map read back" 0 $?
cat check.log
# The plot holds a drawing: many dark pixels, not a blank page.
dark=$(convert out/g001234.001.png -colorspace gray -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:)
check_eq "plot is drawn (over 2000 dark pixels)" yes "$([ "${dark:-0}" -gt 2000 ] && echo yes)"
check_eq "listing has every point" yes "$([ "$(grep -c 'E-0' out/demo001.lis)" -ge 40 ] && echo yes)"
# Run again: the old files are kept, the new ones take the next numbers.
before=$(cd out && cksum g001234.001 t001234.001 demo001.lis g001234.001.png)
OUT="$SCRATCH/out" bash "$ROOT/examples/run-demo.sh" "$BUILD" < /dev/null > demo2.log 2>&1
check_eq "second demo exit status" 0 $?
check_eq "second run keeps the first files" "$before" \
  "$(cd out && cksum g001234.001 t001234.001 demo001.lis g001234.001.png)"
for f in g001234.002 demo002.lis g001234.002.png; do
  check_eq "second run left $f" yes "$([ -s "out/$f" ] && echo yes)"
done
finish
