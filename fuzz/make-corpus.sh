#!/usr/bin/env bash
# Rewrites the committed starting inputs in fuzz/corpus/<target>: files
# from the project's own writers, and typed lines and lists for the
# dialogue and list targets.
#   fuzz/make-corpus.sh [BUILD]   (BUILD: a build with -DRL_FUZZ=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
writer="$PWD/$build/fuzz-tools/rl_fuzz_corpus"
c="$PWD/fuzz/corpus"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G SAS_EXTRA_T

mkdir -p "$c"/{fuzz_curve,fuzz_detector,fuzz_raw,fuzz_decode,fuzz_dialogue,fuzz_catlog,fuzz_records,fuzz_editing}
(cd "$tmp" && "$writer" curve && mv curve-0 curve-1 "$c/fuzz_curve/")
# A curve announcing -5 points: a damaged count the reader must refuse.
awk 'NR==3{$0=substr($0,1,20) sprintf("%10d",-5) substr($0,31)} {print}' \
  "$c/fuzz_curve/curve-1" > "$c/fuzz_curve/negative-points"
# fuzz_detector/negative-count is a finding of a fuzz run (a text-line count
# of -13 in record 4), kept as it was found.
# Reflectometry mode: no PDF section; the reader takes it under the g-name.
(cd "$tmp" && SAS_MODE=R "$writer" curve && mv curve-1 "$c/fuzz_curve/curve-refl")
(cd "$tmp" && "$writer" map && mv map-0 map-1 map-2 "$c/fuzz_detector/")
(cd "$tmp" && "$writer" raw && mv raw-0 raw-1 raw-2 raw-body "$c/fuzz_raw/")

d="$c/fuzz_decode"
printf '1.5,2E3 -4' > "$d/values"
printf '1-2 5. .5 1.2.3 2E1.9 3E-1.5 E5 1 E2 + . -' > "$d/forms"
printf '1;2' > "$d/refused"
printf '1\t2 1D2 1e-3 -.5 1e39 1e-46' > "$d/tab-exponents"

d="$c/fuzz_dialogue"
printf '1.5 2\n' > "$d/two-values"
printf '1 2 /\n1,,3\n' > "$d/slash-null"
printf 'abc\n1 2 3 4 5 6 7 8\n' > "$d/retype"
printf '3*2.5 1e2 4d-1\n' > "$d/repeats"
printf '1.5\n3 4\n' > "$d/int-retype"
printf '1;x\n' > "$d/text-line"

d="$c/fuzz_catlog"
printf '012345\n012346\nnotes.txt\n' > "$d/bare"
printf 'g012345.001\n012345\ng01234x.001\n0123456\n' > "$d/lettered"

# PDH: a camera's file with its XML part, and one without. fuzz_pdh/unit-over-two-lines is
# a finding of a fuzz run (a unit whose text holds a line end), kept as it was found.
d="$c/fuzz_pdh"
mkdir -p "$d"
{
  printf 'Reline 120 30C\nSAXS BOX\n'
  printf '%10d%10d%10d%10d%10d%10d%10d%10d\n' 4 0 0 0 0 0 0 0
  printf '  0.000000E+00   2.612000E+02   0.000000E+00   1.000000E+00   1.542000E-01\n'
  printf '  3.000000E+01   5.639055E+00   0.000000E+00   0.000000E+00   0.000000E+00\n'
  printf '  %.6E   %.6E   %.6E\n' 0.066 747740.5 3255599 0.072 472703.4 1989750 0.079 0 0 0.086 nan 1
} > "$d/no-xml"
{
  cat "$d/no-xml"
  printf '<?xml version="1.0" encoding="utf-8"?>\n<fileinfo version="3.50">\n'
  printf '  <column key="X"><value key="unit">n_m^-1</value><value key="quantity">SCATTERING_VECTOR</value></column>\n'
  printf '  <column key="Y"><value key="unit">u_m^-2</value><value key="quantity">COUNTS_PER_AREA</value></column>\n'
  for p in "SampleDetector 261.2 m_m" "Wavelength 0.1542 n_m" "Temperature 30 degC" "Concentration 1.5 g*l^-1" "GammaRatio 0 none"; do
    set -- $p
    printf '  <parameter key="%s" type="rc"><value key="name">%s</value><value key="value">%s</value><value key="unit">%s</value></parameter>\n' "$1" "$1" "$2" "$3"
  done
  printf '  <!-- &amp; &#65; --></fileinfo>\n'
} > "$d/camera"

d="$c/fuzz_records"
# First byte: the mode (0 fixed formats, 1 list-directed, 2 format text, 3 one record).
printf '\000       123      -45        7' > "$d/ints"
printf '\004    1.2345 ! SD m Sample-detector distance  ' > "$d/descriptor"
printf '\001 1.5, 2*3 ,, 4 / 9' > "$d/list"
printf '\002(2(I3,F6.2),A)\n  1  2.50  3 -4.25text' > "$d/format-text"
printf '\003 0,0,0,0,0,0 /  20*0.' > "$d/record"
d="$c/fuzz_editing"
# First byte: format (byte % 10, see fuzz_editing.cpp) and count; then the records.
printf '\014         1         2        -3  12345678' > "$d/ints"
printf '\001       7     -12\n       8' > "$d/int-lines"
printf '\003  0.12345678E+03 -0.50000000E-01   12345678' > "$d/exponent"
printf '\016 1.234E+02-5.000E-01 1.000E-03' > "$d/cells"
printf '\005  1.000000E-02  4.000000E+00  5.000000E-01' > "$d/data"
printf '\006    1.2345' > "$d/fixed"
printf '\032      1234' > "$d/implied"
printf '\010 1.5, 2*3 ,, 4 / 9' > "$d/list"
printf '\022 1 2 / 5' > "$d/list-ints"
printf '\011    1.5000 ! SD m     12345.' > "$d/two-fields"
ls -R "$c" | head -60
