# What differs on a Windows console, through the Linux tests' callers: the
# listing command of dircom and catlog (cmd.exe's dir), the print command
# run by cmd.exe, raw runs found through a QEV_DATA_PATH with backslashes
# and a drive letter, and file names without trailing blanks.
. "$ROOT/tests/support/common.sh"
unset SAS_AUTO_PRINT_CMD

# dircom and catlog: the same names found as with ls on Linux.
mkdir a c
touch a/012345 a/012346 a/notes.txt c/000001 c/000002 c/000003 c/000004
"$BIN/catlog_caller" > out.txt 2> err.txt <<'IN'
   20 DIRCOM a > lis.tmp
    3 dir /b c > lis.tmp
   20 no_such_command_here 2> nul
IN
cat > want.txt <<'W'
dircom [dir /b              ] [dir]
nfound  2 lis.tmp left F
   012345              |  12345   0
   012346              |  12346   0
   ####################
nfound  3 lis.tmp left F
   000001              |      1   0
   000002              |      2   0
   000003              |      3   0
   ####################
nfound  0 lis.tmp left F
   ####################
W
check_file "catlog through cmd.exe's dir" want.txt out.txt

# The print command runs through cmd.exe, the name after one blank, once,
# on the closed listing; its output comes between the two lines.
mkdir lst && cd lst
printf '    11\n' > sequ.seq
SAS_AUTO_PRINT_CMD="type" "$BIN/listing_caller" one abcd > out.txt
{ printf 'open    12 abcd012.lis 10\n Closing listing file abcd012.lis\n'
  tr -d '\r' < ref.lis
  printf ' Printing abcd012.lis\nshut     0 abcd012.lis 10\nprogram goes on\n'; } > want.txt
check_file "print command run by cmd.exe, then the printing line" want.txt out.txt
check_eq "listing ends records CR LF" 0 "$(grep -c -v $'\r$' abcd012.lis)"
cd ..

# Raw runs through QEV_DATA_PATH: a relative prefix with a backslash, and a
# drive letter of its own (R:, made in the test's Wine prefix) with one.
mkdir raw
"$BIN/det_mkrawmap" raw/ 4242 || { echo "FAIL fixture"; exit 1; }
QEV_DATA_PATH='raw\' QEV_INSTRUMENT=SA2 "$BIN/det_rawmap_caller" > got.txt 2>&1
check_eq "QEV_DATA_PATH raw\\" "0 failed" "$(tail -1 got.txt)"
drive="$WINEPREFIX/dosdevices/r:"
rm -f "$drive"; ln -s "$(pwd)/raw" "$drive"
QEV_DATA_PATH='R:\' QEV_INSTRUMENT=SA2 "$BIN/det_rawmap_caller" > got.txt 2>&1
check_eq "QEV_DATA_PATH R:\\" "0 failed" "$(tail -1 got.txt)"
QEV_DATA_PATH='R:' QEV_INSTRUMENT=SA2 "$BIN/det_rawmap_caller" > got.txt 2>&1
check_eq "QEV_DATA_PATH R: (the drive's current folder)" "0 failed" "$(tail -1 got.txt)"
rm -f "$drive"
QEV_DATA_PATH='Q:\nowhere\' QEV_INSTRUMENT=SA2 "$BIN/det_rawmap_caller" one > got.txt 2>&1
check_eq "a drive that is not there: numrd's message names the file" " Currently reading : Q:\\nowhere\\004242" \
  "$(grep 'Currently reading' got.txt | sed 's/ *$//')"

# On pipes, as when a program is driven by another: each prompt arrives
# before the program waits for its reply (prompt_caller of the Linux set).
coproc PC { exec "$BIN/prompt_caller" 2> prompt_err.txt; }
exec 5<&"${PC[0]}" 6>&"${PC[1]}"
bytes() { local got=""; IFS= read -r -N "$1" -t 20 got <&5; printf '%s' "$got"; }
line() { local got=""; IFS= read -r -t 20 got <&5; printf '%s' "$got"; }
check_eq "kbline prompt before the reply" " Q   >" "$(bytes 6)"
echo "1 2" >&6
check_eq "kbline result" "kbline  0   1.0   2.0" "$(line)"
check_eq "program's own prompt before askflt waits" " values?" "$(bytes 8)"
echo "3 4" >&6
check_eq "askflt result" "askflt  0   3.0   4.0   0.0   0.0   0.0   0.0" "$(line)"
check_eq "prompt after trapcy (the trap arms)" " INT >" "$(bytes 6)"
echo "8" >&6
check_eq "line read after it" "kbline  0   8.0" "$(line)"
pid=$PC_PID
eval "exec 6>&- ${PC[1]}>&-"
check_eq "end of input ends the program" "nstop  0| INT >kbline -1" "$(line)|$(line)"
eval "exec 5<&- ${PC[0]}<&-"
wait $pid
check_eq "prompt_caller exit status" 0 $?
check_file "prompt_caller: nothing on standard error" /dev/null prompt_err.txt

# fldate and filedate: a Windows file name has no trailing blanks, so the
# name with blanks after it is the same file.
touch -d '2009-03-05 14:03:22' old5
printf 'old5   \n' | "$BUILD/tools/filedate/filedate" > got.txt
check_eq "filedate: trailing blanks name the same file" " Give filename :  5-Mar-2009 14:03:22" "$(cut -c1-37 got.txt)"
finish
