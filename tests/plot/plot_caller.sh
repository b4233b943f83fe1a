# The plot unit seen from a gfortran caller, drawing into the recording layer.
. "$ROOT/tests/support/common.sh"
printf '12.5 0.03 65\n3 4 32\n0 0 13\n' > cursor.txt
"$BIN/plot_caller" > out.txt 2> err.txt
check_eq "caller runs" 0 $?
cat > want.txt <<'W'
 at load:    0   1  0.0   0
 itype, pxinv, pyinv, erase:  1  0.1000  0.2500  1
 before the picks
 LEFT MOUSE OR TYPE SPACE FOR X,Y OR RETURN TO CONTINUE
 after the picks
 npick:  2  12.500   0.030   3.000   4.000
 winit:  1
W
grep -v '^label' out.txt > got.txt
check_file "program output in order" want.txt got.txt
# The labels drawn are what gfortran's own WRITE gives.
grep '^label' out.txt | sed 's/^label //' > want_labels.txt
awk '/^== picks/{p=1;next} /^==/{p=0} p && /^text /' calls.txt | sed "s/^text [^']*//" > got_labels.txt
check_file "pick labels" want_labels.txt got_labels.txt
awk '/^== marcur/{p=1;next} /^==/{p=0} p && /^text /' calls.txt | sed "s/^text [^']*//" > got_marcur.txt
check_file "marcur labels" want_labels.txt got_marcur.txt
# The program's erase ran instead of the library's page.
check_eq "no library page" 0 "$(grep -c '^page' calls.txt)"
check_eq "frame box" "box 'BCTNS   ' 0 4 'BCTNSV  ' 0 4" "$(grep '^box' calls.txt | head -1)"
check_eq "labels with their lengths" "mtxt B 3.2 0.5 0.5 'Q (1/A)'" "$(grep '^mtxt B' calls.txt)"
check_eq "bars" "erry 1 [2] [3.5] [2.5] 0" "$(grep '^erry' calls.txt | sed -n 2p)"
finish
