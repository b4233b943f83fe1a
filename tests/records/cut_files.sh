# Files cut at their end, read by every face: a last record that lost only
# its line end (or blanks after its last field) reads as it did; one that
# ends inside a number field, or before one, is refused as damaged with the
# message of its stage. Beside them, the runtime's own READ of the same
# bytes, which pads the short record with blanks and reads a wrong number
# (or 0) without a word.
. "$ROOT/tests/support/common.sh"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G SAS_EXTRA_T QEV_DATA_PATH QEV_DEBUG
export QEV_INSTRUMENT=SA2  # the raw runs of det_mkrawmap
C="$BIN/cut_caller" P="$BIN/cut_peer" T="$BIN/cut_typed"
S="$BUILD/tools/sasconv/sasconv"
PYDIR="$BUILD/python"
norm() { sed 's/^[a-z]*=0 //' | tr -s ' ' | sed 's/^ //; s/ $//'; }
trim() { sed 's/ *$//'; }
ext=0 run=76

# The messages of a refusal, as a Fortran caller sees them.
curve_msg() { printf '\n QCURV: ERROR - INVALID - %-20s\n CURRENTLY READING/WRITING : %s\n No data found for run%6d  ext.%4d\n' \
  "READING S(Q) DATA" "$1" "$2" "$3"; }
map_msg() { printf ' ERROR %-16s\n Currently reading : %s\n' "READING ERRORS" "$1"; }
raw_msg() { printf ' NUMRD: Error - invalid - %-16s\n Currently reading : %s \n' "counts data" "$1"; }

# kind | bytes cut off the end | outcome of the library | the runtime's READ
# A curve's last record: three 14-column numbers with a blank between them
# (45 bytes with its line end); a 3 x 2 map's last record of errors: six
# numbers of 1 + 10 columns (67); a raw run's last record of counts: six
# numbers of 8 columns (49).
while IFS='|' read -r kind cut want peer; do
  case $kind in
    c) ext=$((ext + 1)); f=$(printf 'g001234.%03d' $ext)
       echo "W 1234 $ext 5 0 0" | "$BUILD/tests/curve/curve_driver" > /dev/null
       cmd="c 1234 $ext"; stage=$(curve_msg $f 1234 $ext) ;;
    m) ext=$((ext + 1)); f=$(printf 't000008.%03d' $ext)
       "$BUILD/tests/detector/det_map_tool" write 8 $ext > /dev/null
       cmd="m 8 $ext"; stage=$(map_msg $f) ;;
    r) run=$((run + 1)); f=$(printf '%06d' $run)
       "$BUILD/tests/detector/det_mkrawmap" ./ $run
       cmd="r $run"; stage=$(raw_msg $f) ;;
  esac
  whole=$(echo "$cmd" | "$C" | norm)
  size=$(wc -c < $f)
  head -c $((size - cut)) $f > cut.tmp && mv cut.tmp $f
  # Compared with the blanks at line ends dropped on both sides.
  if [ $want = read ]; then fortran="ierr=0 $whole" typed="$whole"
  else fortran="$(echo "$stage" | trim)"$'\n'"ierr=-1" typed="$(echo "$stage" | trim)"; fi
  check_eq "$kind cut $cut: Fortran caller" "$(echo "$fortran" | tr -s ' ')" \
    "$(echo "$cmd" | "$C" | trim | tr -s ' ')"
  got=$("$T" $kind $f); st=$?
  got=$(echo "$got" | trim)
  if [ $want = read ]; then got=$(echo "$got" | norm); fi
  check_eq "$kind cut $cut: C++ read" "$typed|$([ $want = read ] && echo 0 || echo 1)" "$got|$st"
  if [ -d "$PYDIR/reducelib" ]; then
    got=$(PYTHONPATH="$PYDIR" /usr/bin/python3 - "$kind" "$f" <<'PY'
import sys, reducelib
kind, f = sys.argv[1:]
read = {"c": reducelib.read_curve, "m": reducelib.read_map, "r": reducelib.read_raw}[kind]
try:
    r = read(f)
    v = {"c": lambda: (r.q[-1], r.i[-1], r.di[-1]), "m": lambda: r.errors.ravel()[-5:],
         "r": lambda: r.counts[-5:]}[kind]()
    print(" ".join(("%d" % x) if kind == "r" else ("%.6E" % x if kind == "c" else "%.3E" % x) for x in v))
except reducelib.FileError as e:
    print(e.lines)
PY
)
    got=$(echo "$got" | trim)
    if [ $want = read ]; then check_eq "$kind cut $cut: Python" "$whole" "$got"
    else check_eq "$kind cut $cut: Python" "$typed" "$got"; fi
  fi
  # sasconv takes curves and maps (the small map lacks the geometry that its
  # export needs: only its refusals are compared).
  if [ $kind = c -o $want != read ] && [ $kind != r ] && [ -x "$S" ]; then
    "$S" --to "$([ $kind = c ] && echo columns || echo nxcansas)" -o conv.out $f > /dev/null 2> conv.txt
    st=$?
    rm -rf conv.out
    if [ $want = read ]; then check_eq "$kind cut $cut: sasconv" "0|" "$st|$(cat conv.txt)"
    else check_eq "$kind cut $cut: sasconv refuses it as damaged" "1|yes" \
      "$st|$(grep -q "^sasconv: $f: .*damaged" conv.txt && echo yes)"; fi
  fi
  if [ $kind != r ]; then
    got=$("$P" $kind $f | norm)
    case $peer in
      same) check_eq "$kind cut $cut: the runtime's READ gives the same" "$whole" "$got" ;;
      pads) check_eq "$kind cut $cut: the runtime's READ pads, a wrong value" "different" \
              "$([ "$got" != "$whole" ] && [ "$(echo "$got" | wc -w)" = "$(echo "$whole" | wc -w)" ] && echo different)" ;;
      ends) check_eq "$kind cut $cut: the runtime's READ meets the end" "ios=-1" "$got" ;;
    esac
  fi
done <<'CASES'
c|1|read|same
c|2|refused|pads
c|12|refused|pads
c|15|refused|pads
c|30|refused|pads
c|45|refused|ends
m|1|read|same
m|2|refused|same
m|12|refused|pads
m|50|refused|pads
m|67|refused|ends
r|1|read|
r|2|refused|
r|9|refused|
r|49|refused|
CASES
finish
