# The Fortran routines and the typed API write the same values: the same
# bytes (the history date aside); and the API reads the routines' files.
. "$ROOT/tests/support/common.sh"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G SAS_EXTRA_T
for kind in curve curve-refl; do
  mkdir $kind && cd $kind
  if [ $kind = curve-refl ]; then export SAS_MODE=REFX; fi
  check_eq "$kind: Fortran writer" "ierr=0 irunx=2" "$("$BIN/api_peer" curve)"
  "$BIN/api_same" curve > out.txt 2>&1
  check_eq "$kind: same bytes, same values" "0" "$?"
  grep -v '^ok' out.txt
  unset SAS_MODE
  cd ..
done
mkdir map && cd map
check_eq "map: Fortran writer" "ierr=0 irunx=3" "$("$BIN/api_peer" map)"
"$BIN/api_same" map > out.txt 2>&1
check_eq "map: same bytes, same values" "0" "$?"
grep -v '^ok' out.txt
cd ..
finish
