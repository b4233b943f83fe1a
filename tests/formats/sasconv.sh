# sasconv as users run it: curves written by a Fortran program with qcurv,
# converted and converted back, every file checked byte for byte, with
# SasView's loader, or read back by qcurv.
. "$ROOT/tests/support/common.sh"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G SAS_EXTRA_T
S="$BUILD/tools/sasconv/sasconv"
W="$BIN/formats_writer"
R="$BIN/formats_readback"
PY=/usr/bin/python3
status() { "$@" > out.txt 2> err.txt; echo $?; }

# --- the command line ------------------------------------------------------
check_eq "no arguments: usage error" 2 "$(status "$S")"
check_eq "usage on stderr" "Usage: sasconv --to" "$(grep -o '^Usage: sasconv --to' err.txt)"
check_eq "--help" 0 "$(status "$S" --help)"
check_eq "--help text" "Usage: sasconv --to" "$(grep -o '^Usage: sasconv --to' out.txt)"
check_eq "--version" 0 "$(status "$S" --version)"
check_eq "--version text" "sasconv (reducelib)" "$(head -1 out.txt | cut -d' ' -f1,2)"
touch some.file
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  check_eq "usage error: $args" "2|$want" "$(status "$S" $args)|$(head -1 err.txt)"
done <<'CASES'
--to nxcansas|sasconv: no file given
--to xml some.file|sasconv: unknown format "xml" for --to
--bogus some.file|sasconv: unknown option --bogus
--to|sasconv: option --to needs a value
some.file|sasconv: --to is required
--to curve --run 0 some.file|sasconv: --run "0" is not a number from 1 to 999999
--to curve --run 12x some.file|sasconv: --run "12x" is not a number from 1 to 999999
--to curve --ext 1000 some.file|sasconv: --ext "1000" is not a number from 0 to 999
--to nxcansas --run 5 some.file|sasconv: --run and --ext are for --to curve or map
--to nxcansas --output nowhere some.file some.file|sasconv: --output "nowhere" is not a directory
CASES

# --- curve -> NXcanSAS -> curve, SANS and reflectometry, all 32 descriptors -
for mode in sans refx; do
  mkdir $mode; cd $mode
  if [ $mode = sans ]; then l=g; "$W" > w.txt; else l=r; SAS_MODE=REFX "$W" > w.txt; fi
  check_eq "$mode curves written" written "$(cat w.txt)"
  check_eq "$mode export" "0|${l}001234.001.h5" "$(status "$S" --to nxcansas ${l}001234.001)|$(cat out.txt)"
  check_eq "$mode export quiet on a pipe" "" "$(cat err.txt)"
  mkdir back
  check_eq "$mode import" "0|back/${l}001234.001" \
    "$(status "$S" --to curve --output back ${l}001234.001.h5)|$(cat out.txt)"
  # Every record but the history (date of writing) is the same.
  check_eq "$mode round trip: records 1-4 and 6 on" "" \
    "$(diff <(sed 5d ${l}001234.001) <(sed 5d back/${l}001234.001))"
  check_eq "$mode round trip: the program tag and the mask text" \
    "$(sed -n 5p ${l}001234.001 | cut -c1-4,27-)" "$(sed -n 5p back/${l}001234.001 | cut -c1-4,27-)"
  # Never overwritten: the export again fails, the file keeps its bytes.
  cp ${l}001234.001.h5 keep.h5
  check_eq "$mode second export refused" 1 "$(status "$S" --to nxcansas ${l}001234.001)"
  check_eq "$mode refusal names the file" "sasconv: ${l}001234.001.h5: exists already and is never overwritten; move it away or give another --output" "$(cat err.txt)"
  check_eq "$mode nothing printed for the refused file" "" "$(cat out.txt)"
  check_file "$mode existing file unchanged" keep.h5 ${l}001234.001.h5
  # The import again takes the next extension.
  check_eq "$mode next free extension" "back/${l}001234.002" \
    "$(status "$S" --to curve --output back ${l}001234.001.h5 >/dev/null; cat out.txt)"
  cd ..
done

# --- many files, one bad: the others are done, status 1 --------------------
cd sans
mkdir outdir
check_eq "many files, one bad" 1 "$(status "$S" --to nxcansas --output outdir g001235.001 g001234.001.h5 g001236.001)"
check_eq "the good ones written, in order" "outdir/g001235.001.h5 outdir/g001236.001.h5" "$(echo $(cat out.txt))"
check_eq "the bad one named" "sasconv: g001234.001.h5: is an NXcanSAS file, not a suite curve or 2-D file to export" "$(cat err.txt)"
check_eq "--output naming the file" "0|named.h5" "$(status "$S" --to nxcansas --output named.h5 g001235.001)|$(cat out.txt)"
check_eq "no temporary left" "" "$(ls -a outdir . | grep tmp)"
# An import with neither --run nor a run of its own is refused; --run gives it.
$PY - <<'PYEOF'
import h5py, numpy as np
with h5py.File("norun.h5", "w") as f:
    e = f.create_group("entry"); e.attrs["canSAS_class"] = "SASentry"
    d = e.create_group("data"); d.attrs["canSAS_class"] = "SASdata"; d.attrs["signal"] = "I"; d.attrs["I_axes"] = "Q"
    q = d.create_dataset("Q", data=np.linspace(0.01, 0.3, 300)); q.attrs["units"] = "1/nm"
    i = np.exp(-np.linspace(0, 3, 300)); i[7] = np.nan
    d.create_dataset("I", data=i).attrs["units"] = "1/cm"
PYEOF
mkdir imp
check_eq "no run: refused" 1 "$(status "$S" --to curve --output imp norun.h5)"
check_eq "no run: the message" "sasconv: norun.h5: has no run number from 1 to 999999 of its own; give one with --run" "$(cat err.txt)"
check_eq "--run 7 --ext 3" "0|imp/g000007.003" "$(status "$S" --to curve --run 7 --ext 3 --output imp norun.h5)|$(cat out.txt)"
check_eq "into the current directory: the bare name" "0|g000008.001" "$(cd imp && echo "$(status "$S" --to curve --run 8 ../norun.h5)|$(cat out.txt)")"
check_eq "notes: no errors, one point dropped, the point limit" \
  "no uncertainties (Idev); written as 0|1 point(s) with a value that is not a finite number dropped|299 points, more than the curve reader takes by default (180): a program raises qcurvl word 2 (maxpts) to at least 299 before reading it" \
  "$(sed 's/^sasconv: note: [^:]*: //' err.txt | paste -sd'|')"
# A file whose second entry cannot become a curve (eleven extra lines): the
# first curve, already written, is removed again.
$PY - <<'PYEOF'
import h5py, numpy as np
with h5py.File("two.h5", "w") as f:
    for k, lines in ((1, 1), (2, 11)):
        e = f.create_group(f"entry{k}"); e.attrs["canSAS_class"] = "SASentry"
        e["run"] = "42"
        d = e.create_group("data"); d.attrs["canSAS_class"] = "SASdata"; d.attrs["signal"] = "I"; d.attrs["I_axes"] = "Q"
        d.create_dataset("Q", data=[0.1, 0.2]).attrs["units"] = "1/A"
        d.create_dataset("I", data=[1.0, 2.0]).attrs["units"] = "1/cm"
        n = e.create_group("note"); n.attrs["canSAS_class"] = "SASnote"
        n["note000"] = "reducelib mode: SANS"
        for i in range(lines):
            n[f"note{i + 1:03d}"] = f"reducelib extra line: line {i}"
PYEOF
mkdir two
check_eq "second entry refused" 1 "$(status "$S" --to curve --output two two.h5)"
check_eq "the refusal" "sasconv: two.h5: not imported: curve of run 42 not written into two: more than 10 extra lines" "$(cat err.txt)"
check_eq "nothing left of the first entry" "" "$(ls two)"
(cd imp && "$R" 7 3 > rb.txt)
check_eq "299 points read back with the limit raised" "N      299" "$(head -1 imp/rb.txt)"
check_eq "1/nm converted to 1/A" "1.000000E-03" "$(sed -n '/^P/{p;q}' imp/rb.txt | awk '{printf "%.6E", $2}')"
check_eq "missing errors written as 0" "0.000000000E+00" "$(sed -n '/^P/{p;q}' imp/rb.txt | awk '{print $4}')"
cd ..

# --- one rule for the points of every importer --------------------------------
mkdir points; cd points
$PY - <<'PYEOF'
import h5py, numpy as np
for name, q, i in (("neg.h5", [0.1, -0.2, 0.3], [1, 2, 3]), ("zero.h5", [0, 0.2, 0.3], [1, 2, 3]),
                   ("big.h5", [0.1, 0.2, 0.3], [1, 1e300, 3])):
    with h5py.File(name, "w") as f:
        e = f.create_group("entry"); e.attrs["canSAS_class"] = "SASentry"; e["run"] = "9"
        d = e.create_group("data"); d.attrs["canSAS_class"] = "SASdata"; d.attrs["signal"] = "I"; d.attrs["I_axes"] = "Q"
        d.create_dataset("Q", data=np.array(q, dtype=np.float64)).attrs["units"] = "1/A"
        d.create_dataset("I", data=np.array(i, dtype=np.float64)).attrs["units"] = "1/cm"
        d.create_dataset("Idev", data=np.full(3, 0.5)).attrs["units"] = "1/cm"
PYEOF
printf '\xef\xbb\xbf0.1 5 0.5\n0.2 4 0.4\n0.3 3 0.3\n' > bom.txt
printf '0.1 5 0.5\n0.2 4 0.4\n0.3 3 0.3\n0.4 2 0.2\n0.5 1 0.1\nsecond block\n0.6 1 0.1\n' > middle.txt
printf '0.1 5 0.5\n0.2 1e999 0.4\n0.3 3 0.3\n0.4 2 0.2\n0.5 1 0.1\n0.6 1 0.1\n' > huge.txt
printf '<SASroot><SASentry><Run>9</Run><SASdata><Idata><Q>0.1</Q><I>1e300</I></Idata></SASdata></SASentry></SASroot>' > big.xml
while IFS='|' read -r file want; do
  check_eq "import $file" "$want" "$(status "$S" --to curve --run 9 "$file") $(cat out.txt err.txt | sed 's/^sasconv: //' | paste -sd' ')"
done <<'CASES'
neg.h5|1 neg.h5 entry/data: point 2: Q is negative (-0.2)
zero.h5|0 g000009.001 note: zero.h5 entry/data: 1 point(s) at Q = 0 dropped
big.h5|1 big.h5 entry/data: point 2: I 1e+300 overflows a 32-bit real
bom.txt|0 g000009.002 note: bom.txt: no unit of Q stated; taken as 1/A (--q-unit states it)
middle.txt|1 middle.txt: line 6: "second block" stands inside the data (line 7 is a row of numbers again): not read past it
huge.txt|1 huge.txt: line 2: I 1e999 overflows a 32-bit real
big.xml|1 big.xml: SASentry 1, Idata 1: I 1e+300 overflows a 32-bit real
CASES
"$R" 9 2 > rb.txt
check_eq "the byte-order mark: every point read back" "N        3|1.000000E-01" \
  "$(head -1 rb.txt)|$(sed -n '/^P/{p;q}' rb.txt | awk '{printf "%.6E", $2}')"
# Units of column files: the header's, else --q-unit's, else 1/A (said);
# an unknown one refused by name. The first Q read back by qcurv.
printf '# q (1/nm)  I (1/cm)  dI\n0.5 5 0.5\n0.6 4 0.4\n' > nm.txt
printf '0.5 5 0.5\n0.6 4 0.4\n' > plain.txt
printf '# Q [1/furlong] I\n0.5 5 0.5\n0.6 4 0.4\n' > odd.txt
printf '# Q(A^-1) I(a.u.) dI\n0.5 5 0.5\n0.6 4 0.4\n' > au.txt
mkdir units
while IFS='|' read -r args file want q; do
  # shellcheck disable=SC2086
  got="$(status "$S" --to curve --run 19 --output units $args "$file") $(sed 's/^sasconv: //' err.txt | paste -sd' ')"
  got=${got% }
  check_eq "units: $args $file" "$want" "$got"
  if [ -n "$q" ]; then
    ext=$(sed 's/.*\.//' out.txt)
    (cd units && "$R" 19 "$((10#$ext))") > rb.txt
    check_eq "units: $args $file: Q back" "$q" "$(sed -n '/^P/{p;q}' rb.txt | awk '{printf "%.6E", $2}')"
  fi
done <<'CASES'
|nm.txt|0|5.000000E-02
--q-unit 1/nm|plain.txt|0|5.000000E-02
|plain.txt|0 note: plain.txt: no unit of Q stated; taken as 1/A (--q-unit states it)|5.000000E-01
--q-unit nm^-1|nm.txt|0|5.000000E-02
|odd.txt|1 odd.txt: line 1: unknown Q unit "1/furlong"|
|au.txt|0 note: au.txt: I in "a.u.", kept as it is|5.000000E-01
CASES
check_eq "units: --q-unit refused for an export" 2 "$(status "$S" --to nxcansas --q-unit 1/nm plain.txt)"
# What a column file holds: a header naming its columns as something other
# than Q tells a table that is no I(Q) curve; without one, or with names that
# say nothing of it, 2 or 3 columns of numbers are a curve.
printf '# r (A)  P(r)  dP(r)\n10 0.1 0.01\n20 0.3 0.01\n' > pr.txt
printf 'radius weight\n10 0.2\n20 0.5\n' > weights.txt
printf '# 2theta  I\n10 5\n20 6\n' > angle.txt
printf 'x y z\n0.5 5 1\n0.6 4 1\n' > xyz.txt
printf '<X>   <Y>\n0.5 5\n0.6 4\n' > xy.txt
printf '# q  I  dI\n0.5 5 1\n0.6 4 1\n' > qi.txt
printf '5 1\n6 1\n4 1\n' > bare.txt
sv=$($PY -c 'import os, sas.sasview; print(os.path.join(os.path.dirname(sas.sasview.__file__), "test"))' 2>/dev/null)
mkdir held
while IFS='|' read -r to file want; do
  case $file in sasview/*) file="$sv/${file#sasview/}"; [ -e "$file" ] || continue ;; esac
  check_eq "what $file holds (--to $to)" "$want" \
    "$(status "$S" --to "$to" --run 29 --output held "$file") $(grep -v ': note: ' err.txt | sed "s|^sasconv: $file: ||")"
done <<'CASES'
curve|pr.txt|1 holds no I(Q) curve: it seems to hold a pair distance distribution p(r) (line 1 names its columns r (A) P(r) dP(r))
curve|weights.txt|1 holds no I(Q) curve: it seems to hold the weights of a distribution of radius, a model parameter (line 1 names its columns radius weight)
curve|angle.txt|1 holds no I(Q) curve: it seems to hold values against the angle 2theta, not against Q (line 1 names its columns 2theta I)
curve|xyz.txt|1 holds no I(Q) curve: it seems to hold x, y, z coordinates (line 1 names its columns x y z)
curve|xy.txt|0 
curve|qi.txt|0 
curve|bare.txt|0 
curve|sasview/1d_data/CoreXY_ShellZ.txt|1 holds no I(Q) curve: it seems to hold x, y, z coordinates (line 1 names its columns X Y Z SLDN SLDMx SLDMy SLDMz)
curve|sasview/coordinate_data/sld_file.sld|1 holds no I(Q) curve: it seems to hold x, y, z coordinates (line 1 names its columns X Y Z SLDN SLDMx SLDMy SLDMz)
curve|sasview/coordinate_data/A_Raw_Example-1.omf|1 holds no I(Q) curve: it seems to hold a vector field on a mesh (line 12: "# meshtype: rectangular")
map|sasview/coordinate_data/A_Raw_Example-1.omf|1 holds no I(Qx, Qy) map: it seems to hold a vector field on a mesh (line 12: "# meshtype: rectangular")
curve|sasview/other_files/radius_dist.txt|0 
CASES
check_eq "a bare table of 2 columns: a curve, Q said to be taken as 1/A" \
  "sasconv: note: bare.txt: no unit of Q stated; taken as 1/A (--q-unit states it)" \
  "$(status "$S" --to curve --run 29 --output held bare.txt > /dev/null; grep 'unit of Q' err.txt)"
cd ..

# --- a suite map to NXcanSAS: SasView's Data2D has its cells and Qx, Qy ----
mkdir map; cd map
"$BIN/formats_probe" tmap . > map.json
check_eq "map export" "0|t000077.001.h5" "$(status "$S" --to nxcansas t000077.001)|$(cat out.txt)"
check_eq "SasView loads the exported map" "ok" "$($PY - <<'PYEOF'
import json, math
import numpy as np
from sas.sascalc.dataloader.loader import Loader
want = json.load(open("map.json"))
d = Loader().load("t000077.001.h5")[0]
f32 = lambda v: np.asarray(v, dtype=np.float32).astype(np.float64)
nx, ny, p = want["nx"], want["ny"], want["descriptors"]
ok = type(d).__name__ == "Data2D"
ok = ok and np.array_equal(np.asarray(d.data), f32(want["data"])) and np.array_equal(np.asarray(d.err_data), f32(want["errors"]))
qx = []
for y in range(ny):
    for x in range(nx):
        dx, dy = (x + 0.5) * p[17] - 10 * p[1], (y + 0.5) * p[18] - 10 * p[2]
        r = math.hypot(dx, dy)
        q = 4 * math.pi / p[5] * math.sin(0.5 * math.atan2(r, 1000 * p[4]))
        qx.append(q * dx / r)
ok = ok and np.allclose(np.asarray(d.qx_data), qx, rtol=1e-6, atol=0)
ok = ok and d.title == want["title"] and [str(r) for r in d.run] == ["77"]
print("ok" if ok else f"differs: {d.data[:4]} {d.qx_data[:4]} {qx[:4]}")
PYEOF
)"
mkdir bare
"$BIN/formats_probe" tmap bare bare > /dev/null
check_eq "map without its geometry refused" 1 "$(status "$S" --to nxcansas bare/t000077.001)"
check_eq "each missing descriptor named" \
  'sasconv: bare/t000077.001.h5: the map'"'"'s geometry is incomplete for Qx, Qy: descriptors 2 "X0 cms Beam centre", 3 "Y0 cms Beam centre", 18 "mm detector x pixel size", 19 "mm detector y pixel size", 6 "Angstroms incident wavelength" not set' \
  "$(cat err.txt)"
check_eq "no file left" "t000077.001" "$(ls bare)"
check_eq "a map goes only to NXcanSAS" "sasconv: t000077.001: is a 2-D map; maps go only to NXcanSAS (--to nxcansas)" \
  "$(status "$S" --to cansas t000077.001 >/dev/null; cat err.txt)"
cd ..

# --- the progress line is for terminals only -------------------------------
mkdir tty; cd tty
"$W" > /dev/null
script -qec "$S --to nxcansas g001234.001 g001235.001" /dev/null > typescript.txt
check_eq "on a terminal: the progress line" "sasconv: 2/2 g001235.001" \
  "$(tr '\r' '\n' < typescript.txt | sed 's/\x1b\[K//g' | grep -o 'sasconv: 2/2 g001235.001' | head -1)"
check_eq "on a terminal: the names written" "g001234.001.h5 g001235.001.h5" "$(echo $(tr '\r' '\n' < typescript.txt | sed 's/\x1b\[K//g' | grep '\.h5$'))"
cd ..

# --- SAS_EXTRA_G: an NXcanSAS file beside every curve a program writes ----
mkdir extra; cd extra
SAS_EXTRA_G="$S --to nxcansas" "$W" > w.txt
check_eq "automatic export: the program's output" "g001234.001.h5 g001235.001.h5 g001236.001.h5 written" "$(echo $(cat w.txt))"
check_eq "automatic export: one file beside each curve" "g001234.001.h5 g001235.001.h5 g001236.001.h5" "$(echo $(ls *.h5))"
cd ..
$PY "$SRC/sasview_files.py" exported "$SCRATCH/extra" "$R" > py.txt 2>&1
check_eq "SasView loads the automatic exports" "all passed" "$(tail -1 py.txt)"
[ "$(tail -1 py.txt)" = "all passed" ] || cat py.txt
$PY "$SRC/sasview_files.py" exported "$SCRATCH/sans" "$R" > py.txt 2>&1
check_eq "SasView loads the exports" "all passed" "$(tail -1 py.txt)"
[ "$(tail -1 py.txt)" = "all passed" ] || cat py.txt

# --- the NXcanSAS files of SasView's own test data -------------------------
data=$($PY -c 'import os, sas.sasview; print(os.path.join(os.path.dirname(sas.sasview.__file__), "test", "1d_data"))')
$PY "$SRC/sasview_files.py" imported "$S" "$R" "$SCRATCH/import" "$data"/*.h5 > py.txt 2>&1
check_eq "SasView's NXcanSAS test files: imported or refused with the reason" "all passed" "$(tail -1 py.txt)"
cat py.txt
# Their sample and instrument items without a descriptor, and those of the
# canSAS XML files: one note per file that names them, a short list.
mkdir items
for f in "$data"/*.xml "$data"/*.h5 "$data"/*.hdf; do
  status "$S" --to curve --run 5 --output items "$f" > /dev/null
  said=$(grep -c ': sample and instrument items without a place in a suite curve, not kept: ' err.txt)
  names=$(grep 'sample and instrument items' err.txt | sed 's/.*not kept: //' | tr ',' '\n' | wc -l)
  check_eq "$(basename "$f"): one note of the items not kept, a few names" "1 yes" \
    "$said $([ "$names" -le 12 ] && echo yes || echo "no: $names")"
done
while IFS='|' read -r file want; do
  check_eq "$file: notes" "$want" \
    "$(status "$S" --to curve --run 5 --output items "$data/$file" > /dev/null; grep -E 'instrument items|Q resolution|Idata values' err.txt | sed "s|^sasconv: note: $data/||" | paste -sd'|')"
done <<'CASES'
10000A_sphere_dsm.xml|10000A_sphere_dsm.xml (SASentry 1): Q resolution (Qdev) not kept: a suite curve has no place for it|10000A_sphere_dsm.xml (SASentry 1): Idata values without a place in a suite curve, not kept: Qmean, Shadowfactor|10000A_sphere_dsm.xml: sample and instrument items without a place in a suite curve, not kept: SASsource/radiation, SASdetector/name
latex_smeared.xml|latex_smeared.xml (SASentry 1): Q resolution (Qdev) not kept: a suite curve has no place for it|latex_smeared.xml (SASentry 1): Idata values without a place in a suite curve, not kept: Qmean, Shadowfactor|latex_smeared.xml (SASentry 2): Q resolution (dQl) not kept: a suite curve has no place for it|latex_smeared.xml: sample and instrument items without a place in a suite curve, not kept: SASsource/radiation
ISIS_Polymer_Blend_TK49.xml|ISIS_Polymer_Blend_TK49.xml (SASentry 1): Q resolution (Qdev) not kept: a suite curve has no place for it|ISIS_Polymer_Blend_TK49.xml: sample and instrument items without a place in a suite curve, not kept: SAStransmission_spectrum[1], SAStransmission_spectrum[2], SASsample/ID, SASsource/radiation, SASdetector[1]/name, SASdetector[2]/name, SASdetector[2]/SDD
FK403_0006_Nika.hdf|FK403_0006_Nika.hdf FK403_0006_270_30/_1D_270_30: Q resolution (Qdev) not kept: a suite curve has no place for it|FK403_0006_Nika.hdf: sample and instrument items without a place in a suite curve, not kept: SASdetector/name, SASdetector/pitch, SASdetector/yaw, SASsource/beam_size_x, SASsource/beam_size_y
CASES

# --- the header of names and values some reductions write above a curve ----
# Values with a place become the curve's descriptors (read back by qcurv:
# 5 distance, 6 wavelength, 10 monitor counts, 13 spread, 22 transmission,
# 23 thickness), LABEL its title, every other value named in one note; a
# 4th column the header names as a Q resolution is said to be one. A header
# of comments is no such header.
mkdir colhead
{ printf 'FILE: made.raw   CREATED: 2 Jan 2027\nLABEL: made sample\n'
  printf 'MON CNT   LAMBDA (nm)  DET DIST(mm)   TRANS   THICK(mm)   DL/L   SHADOW\n'
  printf '2e9   0.6   4000   0.5   1.5   0.12   7\nABS Parameters (3-6): TSTAND=0.9;XSECT=27\n'
  printf '# Q (1/A) I dI sigmaQ\n'
  for q in 1 2 3 4 5; do printf '0.0%s 1 0.1 0.001\n' $q; done; } > colhead/made.txt
{ printf '# LAMBDA   DET DIST\n# 6   4\n'; for q in 1 2 3 4 5; do printf '0.0%s 1 0.1\n' $q; done; } > colhead/comments.txt
n=0
while IFS='|' read -r file title desc want; do
  case $file in sasview/*) file="$data/${file#sasview/}"; [ -e "$file" ] || continue ;; *) file=colhead/$file ;; esac
  n=$((n + 1)); mkdir colhead/$n
  check_eq "$(basename "$file"): imported" 0 "$(status "$S" --to curve --run 41 --output colhead/$n "$file")"
  (cd colhead/$n && "$R" 41 1) > rb.txt
  check_eq "$(basename "$file"): title" "T $title" "$(grep '^T' rb.txt)"
  check_eq "$(basename "$file"): descriptors 5 6 10 13 22 23" "$desc" \
    "$(awk '$1 == "D" && $2 ~ /^(5|6|10|13|22|23)$/ { printf "%s%s", sep, $3; sep = " " }' rb.txt)"
  check_eq "$(basename "$file"): notes" "$want" "$(sed "s|^sasconv: note: $(dirname "$file")/||" err.txt | paste -sd'|')"
done <<'CASES'
sasview/AUSANS_run3_2_no_buffer.ABS|20mg/ml blac (008)|4.800000191E+00 3.500000000E+00 1.000000000E+08 0.000000000E+00 8.939999938E-01 1.000000000E+00|AUSANS_run3_2_no_buffer.ABS: LAMBDA states no unit: taken as A, the unit of such headers|AUSANS_run3_2_no_buffer.ABS: DET DIST states no unit: taken as m, the unit of such headers|AUSANS_run3_2_no_buffer.ABS: THICK states no unit: taken as cm, the unit of such headers|AUSANS_run3_2_no_buffer.ABS: header values without a place in a suite curve, not kept: DET ANG, AVE, STEP, FILE, CREATED, SAM, BGD, EMP, DIV, MASK, TSTAND, DSTAND, IZERO, XSECT, AVTYPE, SAVE, NAME, PLOT|AUSANS_run3_2_no_buffer.ABS: 3 column(s) after dI not kept (a curve holds Q, I and dI)|AUSANS_run3_2_no_buffer.ABS: no unit of Q stated; taken as 1/A (--q-unit states it)
sasview/AUSANS_run4_1_with_buffer.ABS|60mg/ml blacD100/SPB 0.1M (009)|4.800000191E+00 3.500000000E+00 1.000000000E+08 0.000000000E+00 8.939999938E-01 1.000000000E+00|AUSANS_run4_1_with_buffer.ABS: LAMBDA states no unit: taken as A, the unit of such headers|AUSANS_run4_1_with_buffer.ABS: DET DIST states no unit: taken as m, the unit of such headers|AUSANS_run4_1_with_buffer.ABS: THICK states no unit: taken as cm, the unit of such headers|AUSANS_run4_1_with_buffer.ABS: header values without a place in a suite curve, not kept: DET ANG, AVE, STEP, FILE, CREATED, SAM, BGD, EMP, DIV, MASK, TSTAND, DSTAND, IZERO, XSECT, AVTYPE, SAVE, NAME, PLOT|AUSANS_run4_1_with_buffer.ABS: 3 column(s) after dI not kept (a curve holds Q, I and dI)|AUSANS_run4_1_with_buffer.ABS: no unit of Q stated; taken as 1/A (--q-unit states it)
sasview/1umSlitSmearSphere.ABS||0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00|1umSlitSmearSphere.ABS: Q resolution (sigmaQ) not kept: a suite curve has no place for it|1umSlitSmearSphere.ABS: 2 column(s) after sigmaQ not kept (a curve holds Q, I and dI): meanQ, ShadowFactor
made.txt|made sample|4.000000000E+00 6.000000000E+00 0.000000000E+00 1.200000000E+01 5.000000000E-01 1.500000000E+00|made.txt: MON CNT 2e9 not kept: a curve's descriptor 10 holds values from -1e+08 to 1e+09|made.txt: header values without a place in a suite curve, not kept: SHADOW, FILE, CREATED, TSTAND, XSECT|made.txt: Q resolution (sigmaQ) not kept: a suite curve has no place for it
comments.txt||0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00|comments.txt: no unit of Q stated; taken as 1/A (--q-unit states it)
CASES
finish
