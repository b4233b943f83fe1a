# Listings from a gfortran caller: numbering through sequ.seq, prefixes,
# the caller's own WRITEs in the file, the closing and printing lines.
. "$ROOT/tests/support/common.sh"
P="$BIN/listing_caller"
cp "$SRC/recprint.sh" p.sh
unset SAS_AUTO_PRINT_CMD; export LC_ALL=C

# Numbering: no sequ.seq, then whatever it holds.
"$P" one abcd > out.txt
check_eq "first listing is 001" "open     1 abcd001.lis 10" "$(sed -n 1p out.txt)"
check_file "sequ.seq as (1X,I5) writes it" ref.seq sequ.seq
check_file "listing holds the caller's WRITEs" ref.lis abcd001.lis
printf '     1\n' > want; check_file "sequ.seq holding 1" want sequ.seq
while IFS='|' read -r held want; do
  rm -f sequ.seq; [ "$held" = "<none>" ] || printf "$held" > sequ.seq
  "$P" one abcd > out.txt
  check_eq "sequ.seq [$held] gives $want" "$(printf 'open  %4d abcd%s.lis 10' $((10#$want)) $want)" "$(sed -n 1p out.txt)"
  [ -f ref.seq ] && check_file "sequ.seq rewritten after [$held]" ref.seq sequ.seq
done <<'T'
<none>|001
     7\n|008
   998\n|999
   999\n|001
  1500\n|001
     0\n|001
    -5\n|001
      \n|001
  abc\n|001
|001
     3\n    77\n|004
     9|010
T
# The chain 998, 999, 001 across programs.
printf '   998\n' > sequ.seq
"$P" one abcd > /dev/null; check_eq "998 then 999" "   999" "$(cat sequ.seq)"
"$P" one abcd > /dev/null; check_eq "999 then 1" "     1" "$(cat sequ.seq)"
printf '     3\n    77\n' > sequ.seq
"$P" one abcd > /dev/null; check_eq "only the first line counts, the rest is replaced" "     4" "$(cat sequ.seq)"
check_eq "three records written with the caller's formats" \
  " Run   Q(1/A)      I|    42   0.013  1.2345E+03|   1   2   3|   4" "$(paste -sd'|' abcd004.lis)"

# Prefixes, with the whole terminal output of one run.
for case in 'd22 |d22x' 'a-b/|axbx' 'QRST|QRST' 'Ab9z|Ab9z' 'x.y@z|xxyx' 'Ab|Abxx'; do
  rm -f sequ.seq
  "$P" one "${case%|*}" > out.txt
  n=${case#*|}001.lis
  printf 'open     1 %s 10\n Closing listing file %s\nshut     0 %s 10\nprogram goes on\n' "$n" "$n" "$n" > want
  check_file "prefix [${case%|*}] gives $n" want out.txt
done

# A second lstwr while one is open, a second lstcl after it is closed.
rm -f sequ.seq *.lis fort.*
"$P" twice QRST > out.txt
printf 'open     1 QRST001.lis 10\nagain    1 QRST001.lis 10\n Closing listing file QRST001.lis\nshut     0 QRST001.lis 10\nprogram goes on\n' > want
check_file "second lstwr and second lstcl do nothing" want out.txt
check_eq "sequ.seq untouched by the second lstwr" "     1" "$(cat sequ.seq)"
check_eq "no other file opened" "QRST001.lis" "$(ls *.lis fort.* 2>/dev/null | tr '\n' ' ' | sed 's/ $//')"

# lstcl with nothing open.
"$P" none > out.txt
printf 'none     0\nprogram goes on\n' > want
check_file "lstcl with nothing open writes nothing" want out.txt

# Printing: the command with its options, the name after one blank, run
# once on the closed file; its output comes between the closing and
# printing lines.
rm -f sequ.seq print.log
printf '    11\n' > sequ.seq
SAS_AUTO_PRINT_CMD="sh p.sh -P lab  -o x" "$P" one abcd > out.txt
printf 'open    12 abcd012.lis 10\n Closing listing file abcd012.lis\nprinter: abcd012.lis\n Printing abcd012.lis\nshut     0 abcd012.lis 10\nprogram goes on\n' > want
check_file "print command run, then the printing line" want out.txt
{ echo "call: -P lab -o x abcd012.lis"; cat ref.lis; } > want
check_file "print command ran once on the whole closed listing" want print.log

# Only the first 50 characters of the command are taken.
rm -f print.log
SAS_AUTO_PRINT_CMD="sh p.sh$(printf '%43s' '')TAIL" "$P" one abcd > /dev/null
check_eq "command cut at 50 characters" "call: abcd013.lis" "$(head -1 print.log)"

# Blank command: no printing.
rm -f print.log
SAS_AUTO_PRINT_CMD="   " "$P" one abcd > out.txt
check_eq "blank command prints nothing" " Closing listing file abcd014.lis|shut     0 abcd014.lis 10" "$(sed -n '2,3p' out.txt | paste -sd'|')"
check_eq "blank command not run" "no" "$([ -e print.log ] && echo yes || echo no)"

# The listing removed before lstcl: no command, no printing line.
SAS_AUTO_PRINT_CMD="sh p.sh" "$P" gone abcd > out.txt
printf ' Closing listing file abcd015.lis\nshut     0 abcd015.lis 10\nprogram goes on\n' > want
check_file "removed listing is not printed" want out.txt
check_eq "removed listing: command not run" "no" "$([ -e print.log ] && echo yes || echo no)"

# An old listing of the same name does not survive into the new one, even
# when the caller writes nothing to it.
rm -f sequ.seq; printf 'stale line\nstale line\n' > abcd001.lis
"$P" one abcd > /dev/null
check_file "old listing replaced" ref.lis abcd001.lis
rm -f sequ.seq; printf 'stale line\n' > abcd001.lis
"$P" empty abcd > /dev/null
check_eq "old listing gone when nothing is written" 0 "$(wc -c < abcd001.lis)"

# A name put into lstwrch by the caller reaches the print command as one
# file name, whatever characters it holds.
rm -f print.log Zz; printf 'odd\n' > 'p;touch Zz'
SAS_AUTO_PRINT_CMD="sh p.sh" "$P" rename abcd 'p;touch Zz' > out.txt
check_eq "odd name printed as one name" "call: p;touch Zz|odd" "$(paste -sd'|' print.log)"
check_eq "odd name ran no other command" "no" "$([ -e Zz ] && echo yes || echo no)"
check_eq "odd name printing line" " Printing p;touch Zz " "$(grep Printing out.txt)"

# Several listings in one program.
rm -f sequ.seq
"$P" many Ab9z > out.txt
check_eq "three listings in a row" "last     0 Ab9z003.lis 10" "$(grep ^last out.txt)"
check_eq "third listing content" "listing 3" "$(cat Ab9z003.lis)"
finish
