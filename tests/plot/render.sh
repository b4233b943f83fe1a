# Real drawing through giza into PNG files: each picture must hold the
# drawing where the layout puts it (not a blank page), and nothing where
# the layout leaves the page empty. Pixel boxes are for 800 x 600 pages.
. "$ROOT/tests/support/common.sh"
# Sanitizer builds: giza's font cache is not a leak of ours.
export LSAN_OPTIONS="suppressions=$SRC/giza.supp:print_suppressions=0"
"$BIN/plot_render" > out.txt 2>&1
check_eq "render runs" 0 $?
# dark PNG WxH+X+Y: number of dark pixels in the box, flattened on white.
dark() {
  convert "$1" -background white -alpha remove -crop "$2" +repage -colorspace Gray \
    -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}
nonzero() { if [ "${3:-x}" -gt 0 ] 2>/dev/null; then echo "ok   $1 ($3 dark)"; else echo "FAIL $1: ${3:-none} dark pixels in $2"; fails=$((fails+1)); fi; }
zero() { check_eq "$1" 0 "$3"; }
emblem=90x64+686+536; plot=540x400+130+130; title=540x35+130+82; xlabel=540x40+130+560
for f in lin log rsplt emblem nolabel; do
  check_eq "$f.png is an 800x600 PNG" "PNG 800x600" "$(identify -format '%m %wx%h' $f.png 2>&1)"
done
for f in lin log; do
  nonzero "$f: emblem in the corner" $emblem "$(dark $f.png $emblem)"
  nonzero "$f: data in the frame" $plot "$(dark $f.png $plot)"
  nonzero "$f: title" $title "$(dark $f.png $title)"
  nonzero "$f: x label" $xlabel "$(dark $f.png $xlabel)"
done
# The stored picks drawn again on the log-log page, at the logarithms.
nonzero "log: label of the first pick" 130x16+505+296 "$(dark log.png 130x16+505+296)"
zero "rsplt: no emblem with a custom viewport" $emblem "$(dark rsplt.png $emblem)"
nonzero "rsplt: data in the custom viewport" 600x300+100+50 "$(dark rsplt.png 600x300+100+50)"
zero "rsplt: below the custom viewport empty" 600x40+100+480 "$(dark rsplt.png 600x40+100+480)"
nonzero "emblem alone" 400x400+200+100 "$(dark emblem.png 400x400+200+100)"
nonzero "nolabel: emblem" $emblem "$(dark nolabel.png $emblem)"
zero "nolabel: no title" $title "$(dark nolabel.png $title)"
zero "nolabel: frame-only call draws no data" $plot "$(dark nolabel.png $plot)"
finish
