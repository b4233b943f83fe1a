# detmap on extension 0 through the library's own loader and numrd (the
# raw directory is relative: numrd takes 60 characters of QEV_DATA_PATH).
. "$ROOT/tests/support/common.sh"
mkdir raw
"$BIN/det_mkrawmap" raw/ 4242 || { echo "FAIL fixture"; exit 1; }
QEV_DATA_PATH=raw/ QEV_INSTRUMENT=SA2 "$BIN/det_rawmap_caller" > got.txt 2>&1
cat got.txt
check_eq "128 x 128 map, errors, parameters" "0 failed" "$(tail -1 got.txt)"
# A run of another instrument: numrd's message, the loader's status.
QEV_DATA_PATH=raw/ QEV_INSTRUMENT=D11 "$BIN/det_rawmap_caller" one > got.txt 2>&1
printf ' NUMRD: Error - invalid - inst            \n Currently reading : raw/004242 \nierr=-1 isize= -9 -9 -9 -9 -9 -9 title=untouched\n' > want.txt
check_file "other instrument refused" want.txt got.txt
# More cells than the map arrays hold: refused, nothing stored past them.
QEV_DATA_PATH=raw/ QEV_INSTRUMENT=SA2 "$BIN/det_rawmap_caller" small > got.txt 2>&1
printf ' SASAS: run   4242 has  16384 cells, more than the map holds\nierr=-1 isize= -9 -9 -9 -9 -9 -9 title=untouched\n' > want.txt
check_file "run larger than maxarr word 4 refused" want.txt got.txt
finish
