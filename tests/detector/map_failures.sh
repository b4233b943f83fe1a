# Failures of the reader, the writer and the dispatcher: the exact messages,
# the status, and what is left on disk.
. "$ROOT/tests/support/common.sh"
T="$BIN/det_map_tool"
lbl() { printf '%-16s' "$1"; }
rd_fail() { printf ' ERROR %s\n Currently reading : t001234.005\n' "$(lbl "$1")"; }
wr_fail() { printf ' ERROR %s\n WRITING%s\n' "$(lbl "$1")" "$2"; }

mkdir good && (cd good && "$T" write 1234 5 > /dev/null)
[ -f good/t001234.005 ] || { echo "FAIL no good file"; exit 1; }

# case NAME "READ ARGS" EXPECTED-OUTPUT, with EDIT (a sed script, or a
# command on file f) applied to a copy of the good file first.
case_read() {
  local name=$1 args=$2 want=$3 edit=$4
  mkdir "c_$name"; cd "c_$name"
  cp ../good/t001234.005 f
  if [ -n "$edit" ]; then eval "$edit"; fi
  [ -f f ] && mv f t001234.005
  "$T" read $args > got.txt 2>&1
  printf '%s\n' "$want" > want.txt
  check_file "read: $name" want.txt got.txt
  cd ..
}
ok_small='ierr=0 isize= 1 3 2 3 2 1'
case_read good "1234 5" "$ok_small
par=    1.0000    2.0000    3.0000" ""
case_read crlf_line_ends "1234 5" "$ok_small
par=    1.0000    2.0000    3.0000" "sed -i 's/\$/\\r/' f"
case_read missing "1234 9" " No data found for run   1234 ext.    9
ierr=-1 isize= -9 -9 -9 -9 -9 -9" ""
case_read empty "1234 5" "$(rd_fail 'Title record')
ierr=-1 isize= -9 -9 -9 -9 -9 -9" ": > f"
case_read key "1234 5" "$(rd_fail ' Key record')
ierr=-1 isize= -9 -9 -9 -9 -9 -9" "sed -i '2s/^OKR /OKX /' f"
case_read copied "1234 6" "$(rd_fail 'Run/ext...' | sed 's/005/006/')
ierr=-1 isize= -9 -9 -9 -9 -9 -9" "mv f t001234.006"
case_read too_many_cells "1234 5 0 0 5 5" "$(rd_fail 'Too much data')
ierr=-1 isize= -9 -9 -9 3 2 -9" ""
case_read record4_damaged "1234 5" "$(rd_fail 'Too much data')
ierr=-1 isize= -9 -9 -9 3 2 -9" "sed -i '4s/^.\{10\}/       abc/' f"
case_read version3 "1234 5" "$(rd_fail 'Data version>prg')
ierr=-1 isize= -9 -9 -9 3 2 -9" "sed -i '4s/^.\{10\}/         3/' f"
case_read version0 "1234 5" "$ok_small
par=    1.0000    2.0000    3.0000" "sed -i '4s/^.\{10\}/         0/' f"
case_read no_date "1234 5" "$(rd_fail 'Internal date')
ierr=-1 isize= -9 -9 -9 3 2 -9" "sed -i '5,\$d' f"
case_read text_limit "1234 5 -1" "$(rd_fail 'Extra text')
ierr=-1 isize= 1 3 2 3 2 1" ""
case_read parameter_limit "1234 5 0 2" "$(rd_fail 'Parameters')
ierr=-1 isize= 1 3 2 3 2 1" ""
case_read parameter_stars "1234 5" " Error reading parameter   2  $(printf '%-30s' 'X0 cms Beam centre')
$(rd_fail 'Parameters')
ierr=-1 isize= 1 3 2 3 2 1" "sed -i '8s/^.\{10\}/**********/' f"
case_read parameter_end "1234 5" "$(rd_fail 'Parameters')
ierr=-1 isize= 1 3 2 3 2 1" "sed -i '8,\$d' f"
case_read implied_decimals "1234 5" "$ok_small
par=    0.1234    2.0000    3.0000" "sed -i '7s/^.\{10\}/      1234/' f"
case_read extra_limit "1234 5 0 0 0" "$(rd_fail 'Extra parameters')
ierr=-1 isize= 1 3 2 3 2 1" ""
case_read data_end "1234 5" "$(rd_fail 'READING DATA')
ierr=-1 isize= 1 3 2 3 2 1" "sed -i '11,\$d' f"
case_read data_damaged "1234 5" "$(rd_fail 'READING DATA')
ierr=-1 isize= 1 3 2 3 2 1" "sed -i '11s/E+01/X+01/' f"
case_read errors_end "1234 5" "$(rd_fail 'READING ERRORS')
ierr=-1 isize= 1 3 2 3 2 1" "sed -i '12,\$d' f"
# Negative counts come only from damaged files: refused where a count above
# its limit is, the dimensions before any limit is taken from them.
case_read negative_nx "1234 5" "$(rd_fail 'Too much data')
ierr=-1 isize= -9 -9 -9 -3 2 -9" "sed -i '3s/^\(.\{20\}\).\{10\}/\1        -3/' f"
case_read negative_both "1234 5" "$(rd_fail 'Too much data')
ierr=-1 isize= -9 -9 -9 -3 -2 -9" "sed -i '3s/^\(.\{20\}\).\{20\}/\1        -3        -2/' f"
case_read negative_text "1234 5" "$(rd_fail 'Extra text')
ierr=-1 isize= -13 3 2 3 2 1" "sed -i '4s/^\(.\{10\}\).\{10\}/\1  -     13/' f"
case_read negative_parameters "1234 5" "$(rd_fail 'Parameters')
ierr=-1 isize= 1 -3 2 3 2 1" "sed -i '4s/^\(.\{20\}\).\{10\}/\1        -3/' f"
case_read negative_extra "1234 5" "$(rd_fail 'Extra parameters')
ierr=-1 isize= 1 3 -2 3 2 1" "sed -i '4s/^\(.\{30\}\).\{10\}/\1        -2/' f"
# The file a fuzz run found (run 1, extension 1): a text-line count of -13.
mkdir finding && cd finding
cp "$ROOT/fuzz/corpus/fuzz_detector/negative-count" t000001.001
"$T" read 1 1 > got.txt 2>&1
printf ' ERROR %s\n Currently reading : t000001.001\nierr=-1 isize= -13 0 0 2 2 0\n' \
  "$(lbl 'Extra text')" > want.txt
check_file "read: the negative text count of the fuzz finding" want.txt got.txt
cd ..

# The trace: one line per stage, none for the extra text.
mkdir trace && cd trace && cp ../good/t001234.005 .
SAS_DEBUG=1 "$T" read 1234 5 > got.txt 2>&1
{ for s in 'Title record' ' Key record' 'Run/ext...' 'Internal structu' 'Too much data' \
    'Data version>prg' 'Internal date' 'Parameters' 'Extra parameters' 'READING DATA' \
    'READING ERRORS'; do printf ' DNIN - debug reached test for %s\n' "$(lbl "$s")"; done
  printf '%s\npar=    1.0000    2.0000    3.0000\n' "$ok_small"; } > want.txt
check_file "trace with SAS_DEBUG=1" want.txt got.txt
SAS_DEBUG=' on' "$T" read 1234 5 > got.txt 2>&1
check_eq "no trace when SAS_DEBUG begins with a blank" "$ok_small" "$(head -1 got.txt)"
cd ..

# Damaged files of every length and with a digit in every column: each read
# ends with a status, inside the caller's arrays (the sanitizer build checks
# the latter).
mkdir damage && cd damage
size=$(stat -c %s ../good/t001234.005)
bad=0
for ((k = 0; k < size; k++)); do
  head -c $k ../good/t001234.005 > t001234.005
  "$T" read 1234 5 > got.txt 2>&1 || bad=$((bad+1))
  grep -q '^ierr=' got.txt || bad=$((bad+1))
  { head -c $k ../good/t001234.005; printf '9'; tail -c +$((k+2)) ../good/t001234.005; } > t001234.005
  "$T" read 1234 5 0 0 30 1000 > got.txt 2>&1 || bad=$((bad+1))
  grep -q '^ierr=' got.txt || bad=$((bad+1))
done
check_eq "every damaged copy read to a status ($size lengths, $size digits)" 0 $bad
cd ..

# Writer: the search, the create, the records, capacities, the command.
mkdir w_full && cd w_full
for e in $(seq 1 999); do : > "$(printf 't001234.%03d' $e)"; done
"$T" write 1234 5 > got.txt 2>&1
# 1000 names: 5 to 999, 1 to 4, and 5 once more.
printf 'writing\n%s\nierr=-1 irunx=6\n' "$(wr_fail 'Opening file' t001234.005)" > want.txt
check_file "write: every extension taken" want.txt got.txt
check_eq "write: nothing created" 999 "$(ls | grep -c '^t001234')"
cd ..

mkdir w_race && cd w_race
ln -s /nonexistent/elsewhere t001234.005
"$T" write 1234 5 > got.txt 2>&1
printf 'writing\n%s\nierr=-1 irunx=5\n' "$(wr_fail 'Opening file' t001234.005)" > want.txt
check_file "write: create refused (name taken after the search)" want.txt got.txt
cd ..

# A run number without six digits names no file of its own (its digits
# would be asterisks, a pattern to the shell command): refused.
mkdir w_run && cd w_run
SAS_EXTRA_T='echo EXTRA' "$T" write 1000000 5 > got.txt 2>&1
printf 'writing\n%s\nierr=-1 irunx=5\n' "$(wr_fail 'Opening file' 't******.005')" > want.txt
check_file "write: run 1000000 refused" want.txt got.txt
check_eq "write: run 1000000 creates nothing" "" "$(ls t* 2>/dev/null | grep -v got)"
cd ..

mkdir w_capacity && cd w_capacity
SAS_EXTRA_T='echo EXTRA' "$T" write 1234 5 11 3 2 > got.txt 2>&1
"$T" write 1234 5 1 3 21 >> got.txt 2>&1
{ printf 'writing\n%s\nierr=-1 irunx=5\n' "$(wr_fail 'Key record' t001234.005)"
  printf 'writing\n%s\nierr=-1 irunx=5\n' "$(wr_fail 'Key record' t001234.005)"; } > want.txt
check_file "write: counts above qcurvc and qcurvp refused, no command" want.txt got.txt
check_eq "write: refused map leaves no file" "" "$(ls t0* 2>/dev/null)"
cd ..

mkdir w_full_disk && cd w_full_disk
# A size limit of 1 KB: record 1 goes, the rest fails; of 0: record 1 fails.
( ulimit -f 1; "$T" write 1234 5 10 40 2 > got.txt 2>&1 )
printf 'writing\n%s\nierr=-1 irunx=5\n' "$(wr_fail 'Key record' t001234.005)" > want.txt
check_file "write: failed write of the records reported" want.txt got.txt
check_eq "write: partly written file stays" 1024 "$(stat -c %s t001234.005)"
( ulimit -f 0; exec "$T" write 1234 6 2>&1 ) | cat > got.txt
printf 'writing\n%s\nierr=-1 irunx=6\n' "$(wr_fail 'Run record' t001234.006)" > want.txt
check_file "write: failed write of record 1 reported" want.txt got.txt
cd ..

mkdir w_extra && cd w_extra
SAS_EXTRA_T='echo EXTRA' "$T" write 1234 5 > got.txt 2>&1
SAS_EXTRA_T='   ' "$T" write 1234 5 >> got.txt 2>&1
"$T" write 1234 5 >> got.txt 2>&1
printf 'writing\nEXTRA t001234.005\nierr=0 irunx=5\nwriting\nierr=0 irunx=6\nwriting\nierr=0 irunx=7\n' > want.txt
check_file "write: SAS_EXTRA_T runs after the close, in program order" want.txt got.txt
cd ..

# Dispatcher: stop messages and exit status, the extension check.
mkdir d && cd d
for c in "X 1|Detmap - NOT READ/WRITE OPTION" "' ' 1|Detmap - NOT READ/WRITE OPTION" \
         "Wr 0| ? DETMAP-IRUNX=0 ON OUTPUT"; do
  eval "set -- ${c%%|*}"
  "$T" opt "$1" "$2" > out.txt 2> err.txt
  check_eq "stop for option [$1] ext $2" "1|${c#*|}|" "$?|$(cat err.txt)|$(cat out.txt)"
done
"$T" opt read 0 > out.txt 2>&1
check_eq "option 'read' reaches the raw path" "0" "$?"
"$T" fix > got.txt 2>&1
printf ' ? DETMAP-ERROR EXTENSION  0<=>999\nierr=-1 ttyout=6 rsunit=31 prnam=FIXD version= 5.3\n ? DETMAP-ERROR EXTENSION  0<=>999\nierr=-1\n' > want.txt
check_file "extension outside 0-999: message after the unit fixes" want.txt got.txt
cd ..
finish
