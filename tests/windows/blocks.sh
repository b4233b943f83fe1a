# Shared blocks and outside routines on Windows, for a caller that declares
# every block itself and brings its own userlog, toup, flusht, sasas, erase.
# Static library: every block shared and initialised, every own routine
# called. DLL: the caller's COMMON is its own storage and the DLL calls its
# own defaults (what docs/platforms.md states; this pins it).
. "$ROOT/tests/support/common.sh"
cat > want_static.txt <<'W'
load maxtof     512     512      20  262100
load tofofc lmminp ttyio  34  -1   5   6
load qclim     1   180    10    20     0
load qcsnam(4) Delta-R cms regrouping step
load qcrnam(4) S2_S m Slit2-sample distance
load inwinc   0   1
 NUMRD: Error - invalid - opening file    
 Currently reading : 004321 
numrd ierr -1 devfil 004321
qcurv write 5 points: ierr ext  0  1

 QCURV: ERROR - INVALID - TOO MANY S(Q) DATA  
 CURRENTLY READING/WRITING : g001234.001
 No data found for run  1234  ext.   1
qcurv read over a limit of 3: ierr -1
 valu>kbline  0   2.500
detmap raw read ierr -7
own userlog toup flusht sasas erase called  2  1  1  1  1
W
mkdir static && cd static
echo 2.5 | "$BIN/win_blocks" > ../got_static.txt 2>&1
check_eq "static: exit status" 0 $?
cd ..
check_file "static: blocks initialised and shared, own routines called" want_static.txt got_static.txt

mkdir dll && cd dll
cp "$BUILD/libreducelib.dll" "$BIN/" 2>/dev/null
echo 2.5 | "$BIN/win_blocks_dll" > ../got_dll.txt 2>&1
check_eq "DLL: exit status" 0 $?
cd ..
check_eq "DLL: the caller's COMMON is not the DLL's block" "load maxtof       0       0       0       0" \
  "$(sed -n 1p got_dll.txt)"
check_eq "DLL: the DLL's writes do not reach the caller" "numrd ierr -1 devfil" "$(grep -a '^numrd' got_dll.txt | tr -d '\0' | sed 's/ *$//')"
check_eq "DLL: its own defaults, not the caller's routines" "own userlog toup flusht sasas erase called  0  0  0  0  0" \
  "$(tail -n 1 got_dll.txt)"
finish
