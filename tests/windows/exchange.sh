# Records written on Windows end as its runtime ends them (CR LF), the same
# records otherwise; each platform reads the other's curve and map files.
# LINUX_BIN holds the Linux build's programs of the same callers.
. "$ROOT/tests/support/common.sh"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G SAS_EXTRA_T

# The records of a file without CR, with the date-times the writers stamp
# blanked: the two sides write a second or more apart.
records() {
  tr -d '\r' < "$1" | sed 's/[ 0-9][0-9]-[A-Z][a-z][a-z]-[0-9]\{4\} [ 0-9][0-9]:[0-9][0-9]:[0-9][0-9]/dd-Mon-yyyy hh:mm:ss/g' > "$2"
}

# One curve file from each side, each checked against its own runtime's
# formatted WRITE (ref.txt) by the caller itself.
mkdir win lin
(cd win && "$BIN/curve_roundtrip" > out.txt)
check_eq "Windows: curve as its runtime writes it" "all checks passed" "$(cat win/out.txt)"
(cd lin && "$LINUX_BIN/curve/curve_roundtrip" > out.txt)
check_eq "Linux: curve as its runtime writes it" "all checks passed" "$(cat lin/out.txt)"
check_file "Windows curve file is its runtime's" win/ref.txt win/g001234.005
check_eq "Windows: every record ends CR LF" "0 $(wc -l < win/g001234.005)" \
  "$(grep -c -v $'\r$' win/g001234.005) $(grep -c $'\r$' win/g001234.005)"
check_eq "Linux: no CR" 0 "$(grep -c $'\r' lin/g001234.005)"
records lin/g001234.005 lin/records.txt
records win/g001234.005 win/records.txt
check_eq "one date-time in each curve's history" "1 1" \
  "$(grep -c 'dd-Mon-yyyy' lin/records.txt) $(grep -c 'dd-Mon-yyyy' win/records.txt)"
check_file "same records on both" lin/records.txt win/records.txt

# Each side reads the other's curve: the driver prints ierr, ext and npts.
printf 'R 1234 5\nR 1235 0\n' > reads.in
(cd lin && "$BIN/curve_driver" < ../reads.in > win_reads.txt)
(cd win && "$LINUX_BIN/curve/curve_driver" < ../reads.in > lin_reads.txt)
(cd lin && "$LINUX_BIN/curve/curve_driver" < ../reads.in > lin_reads.txt)
check_eq "Linux reads Linux curves" " R 0 5| R 0 0" "$(awk '{print " " $1, $2, $3}' lin/lin_reads.txt | paste -sd'|')"
check_file "Windows reads Linux curves as Linux does" lin/lin_reads.txt lin/win_reads.txt
check_file "Linux reads Windows curves as Linux does" lin/lin_reads.txt win/lin_reads.txt

# Maps: written by one side, read by the other, read the same.
mkdir mw ml
(cd mw && "$BIN/det_map_tool" write 1234 5 > /dev/null)
(cd ml && "$LINUX_BIN/detector/det_map_tool" write 1234 5 > /dev/null)
check_eq "Windows map ends records CR LF" 0 "$(grep -c -v $'\r$' mw/t001234.005)"
records ml/t001234.005 ml/records.txt
records mw/t001234.005 mw/records.txt
check_eq "one date-time in each map's history" "1 1" \
  "$(grep -c 'dd-Mon-yyyy' ml/records.txt) $(grep -c 'dd-Mon-yyyy' mw/records.txt)"
check_file "same map records on both" ml/records.txt mw/records.txt
(cd ml && "$LINUX_BIN/detector/det_map_tool" read 1234 5 > lin_reads_lin.txt 2>&1)
(cd ml && "$BIN/det_map_tool" read 1234 5 > win_reads_lin.txt 2>&1)
(cd mw && "$LINUX_BIN/detector/det_map_tool" read 1234 5 > lin_reads_win.txt 2>&1)
(cd mw && "$BIN/det_map_tool" read 1234 5 > win_reads_win.txt 2>&1)
check_eq "map read on Linux" "ierr=0" "$(head -c 6 ml/lin_reads_lin.txt)"
check_file "Windows reads the Linux map as Linux does" ml/lin_reads_lin.txt ml/win_reads_lin.txt
check_file "Linux reads the Windows map as Linux does" ml/lin_reads_lin.txt mw/lin_reads_win.txt
check_file "Windows reads its own map as Linux does" ml/lin_reads_lin.txt mw/win_reads_win.txt
finish
