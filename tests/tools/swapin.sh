# swapin: the dialogue, the commands in order, and the files they leave.
. "$ROOT/tests/support/common.sh"
export LC_ALL=C
SWAPIN="$BUILD/tools/swapin/swapin"

# What every run writes before the list is made (answers are not echoed, so
# the prompts run on).
dialogue() {
  printf '%s\n' " Swapin - version 1 (DWK 2008)" " renames old and copies new files " \
    " uses ls mv and cp utilities with brutal unix efficiency" "" \
    " give filenames with unix (/) separators " "" ""
  printf '%s' " Give new file names (eg ff*.exe ): " \
    " Give directory of priors to mod (eg . or ../v1 ) : "
  printf '%s\n' " New names" " Type number of letters to trim off "
  printf '%s' " or 0 to add -1 to name :"
}
cmdline() { printf '%s%-80s\n' "$1" "$2"; }

# case/new is the current directory, case/old the priors.
fresh() {
  rm -rf case; mkdir -p case/new case/old
  echo new1 > case/new/ab1.exe; echo new2 > case/new/ab2.exe; echo keep > case/new/other.txt
  echo old1 > case/old/ab1.exe; echo old2 > case/old/ab2.exe
}
# run_swapin INPUT: out, err, rc in case/
run_swapin() {
  (cd case/new && printf '%s' "$1" | "$SWAPIN" > ../out 2> ../err; echo $? > ../rc)
}
state() { (cd case && for f in $(find . -type f ! -name out ! -name err ! -name rc | sort); do echo "$f: $(cat "$f" | tr '\n' '|')"; done); }

# Append mode: the example run and the answers that mean the same.
#  dir answer | trim answer | D in mv | cp target
while IFS='|' read -r dir trim d target; do
  fresh
  run_swapin "ab*.exe"$'\n'"$dir"$'\n'"$trim"$'\n'
  { dialogue; echo " There are   2 files to process "
    cmdline "cmd0: " "mv -f ${d}ab1.exe ${d}ab1.exe-1"; cmdline "cmd1: " "cp ab1.exe $target"
    cmdline "cmd0: " "mv -f ${d}ab2.exe ${d}ab2.exe-1"; cmdline "cmd1: " "cp ab2.exe $target"
  } > want
  check_file "append [$dir] [$trim]: dialogue and commands" want case/out
  check_eq "append [$dir] [$trim]: stop line" "STOP Done statement executed" "$(cat case/err)"
  check_eq "append [$dir] [$trim]: status" 0 "$(cat case/rc)"
  check_eq "append [$dir] [$trim]: files" \
"./new/ab1.exe: new1|
./new/ab2.exe: new2|
./new/other.txt: keep|
./old/ab1.exe: new1|
./old/ab1.exe-1: old1|
./old/ab2.exe: new2|
./old/ab2.exe-1: old2|
./old/pupup.tmp: ab1.exe|ab2.exe|" "$(state)"
done <<'T'
../old|0|../old/|../old
../old||../old/|../old
../old|   |../old/|../old
../old|         7|../old/|../old
../old/|0|../old//|../old/
T

# Trim mode: only renames among the priors; a count that leaves no name skips.
#  trim answer | expected lines after the count | files of old/
while IFS='|' read -r trim kind; do
  fresh
  rm case/old/*; echo a > case/old/ab1.exe-1; echo b > case/old/ab2.exe-1
  mv case/new/ab1.exe case/new/ab1.exe-1; mv case/new/ab2.exe case/new/ab2.exe-1
  run_swapin "ab*.exe-1"$'\n'"../old"$'\n'"$trim"$'\n'
  { dialogue; echo " There are   2 files to process "
    if [ "$kind" = run ]; then
      cmdline "cmd0: " "mv -f ../old/ab1.exe-1 ../old/ab1.exe"
      cmdline "cmd0: " "mv -f ../old/ab2.exe-1 ../old/ab2.exe"
      old="a|b|ab1.exe-1|ab2.exe-1|"
    else
      echo " Trim count leaves no name, skipped: ab1.exe-1"
      echo " Trim count leaves no name, skipped: ab2.exe-1"
      old="a|b|ab1.exe-1|ab2.exe-1|"
    fi; } > want
  check_file "trim [$trim]: dialogue and commands" want case/out
  check_eq "trim [$trim]: stop line and status" "STOP Done statement executed 0" "$(cat case/err) $(cat case/rc)"
  if [ "$kind" = run ]; then
    check_eq "trim [$trim]: priors renamed" "a|b|ab1.exe-1|ab2.exe-1|" \
      "$(cat case/old/ab1.exe case/old/ab2.exe case/old/pupup.tmp | tr '\n' '|')"
    check_eq "trim [$trim]: nothing left under the old names" "" "$(ls case/old | grep -- '-1$')"
  else
    check_eq "trim [$trim]: priors untouched" "a|b|ab1.exe-1|ab2.exe-1|" \
      "$(cat case/old/ab1.exe-1 case/old/ab2.exe-1 case/old/pupup.tmp | tr '\n' '|')"
  fi
done <<'T'
2|run
 2 , 5|run
9|skip
-1|skip
T

# Nothing to do: no match, or a priors directory that does not exist.
#  pattern | dir | size of the list left in old/
while IFS='|' read -r pat dir list; do
  fresh; before=$(state)
  run_swapin "$pat"$'\n'"$dir"$'\n'"0"$'\n'
  dialogue > want
  check_file "nothing [$pat] [$dir]: dialogue ends after the questions" want case/out
  check_eq "nothing [$pat] [$dir]: last stderr line" "STOP Nothing to do statement executed" "$(tail -n 1 case/err)"
  check_eq "nothing [$pat] [$dir]: status" 0 "$(cat case/rc)"
  check_eq "nothing [$pat] [$dir]: no file changed" "$before" "$(state | grep -v pupup.tmp)"
  check_eq "nothing [$pat] [$dir]: list left" "$list" "$(stat -c %s case/old/pupup.tmp 2>/dev/null || echo none)"
done <<'T'
zz*.exe|../old|0
ab*.exe|../nodir|none
T

# Refused answers: nothing is listed, renamed or copied; status 1.
#  input (\n for line ends) | stop text
root_list_before=$([ -e /pupup.tmp ] && echo yes || echo no)
while IFS='|' read -r input why; do
  fresh; before=$(state)
  run_swapin "$(printf '%b' "$input")"
  check_eq "refused [$input]: stop line" "STOP $why statement executed" "$(cat case/err)"
  check_eq "refused [$input]: status" 1 "$(cat case/rc)"
  check_eq "refused [$input]: nothing done" "$before" "$(state)"
done <<'T'
|End of input
ab*.exe\n|End of input
ab*.exe\n../old\n|End of input
ab*.exe\n\n0\n|No directory of priors given
ab*.exe\n     \n0\n|No directory of priors given
ab*.exe\n../old\nabc\n|Trim count is not a number
ab*.exe\n../old\n1.5\n|Trim count is not a number
T
check_eq "blank directory: no list written in /" "$root_list_before" "$([ -e /pupup.tmp ] && echo yes || echo no)"

# 1001 names: the count field overflows to ***, the first 1000 are done.
rm -rf case; mkdir -p case/new case/old
(cd case/new && for i in $(seq -w 1 1001); do : > p$i.dat-1; echo $i > ../old/p$i.dat-1; done)
run_swapin "p*.dat-1"$'\n'"../old"$'\n'"2"$'\n'
{ dialogue; echo " There are *** files to process "
  for i in $(seq -w 1 1000); do cmdline "cmd0: " "mv -f ../old/p$i.dat-1 ../old/p$i.dat"; done; } > want
check_file "1001 names: count line and 1000 commands" want case/out
check_eq "1001 names: stop line and status" "STOP Done statement executed 0" "$(cat case/err) $(cat case/rc)"
check_eq "1001 names: first and last done, 1001st left" "0001 1000 1001" \
  "$(cat case/old/p0001.dat case/old/p1000.dat case/old/p1001.dat-1 | tr '\n' ' ' | sed 's/ $//')"
check_eq "1001 names: renamed priors" "1000 1" \
  "$(ls case/old | grep -c 'dat$') $(ls case/old | grep -c 'dat-1$')"
finish
