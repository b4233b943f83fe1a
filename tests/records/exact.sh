# The engine against the Fortran runtime: the same values written with the
# same formats must give the same bytes; the same records read with the same
# formats must give the same bits and the same refusals.
. "$ROOT/tests/support/common.sh"
"$BIN/exact_cases" || { echo "FAIL no cases"; exit 1; }
for mode in W R; do
  cases=$([ $mode = W ] && echo write_cases.txt || echo read_cases.txt)
  "$BIN/exact_ref" $mode < $cases > ref_$mode.txt || { echo "FAIL runtime side $mode"; exit 1; }
  "$BIN/exact_engine" $mode < $cases > engine_$mode.txt || { echo "FAIL engine side $mode"; exit 1; }
  [ -s ref_$mode.txt ] || { echo "FAIL runtime side $mode wrote nothing"; exit 1; }
  if cmp -s ref_$mode.txt engine_$mode.txt; then
    echo "ok   $mode: $(wc -l < ref_$mode.txt) lines identical"
  else
    echo "FAIL $mode: $(diff ref_$mode.txt engine_$mode.txt | grep -c '^>') lines differ (< runtime, > engine)"
    diff ref_$mode.txt engine_$mode.txt | head -60
    fails=$((fails+1))
  fi
done
finish
