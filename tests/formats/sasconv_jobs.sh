# sasconv -j N: a mixed batch converted in worker processes prints what one
# job prints, in the same order, ends with the same status, and writes the
# same files (imports of one run take their extensions in input order).
. "$ROOT/tests/support/common.sh"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G SAS_EXTRA_T
S="$BUILD/tools/sasconv/sasconv"
mkdir src; cd src
"$BIN/formats_writer" > /dev/null
"$BIN/formats_probe" tmap . > /dev/null
for k in $(seq 10 39); do cp g001234.001 "c$k"; done
echo "not a file of any kind" > text.txt
mkfifo pipe
cd ..

# The batch: curves, a map, a file of no kind, a pipe, a missing file.
batch() { echo src/c1{0..9} src/t000077.001 src/text.txt src/c2{0..9} src/pipe src/gone src/c3{0..9}; }
for j in 1 4; do
  mkdir -p "j$j/h5" "j$j/back"
  # shellcheck disable=SC2046
  "$S" -j $j --to nxcansas --output "j$j/h5" $(batch) > "j$j/out.txt" 2> "j$j/err.txt"
  echo $? > "j$j/status"
  sed -i "s|j$j/|jN/|g" "j$j/out.txt" "j$j/err.txt"
  # shellcheck disable=SC2046
  "$S" -j $j --to curve --output "j$j/back" $(ls "j$j"/h5/c*.h5) > "j$j/in.txt" 2> "j$j/inerr.txt"
  echo $? >> "j$j/status"
  sed -i "s|j$j/|jN/|g" "j$j/in.txt" "j$j/inerr.txt"
done
check_eq "exit status of export and import" "1
0" "$(cat j4/status)"
check_eq "same exit statuses" "$(cat j1/status)" "$(cat j4/status)"
for f in out.txt err.txt in.txt inerr.txt; do check_file "same $f" j1/$f j4/$f; done
check_eq "every curve and the map exported" 31 "$(wc -l < j4/out.txt)"
check_eq "the refusals, in input order" "src/text.txt src/pipe src/gone" \
  "$(grep -o 'src/[a-z.]*' j4/err.txt | tr '\n' ' ' | sed 's/ $//')"
check_eq "imports: one curve a file, extensions in input order" \
  "jN/back/g001234.001 jN/back/g001234.030" "$(head -1 j4/in.txt) $(tail -1 j4/in.txt)"
# The imported curves are the same but for the date of writing.
same=0
for f in j1/back/*; do
  cmp -s <(sed 5d "$f") <(sed 5d "j4/back/${f#j1/back/}") && same=$((same+1))
done
check_eq "imported curves alike" 30 "$same"

# Files on which libhdf5 itself faults, each followed by good ones: a worker
# takes two files at a time, so the file after a fault goes to a new worker.
# Each fault costs only its own file, with the message of one job.
F="$ROOT/tests/formats/hdf5-faults"
good=$(ls j1/h5/c*.h5 | head -3)
# shellcheck disable=SC2086
faulty() { for f in segv overread hugemalloc 16tb; do echo "$F/$f.h5" $good; done; }
for j in 1 2; do
  mkdir -p "f$j"
  # shellcheck disable=SC2046
  "$S" -j $j --to curve --output "f$j" $(faulty) > "f$j.out" 2> "f$j.err"
  echo $? >> "f$j.out"
  sed -i "s|f$j/|fN/|g" "f$j.out"
  # sasconv's own lines (a sanitizer build's workers report their faults too)
  grep '^sasconv' "f$j.err" > "f$j.msg" || true
done
check_file "faults: same output and status" f1.out f2.out
check_file "faults: same messages" f1.msg f2.msg
check_eq "faults: every good file came in" 13 "$(wc -l < f2.out)"
check_eq "faults: each damaged file refused" 4 "$(grep -c 'hdf5-faults/' f2.msg)"
finish
