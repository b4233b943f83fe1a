# The curve unit as reduction programs run it: piped commands, captured
# output, real files in a scratch folder.
. "$ROOT/tests/support/common.sh"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G
D="$BIN/curve_driver"

# Expected lines of a refused call: the invalid message and the not-found line.
invalid() { printf '\n QCURV: ERROR - INVALID - %-20s\n CURRENTLY READING/WRITING : %-11s\n' "$1" "$2"; }
notfound() { printf ' No data found for run%6s  ext.%4s\n' "$1" "$2"; }
res() { printf ' %s%8d%8d%8d\n' "$1" "$2" "$3" "$4"; }
trace() { for s in "$@"; do printf ' QCURV - debug reached test for %-20s\n' "$s"; done; }

# --- every record written and read back, in both modes -------------------
for mode in sans refx; do
  mkdir $mode; cd $mode
  if [ $mode = sans ]; then f=g001234.005; "$BIN/curve_roundtrip" > out.txt
  else f=r001234.005; SAS_MODE=REFX "$BIN/curve_roundtrip" > out.txt; fi
  check_eq "$mode round trip" "all checks passed" "$(cat out.txt)"
  check_file "$mode file as the compiler writes it" ref.txt $f
  cd ..
done
check_eq "short title right-aligned" "$(printf '%50s%5d' oversized 45)" "$(sed -n 1p sans/g001235.000 | cut -c1-55)"
check_eq "SANS key record" "OKR  SANS SA2  " "$(sed -n 2p sans/g001234.005)"
check_eq "REFX key record" "OKR  REFX SA2  " "$(sed -n 2p refx/r001234.005)"
check_eq "oversized descriptors fit" \
  "-500005000|-100000000|-999990000| 1.000E+09|-1.000E+08|" \
  "$(sed -n '11p;12p;15p;17p;18p' sans/g001235.000 | cut -c1-10 | tr '\n' '|')"

# --- the free extension, clamping, limits --------------------------------
mkdir ext; cd ext
touch g001234.999
for i in $(seq 0 999); do printf -v n 'g004321.%03d' $i; : > $n; done
"$D" > out.txt <<'IN'
W 1234 5 10 0 0
W 1234 5 10 0 0
W 1234 5 10 0 0
W 1234 999 4 0 0
W 1234 0 4 0 0
W 4321 0 4 0 0
W 1240 1 3 15 -3
W 1241 1 3 0 7
L 180 1000 1000 0 0
W 1242 1 3 15 30
W 1243 1 181 0 0
R 1243 1
L 500 10 20 0 0
R 1243 1
IN
{ res W 0 5 10; res W 0 6 10; res W 0 7 10; res W 0 1 4; res W 0 0 4
  invalid "EXTENSIONS 1-999 USE" g004321.999; notfound 4321 1; res W -1 1 4
  res W 0 1 3; res W 0 1 3; res W 0 1 3; res W 0 1 181
  invalid "TOO MANY S(Q) DATA" g001243.001; notfound 1243 1; res R -1 1 -1
  res R 0 1 181; } > want.txt
check_file "extensions and limits" want.txt out.txt
check_eq "files of the search" "g001234.000 g001234.001 g001234.005 g001234.006 g001234.007" \
  "$(ls g001234.00? g001234.000 2>/dev/null | sort -u | tr '\n' ' ' | sed 's/ $//')"
check_eq "extra text clamped to 10" "   50          1        10        32         0         3         1" \
  "$(sed -n 1p g001240.001 | cut -c51-55) $(sed -n 4p g001240.001)"
check_eq "seven parameters, two lines" "   42 45" "$(sed -n 1p g001241.001 | cut -c51-55) $(wc -l < g001241.001)"
check_eq "block sizes bound raised limits" "   54          1        10        32        20         3         1" \
  "$(sed -n 1p g001242.001 | cut -c51-55) $(sed -n 4p g001242.001)"
cd ..

# --- the refusals, each on a real file -----------------------------------
mkdir fail; cd fail
echo "W 1000 1 50 2 7" | "$D" > /dev/null
base=g001000.001
# mk RUN AWK-PROGRAM: a copy of the base file for RUN, record 3 naming RUN.
mk() {
  printf -v n 'g%06d.001' $1
  awk -v run=$1 "NR==3{\$0=sprintf(\"%10d\",run) substr(\$0,11)} $2 {print}" $base > $n
}
: > g001001.001
mk 1002 'NR==2{$0="OKX " substr($0,5)}'
mk 1003 'NR>2{exit}'
mk 1004 'NR==3{$0=sprintf("%10d",999) substr($0,11)}'
mk 1005 'NR==3{$0=substr($0,1,10) sprintf("%10d",2) substr($0,21)}'
mk 1006 'NR>3{exit}'
mk 1007 'NR==4{$0=sprintf("%10d",2) substr($0,11)}'
mk 1008 'NR>4{exit}'
mk 1009 'NR==4{$0=substr($0,1,10) sprintf("%10d",11) substr($0,21)}'
mk 1010 'NR>6{exit}'
mk 1011 'NR==4{$0=substr($0,1,20) sprintf("%10d",0) substr($0,31)}'
mk 1012 'NR==4{$0=substr($0,1,20) sprintf("%10d",41) substr($0,31)}'
mk 1013 'NR==8{$0="      abc " substr($0,11)}'
mk 1014 'NR==4{$0=substr($0,1,30) sprintf("%10d",21) substr($0,41)}'
mk 1015 'NR==40{$0="   1.0x" substr($0,8)}'
mk 1016 'NR==42{$0="   1x2" substr($0,7)}'
mk 1018 'NR==92{exit}'
mk 1019 'NR==60{$0="  1.00000E+00  what" substr($0,20)}'
mk 1021 'NR==4{$0=substr($0,1,10) sprintf("%10d",12) substr($0,21)}'
mk 1022 'NR==4{$0=substr($0,1,30) sprintf("%10d",25) substr($0,41)}'
mk 1023 'NR==4{$0=substr($0,1,20) sprintf("%10d",2000000000) substr($0,31)}'
mk 1024 'NR==3{$0=substr($0,1,20) sprintf("%10d",-5) substr($0,31)} NR>45{exit}'
mk 1025 'NR==4{$0=substr($0,1,10) sprintf("%10d",-2) substr($0,21)}'
mk 1026 'NR==4{$0=substr($0,1,30) sprintf("%10d",-3) substr($0,41)}'
mk 1027 'NR==4{$0=substr($0,1,20) sprintf("%10d",-1) substr($0,31)}'
"$D" > out.txt <<'IN'
R 1000 1
R 1001 1
R 1002 1
R 1003 1
R 1004 1
R 1005 1
R 1006 1
R 1007 1
R 1008 1
R 1009 1
R 1010 1
R 1011 1
R 1012 1
R 1013 1
R 1014 1
R 1015 1
R 1016 1
R 1018 1
R 1019 1
R 1020 1
R 0 1
R 1000 1000
R 1000 -1
R 1000000 1
X 1000 1
L 180 1000 1000 0 0
R 1021 1
R 1022 1
R 1023 1
R 1024 1
R 1025 1
R 1026 1
R 1027 1
IN
{ res R 0 1 50
  f() { invalid "$2" "$(printf 'g%06d.001' $1)"; notfound $1 1; res R -1 1 -1; }
  f 1001 "TITLE RECORD"; f 1002 " KEY RECORD"; f 1003 "RUN/EXT RECORD"; f 1004 "RUN/EXT RECORD"
  f 1005 "RUN/EXT RECORD"; f 1006 " DESCRIPTORS"; f 1007 " VERSION"; f 1008 "HISTORY RECORD"
  f 1009 "TOO MUCH EXTRA TEXT"; f 1010 "EXTRA TEXT"; f 1011 "PARAMETERS"; f 1012 "PARAMETERS"
  f 1013 "PARAMETERS"; f 1014 "TOO MANY EXTRA PARAM"; f 1015 "TOO MANY EXTRA PARAM"
  f 1016 "PDF SECTION"; f 1018 "READING S(Q) DATA"; f 1019 "READING S(Q) DATA"
  notfound 1020 1; res R -1 1 -1
  invalid "run or extension" ""; notfound 0 1; res R -1 1 -1
  invalid "run or extension" ""; notfound 1000 1000; res R -1 1000 -1
  invalid "run or extension" ""; notfound 1000 -1; res R -1 -1 -1
  invalid "run or extension" ""; notfound '******' 1; res R -1 1 -1
  invalid "INPUT OPTION" ""; notfound 1000 1; res X -1 1 -1
  f 1021 "TOO MUCH EXTRA TEXT"; f 1022 "TOO MANY EXTRA PARAM"; f 1023 "PARAMETERS"
  # Negative counts: damaged files, refused where a count above its limit is.
  f 1024 "TOO MANY S(Q) DATA"; f 1025 "TOO MUCH EXTRA TEXT"; f 1026 "TOO MANY EXTRA PARAM"
  f 1027 "PARAMETERS"; } > want.txt
check_file "refusals" want.txt out.txt

# Accepted as the runtime accepts them: line ends CR LF, no last line end.
awk 'NR==3{$0=sprintf("%10d",1031) substr($0,11)} {printf "%s\r\n", $0}' $base > g001031.001
awk 'NR==3{$0=sprintf("%10d",1032) substr($0,11)} {print}' $base | head -c -1 > g001032.001
printf 'R 1031 1\nR 1032 1\n' | "$D" > out.txt
check_eq "CR LF and open last line" "$(res R 0 1 50; res R 0 1 50)" "$(cat out.txt)"

# The same file through the unit when it is not a regular file.
mkfifo g001030.001
awk 'NR==3{$0=sprintf("%10d",1030) substr($0,11)} {print}' $base > piped.txt
( timeout 20 cat piped.txt > g001030.001 & )
echo "R 1030 1" | timeout 20 "$D" > out.txt
check_eq "read from a pipe" "$(res R 0 1 50)" "$(cat out.txt)"
cd ..

# --- trace -----------------------------------------------------------------
mkdir trace; cd trace
cp ../fail/g001000.001 ../fail/g001002.001 .
printf 'R 1000 1\nR 1002 1\nW 1100 1 3 0 0\n' | SAS_DEBUG=yes "$D" > out.txt
{ trace "run or extension" "INPUT OPTION" " opening file" "TITLE RECORD" "RUN/EXT RECORD" \
    " DESCRIPTORS" " VERSION" "HISTORY RECORD" "TOO MUCH EXTRA TEXT" "EXTRA TEXT" "EXTRA TEXT" \
    "PARAMETERS" "TOO MANY EXTRA PARAM" "PDF SECTION" "TOO MANY S(Q) DATA" "READING S(Q) DATA"
  res R 0 1 50
  trace "run or extension" "INPUT OPTION" " opening file" "TITLE RECORD"
  invalid " KEY RECORD" g001002.001; notfound 1002 1; res R -1 1 -1
  trace "run or extension" "INPUT OPTION" "EXTENSIONS 1-999 USE" "OPENING OUTPUT" "WRITING FILE"
  res W 0 1 3; } > want.txt
check_file "trace lines in order" want.txt out.txt
printf 'R 1000 1\n' | SAS_DEBUG=' yes' "$D" > out.txt
check_eq "value starting with a blank: no trace" "$(res R 0 1 50)" "$(cat out.txt)"
cd ..

# --- the command after a write, exclusive creation, a full disk ----------
mkdir extra; cd extra
ln -s victim.txt g001400.001
printf 'W 1300 1 3 0 0\nW 1300 1 3 0 0\nW 0 1 3 0 0\nW 1400 1 3 0 0\n' \
  | SAS_EXTRA_G='echo extra:' "$D" > out.txt
{ echo "extra: g001300.001"; res W 0 1 3; echo "extra: g001300.002"; res W 0 2 3
  invalid "run or extension" ""; notfound 0 1; res W -1 1 3
  invalid "OPENING OUTPUT" g001400.001; notfound 1400 1; res W -1 1 3; } > want.txt
check_file "command after each good write only, in order" want.txt out.txt
check_eq "a name that appears between test and create is not written through" "absent" \
  "$([ -e victim.txt ] && echo present || echo absent)"
# The runtime would end the program at the size limit: Z ignores the signal.
( ulimit -f 1; printf 'Z\nW 1500 1 50 0 0\n' | SAS_EXTRA_G='echo extra:' "$D" ) | cat > out.txt
{ invalid "WRITING FILE" g001500.001; notfound 1500 1; res W -1 1 50; } > want.txt
check_file "full disk" want.txt out.txt
check_eq "partial file kept" "yes" "$([ -f g001500.001 ] && [ $(wc -c < g001500.001) -le 1024 ] && echo yes)"
printf 'W 1500 1 3 0 0\n' | "$D" > out.txt
check_eq "next write moves on" "$(res W 0 2 3)" "$(cat out.txt)"
cd ..

# --- a SAS_MODE value without a blank: g name, REFX key, PDF section -----
mkdir mode0; cd mode0
printf 'W 1600 1 3 0 0\nR 1600 1\n' | SAS_MODE=$(printf 'x%.0s' $(seq 60)) "$D" > out.txt
{ res W 0 1 3; notfound 1600 1; res R -1 1 -1; } > want.txt
check_file "mode position 0" want.txt out.txt
check_eq "mode position 0 records" "$(printf 'OKR  REFX%6s|%10d%10d%10d%10d' '' 3 1 38 34)" \
  "$(sed -n 2p g001600.001)|$(sed -n 3p g001600.001 | cut -c21-60)"
cd ..
finish
