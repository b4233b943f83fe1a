# 2-D data into suite maps with sasconv --to map: a map written by a
# Fortran program with detmap, exported and imported again, and read back
# by detmap; NXcanSAS variants of it; SasView's 2-D test files.
. "$ROOT/tests/support/common.sh"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G SAS_EXTRA_T
S="$BUILD/tools/sasconv/sasconv"
M="$BIN/formats_mapio"
PY=/usr/bin/python3
F="$SRC/map_files.py"
status() { "$@" > out.txt 2> err.txt; echo $?; }
# Notes without their "sasconv: note: FILE ENTRY/DATA: " start.
notes() { sed 's/^sasconv: note: [^:]*: //' err.txt | paste -sd'|'; }

# --- map -> NXcanSAS -> map: the same records, history date aside ------------
check_eq "map written by detmap" "ierr=0 irunx=1" "$("$M" write 4321)"
check_eq "export" "0|t004321.001.h5" "$(status "$S" --to nxcansas t004321.001)|$(cat out.txt)"
mkdir back
check_eq "import" "0|back/t004321.001|" "$(status "$S" --to map --output back t004321.001.h5)|$(cat out.txt)|$(cat err.txt)"
check_eq "records 1-4 and 6 on" "" "$(diff <(sed 5d t004321.001) <(sed 5d back/t004321.001))"
check_eq "program tag and mask text" "$(sed -n 5p t004321.001 | cut -c1-4,27-)" \
  "$(sed -n 5p back/t004321.001 | cut -c1-4,27-)"
"$M" read 4321 1 > first.txt
(cd back && "$M" read 4321 1 > ../again.txt)
check_eq "detmap reads the import" "ierr=0 isize= 3 40 4 12 7 1" "$(head -1 again.txt)"
check_file "detmap gets the same map, names, texts and mask" first.txt again.txt
check_eq "the next import takes the next extension" "back/t004321.002" \
  "$(status "$S" --to map --output back t004321.001.h5 >/dev/null; cat out.txt)"
check_eq "--run and --ext" "0|back/t000009.005" \
  "$(status "$S" --to map --run 9 --ext 5 --output back t004321.001.h5)|$(cat out.txt)"
check_eq "--ext 0 refused for a map" "1|sasconv: t004321.001.h5: a 2-D file has no extension 0 (--ext 1 to 999)" \
  "$(status "$S" --to map --ext 0 --output back t004321.001.h5)|$(cat err.txt)"
mkdir jobs
check_eq "-j 2: written in input order" "0|jobs/t004321.001 jobs/t004321.002" \
  "$(status "$S" --to map -j 2 --output jobs t004321.001.h5 t004321.001.h5)|$(echo $(cat out.txt))"
check_eq "-j 2: the same file" "" "$(diff <(sed 5d back/t004321.002) <(sed 5d jobs/t004321.002))"

# --- variants of the export: each comes in with what it holds, or is refused -
# kind|status|records like the original (sed 5d) or "-"|notes or the error
while IFS='|' read -r kind want same text; do
  $PY "$F" variant "$kind" t004321.001.h5 "$kind.h5"
  mkdir "$kind"
  got=$(status "$S" --to map --output "$kind" "$kind.h5")
  if [ "$want" = 0 ]; then
    check_eq "$kind: notes" "$text" "$(notes)"
    if [ "$same" = same ]; then
      check_eq "$kind: the same records" "" "$(diff <(sed 5d t004321.001) <(sed 5d "$kind"/t004321.001))"
    else
      # A foreign file: the standard places, nothing of the free-form ones.
      check_eq "$kind: geometry" "$same" \
        "$(sed -n '/!.*\(Beam centre\|Sample-detector\|incident wavelength\|pixel size\)/p' "$kind"/t004321.001 | awk '{print $1}' | paste -sd' ')"
    fi
  else
    check_eq "$kind: refused" "1|sasconv: $kind.h5 sasentry01/sasdata01: $text" "$got|$(cat err.txt)"
  fi
  check_eq "$kind: status" "$want" "$got"
done <<'CASES'
legacy|0|same|
masked|0|same|4 of 84 cells masked in the file; written with their values and errors (a suite map has no mask)
planes|0|same|
foreign|0|3.1000 1.7000 2.5000 6.0000 5.0000 7.5000|intensity in "arbitrary", kept as it is|sample and instrument items without a place in a suite map, not kept: SASaperture[1]/shape, SASaperture[2]/shape, SASdetector/name, SASsource/radiation, SASsample/ID, SASsample/name
movedcentre|0|4.1000 1.7000 2.5000 6.0000 5.0000 7.5000|intensity in "arbitrary", kept as it is|Qx, Qy of cell (11, 6) lie 2 pixels from where the file's geometry puts the cell; its geometry kept|sample and instrument items without a place in a suite map, not kept: SASaperture[1]/shape, SASaperture[2]/shape, SASdetector/name, SASsource/radiation, SASsample/ID, SASsample/name
centreless|0|3.1000 1.7000 2.5000 6.0000 5.0000 7.5000|intensity in "arbitrary", kept as it is|no complete geometry in the file; derived from its Qx-Qy grid: beam centre 3.1000, 1.7000 cm, pixel sizes 5.0000 x 7.5000 mm, with the file's distance 2.5000 m and wavelength 6.0000 A; every cell within 4e-07 pixels of it|sample and instrument items without a place in a suite map, not kept: SASaperture[1]/shape, SASaperture[2]/shape, SASdetector/name, SASsource/radiation, SASsample/ID, SASsample/name
scrambled|1|-|Qx, Qy are not a detector grid: neither regular in Q, nor a flat detector's at the file's distance and wavelength: cell (5, 2) lies 0.198 pixels off the even grid through the others
modulus|1|-|has Q of I's shape (|Q|) but no Qx and Qy datasets: the direction of each cell's Q is missing
onedee|1|-|holds 1-D data; only 2-D data become a map (a 1-D entry becomes a curve with --to curve)
CASES

# --- a 2-D table, its Q in 1/A or, with --q-unit, in 1/nm: the same map ------
mkdir -p tables/a tables/n tables/s
for unit in A nm; do
  f=10; [ $unit = A ] && f=1
  { echo "Data columns Qx - Qy - I(Qx,Qy) - err(I)"
    awk -v f=$f 'BEGIN { for (y = 0; y < 4; ++y) for (x = 0; x < 6; ++x)
      printf "%.4f %.4f %g %g\n", f * (-0.025 + 0.01 * x), f * (-0.015 + 0.01 * y), 1 + x + 10 * y, 0.5 + x }'
  } > tables/$unit.txt
done
check_eq "table in 1/A" "0|tables/a/t000003.001" "$(status "$S" --to map --run 3 --output tables/a tables/A.txt)|$(cat out.txt)"
check_eq "the unit taken said" "tables/A.txt: Qx, Qy taken as 1/A (the file states no unit; --q-unit states one)" \
  "$(sed -n 's/^sasconv: note: //p' err.txt | head -1)"
check_eq "table in 1/nm, --q-unit 1/nm" "0|tables/n/t000003.001" \
  "$(status "$S" --to map --run 3 --q-unit 1/nm --output tables/n tables/nm.txt)|$(cat out.txt)"
check_eq "the same map" "" "$(diff <(sed 5d tables/a/t000003.001) <(sed 5d tables/n/t000003.001))"
sed '1s/.*/Data columns Qx (1\/nm) - Qy (1\/nm) - I(Qx,Qy) - err(I)/' tables/nm.txt > tables/stated.txt
check_eq "table stating 1/nm" "0|tables/s/t000003.001|" \
  "$(status "$S" --to map --run 3 --output tables/s tables/stated.txt)|$(cat out.txt)|$(notes | grep -o 'taken as 1/A')"
check_eq "the same map again" "" "$(diff <(sed 5d tables/a/t000003.001) <(sed 5d tables/s/t000003.001))"
check_eq "--q-unit is for imports" "2|sasconv: --q-unit is for --to curve or map" \
  "$(status "$S" --to nxcansas --q-unit 1/nm tables/A.txt)|$(head -1 err.txt)"

# --- SasView's 2-D test files ------------------------------------------------
data=$($PY -c 'import os, sas.sasview; print(os.path.join(os.path.dirname(sas.sasview.__file__), "test", "2d_data"))')
mkdir sasview; cd sasview
# Every file of the folder: file|status|the map written, or the refusal after the file's name
check_eq "every 2-D test file in the table below" 14 "$(ls "$data" | wc -l)"
while IFS='|' read -r name want text; do
  got=$(status "$S" --to map --run 5 "$data/$name")
  if [ "$want" = 0 ]; then
    check_eq "$name: written" "$text" "$(cat out.txt)"
    check_eq "$name: the geometry derived, said in a note" "no complete geometry in the file; derived from its Qx-Qy grid" \
      "$(grep -o 'no complete geometry in the file; derived from its Qx-Qy grid' err.txt)"
  else
    check_eq "$name: refused" "sasconv: $data/$name$text" "$(cat err.txt)"
  fi
  check_eq "$name: status" "$want" "$got"
done <<'CASES'
14250_2D_NoDetInfo_NXcanSAS_v3.h5|0|t000005.001
33837rear_2D_1.75_16.5_NXcanSAS_v3.h5|0|t000005.002
33837rear_2D_1.75_16.5_NIST.dat|0|t000005.003
33837rear_2D_1.75_16.5_NXcanSAS.h5|0|t000005.004
P123_D2O_10_percent.dat|0|t000005.005
P123_D2O_30_percent.dat|0|t000005.006
P123_D2O_40_percent.dat|0|t000005.007
BAM_2D.h5|1| sasentry01/data: Qx does not grow along the rows of I (its second index) and Qy along its columns (the first index), as in a detector grid of a suite map
exp18_14_igor_2dqxqy.dat|0|t000005.008
SILIC010.DAT|0|t000005.009
SILIC010_noheader.DAT|1|: Qx, Qy are not a detector grid: neither regular in Q (and the file gives no distance and wavelength): cell (0, 0) lies 0.18 pixels off the even grid through the others
SILIC010_noheader_3col.DAT|1|: Qx, Qy are not a detector grid: neither regular in Q (and the file gives no distance and wavelength): cell (0, 0) lies 0.24 pixels off the even grid through the others
P_New.sans|1|: is not a 2-D table (Qx Qy I dI): no header names Qx and Qy, and it does not have three or four columns whose first two are both signed
2P_New.sans|1|: is not a 2-D table (Qx Qy I dI): no header names Qx and Qy, and it does not have three or four columns whose first two are both signed
CASES
# The derived geometry gives every cell its Q again: the map exported once
# more has the file's Qx, Qy (and I, Idev to a map file's four digits).
for k in 1 2; do
  check_eq "t000005.00$k exported" 0 "$(status "$S" --to nxcansas t000005.00$k)"
done
check_eq "14250: the file's Q and cells again" same \
  "$($PY "$F" sameq "$data/14250_2D_NoDetInfo_NXcanSAS_v3.h5" t000005.001.h5)"
check_eq "33837: the file's Q and cells again" same \
  "$($PY "$F" sameq "$data/33837rear_2D_1.75_16.5_NXcanSAS_v3.h5" t000005.002.h5)"
# Their values differ in the last digits the table prints; the errors of
# the cells without counts differ (0 in one, 1E+06 in the other): I alone,
# the first 22500 / 8 lines of cells.
cells() { grep -E '^( +-?[0-9]\.[0-9]{3}E[-+][0-9]{2})+$' "$1"; }
check_eq "the table and the NXcanSAS file of one measurement give the same cells" "same" \
  "$(paste -d' ' <(cells t000005.002) <(cells t000005.003) |
     awk 'NR <= 2813 { n = NF / 2; for (k = 1; k <= n; ++k) { d = $k - $(k + n); if (d < 0) d = -d; if (d > 2e-3 * ($k < 0 ? -$k : $k) + 1e-30) bad++ } }
          END { print (NR > 5000 && !bad) ? "same" : bad " cells differ" }')"
# SILIC010.DAT: the header above its table gives the distance, wavelength,
# collimation, apertures and sample; the pixel sizes and beam centre come
# from its Qx, Qy (with Qz: they lie in the detector plane), and the centre
# is where the header's BCENT (68.15, 64.79 pixels, the first one's centre
# at 1) puts it with those 5 mm pixels.
"$M" read 5 9 > rb.txt
check_eq "SILIC010: title from LABEL" "title=Silica 2 pct in D2O Scatt 4M" "$(sed -n 2p rb.txt)"
check_eq "SILIC010: descriptors from the header and the grid" \
  "33.8250 32.1450 4.0000 6.0000 8.5505 14.2000 50.0000 50.0000 3.0000 3.0000 5.0000 5.0000 0.7245 2.0000" \
  "$(awk '$1 ~ /^par(2|3|5|6|7|13|14|15|16|17|18|19|22|23)$/ { printf "%s%s", sep, $2; sep = " " }' rb.txt)"
check_eq "SILIC010: the header's other values named" \
  "MON CNT 4.4712e+06 not kept: a map's parameters hold at most 99999.9999|header values without a place in a suite map, not kept: DET_OFF, BSTOP, DET_TYP, FILE, CREATED, SAM" \
  "$(mkdir again; status "$S" --to map --run 5 --output again "$data/SILIC010.DAT" > /dev/null; notes | tr '|' '\n' | grep -E 'MON CNT|header values' | paste -sd'|')"
check_eq "t000005.009 exported" 0 "$(status "$S" --to nxcansas t000005.009)"
check_eq "SILIC010: the file's Q of every cell (Qz included) and I again" same \
  "$($PY "$F" sametable "$data/SILIC010.DAT" t000005.009.h5)"
# Its header changed: each comes in or is refused saying why.
mkdir header
while IFS='|' read -r what from to want text; do
  sed "s/$from/$to/" "$data/SILIC010.DAT" > header/in.DAT
  got=$(status "$S" --to map --run 5 --output header header/in.DAT)
  check_eq "header, $what: status" "$want" "$got"
  check_eq "header, $what: said" "$text" "$(grep -o "$text" err.txt)"
done <<'CASES'
beam centre moved|68.15  64.79|70.15  64.79|0|the header's beam centre BCENT (70.15, 64.79 pixels) is not where its Qx, Qy put the beam (68.1500, 64.7900); the one of Qx, Qy kept
another wavelength|^4.4712e+06  6 |4.4712e+06  5 |1|Qx, Qy are not a detector grid: neither regular in Q, nor a flat detector's at the file's distance and wavelength
values lost|^4.4712e+06  6 |4.4712e+06 |1|line 3 names 6 header values and the line after it holds 5: not read
CASES
check_eq "header, values lost: what is missing named" "(and the file gives no distance and wavelength)" \
  "$(grep -o '(and the file gives no distance and wavelength)' err.txt)"
"$M" read 5 1 > rb.txt
check_eq "detmap reads SasView's 14250 as a map" "ierr=0 isize= 1 32 0 160 160 1" "$(head -1 rb.txt)"
check_eq "its unit of I, in an extra line for an export to state again" "text1 I unit: 1/cm" "$(grep '^text1 ' rb.txt)"
check_eq "its title" "title=High C high V 63, 900oC, 10h 1.65T_SANS" "$(sed -n 2p rb.txt)"
# A 2-D table is said to be one when a curve is asked for.
mkdir curve
check_eq "a 2-D table as a curve: refused" \
  "1|sasconv: $data/P123_D2O_10_percent.dat: is a 2-D table (Qx Qy I dI): import it with --to map" \
  "$(status "$S" --to curve --run 5 --output curve "$data/P123_D2O_10_percent.dat")|$(cat err.txt)"
check_eq "a 2-D NXcanSAS entry as a curve: refused, saying how" \
  "sasconv: $data/14250_2D_NoDetInfo_NXcanSAS_v3.h5 sasentry01/sasdata: holds 2-D data; only 1-D data become a curve (a 2-D entry becomes a map with --to map)" \
  "$(status "$S" --to curve --run 5 --output curve "$data/14250_2D_NoDetInfo_NXcanSAS_v3.h5" >/dev/null; cat err.txt)"
check_eq "a suite 2-D file is not imported" \
  "sasconv: $SCRATCH/back/t004321.001: is a suite 2-D file; only NXcanSAS 2-D data and Qx Qy I dI column tables become maps" \
  "$(status "$S" --to map "$SCRATCH/back/t004321.001" >/dev/null; cat err.txt)"
cd ..
finish
