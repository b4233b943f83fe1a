# Picking with a real cursor: giza's X11 device on a virtual X server, the
# pointer moved and clicked, a space typed, then RETURN.
. "$ROOT/tests/support/common.sh"
# Sanitizer builds: giza's font cache is not a leak of ours.
export LSAN_OPTIONS="suppressions=$SRC/giza.supp:print_suppressions=0"
cat > run.sh <<RUN
"$BIN/xpick_caller" > out.txt 2> err.txt &
p=\$!
# Left click at 30% across, 30% down; space at 70% across, 60% down.
"$BIN/xdrive" m 0.3 0.3 b m 0.7 0.6 k space k Return > drive.txt 2>&1
for i in \$(seq 50); do kill -0 \$p 2>/dev/null || break; sleep 0.1; done
kill \$p 2>/dev/null
wait \$p
echo \$? > rc.txt
RUN
timeout 120 xvfb-run -a bash run.sh
check_eq "caller ends on RETURN" 0 "$(cat rc.txt)"
check_eq "prompt" " LEFT MOUSE OR TYPE SPACE FOR X,Y OR RETURN TO CONTINUE" "$(sed -n 1p out.txt)"
check_eq "two picks stored" " npick   2" "$(sed -n 2p out.txt)"
# The plot viewport is 0.15..0.85 across and 0.1..0.8 up of the page, the
# window x 0..10, y 100..200: where the pointer was, within 3% of the range.
near() { awk -v g="$2" -v w="$3" -v r="$4" -v n="$1" 'BEGIN { d = g - w; if (d < 0) d = -d;
  if (d <= 0.03 * r) print "ok   " n " (" g ")"; else { print "FAIL " n ": " g " not near " w; exit 1 } }' || fails=$((fails+1)); }
read -r _ x1 y1 <<<"$(sed -n 3p out.txt)"
read -r _ x2 y2 <<<"$(sed -n 4p out.txt)"
near "click x" "$x1" "$(awk 'BEGIN{print (0.3-0.15)/0.7*10}')" 10
near "click y" "$y1" "$(awk 'BEGIN{print 100+(0.7-0.1)/0.7*100}')" 100
near "space x" "$x2" "$(awk 'BEGIN{print (0.7-0.15)/0.7*10}')" 10
near "space y" "$y2" "$(awk 'BEGIN{print 100+(0.4-0.1)/0.7*100}')" 100
finish
