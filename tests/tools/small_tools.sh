# tickwait, filedate and clockshow, run as a user runs them.
. "$ROOT/tests/support/common.sh"
export LC_ALL=C TZ=UTC
T="$BUILD/tools"
blank100=$(printf '%100s' '')
# " 5-Mar-2009 14:03:22" -> seconds since the epoch
secs() { date -d "$(echo "$1" | tr '-' ' ')" +%s; }

# tickwait, both builds: u = 500 makes 20000 pauses of 0 s, a negative u
# none, u = 2000 one pause of 2 s in the millisecond build.
#  build | answer | least and most seconds between the two clock lines
while IFS='|' read -r prog ans lo hi; do
  t0=$(date +%s.%N)
  printf '%s\n' "$ans" | "$T/tickwait/$prog" > out 2> err; rc=$?
  t1=$(date +%s.%N)
  re=$'^ tickwait \n\n Give usecs for timeout : ([ 0-9][0-9]-[A-Z][a-z]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2})\n ([ 0-9][0-9]-[A-Z][a-z]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2})\n sleep finished\n$'
  text=$(cat out; echo .); text=${text%.}
  if [[ "$text" =~ $re ]]; then
    a=$(secs "${BASH_REMATCH[1]}"); b=$(secs "${BASH_REMATCH[2]}")
    check_eq "$prog $ans: clock lines $lo..$hi s apart" yes "$([ $((b-a)) -ge $lo ] && [ $((b-a)) -le $hi ] && echo yes || echo "no ($((b-a)))")"
    check_eq "$prog $ans: clock lines are the system clock" yes \
      "$(awk -v a=$a -v b=$b -v t0=$t0 -v t1=$t1 'BEGIN{print (a>=int(t0) && b<=t1) ? "yes" : "no"}')"
    check_eq "$prog $ans: run time" yes \
      "$(awk -v t0=$t0 -v t1=$t1 -v lo=$lo -v hi=$hi 'BEGIN{d=t1-t0; print (d>=lo && d<hi+1.5) ? "yes" : "no " d}')"
  else
    check_eq "$prog $ans: output layout" "(layout)" "$(cat out)"
  fi
  check_eq "$prog $ans: status, no message" "0 " "$rc $(cat err)"
done <<'X'
tickwait|500|0|1
tickwait|-3|0|1
tickwait_ms|-3|0|1
tickwait_ms|2000|2|3
X

# tickwait refusals, both builds: the prompt, a message, status 1.
#  answer | message
while IFS='|' read -r ans msg; do
  for prog in tickwait tickwait_ms; do
    printf '%b' "$ans" | "$T/tickwait/$prog" > out 2> err; rc=$?
    check_eq "$prog [$ans]: refused" "$(printf ' tickwait \n\n Give usecs for timeout :')|$msg|1" "$(cat out)|$(cat err)|$rc"
  done
done <<'X'
0\n| usecs for timeout must not be 0
  0 ,\n| usecs for timeout must not be 0
abc\n| No usecs for timeout read
| No usecs for timeout read
X

# filedate: a file's own time, the blank-filled day, and every name that
# cannot be examined.
echo x > stamped; touch -d '2009-03-05 14:03:22' old5
real=$(date -r stamped '+%e-%b-%Y %H:%M:%S')
long=$(printf 'a%.0s' $(seq 120))
#  input line | expected date text
while IFS='|' read -r name want; do
  printf '%s\n' "$name" | "$T/filedate/filedate" > out 2> err; rc=$?
  check_eq "filedate [$name]" "$(printf ' Give filename : %-100s' "$want")|0|" "$(cat out)|$rc|$(cat err)"
done <<X
stamped|$real
old5| 5-Mar-2009 14:03:22
old5   | 5-Mar-2009 14:03:22
 old5|
no_such_file|
|
$long|
X
printf '' | "$T/filedate/filedate" > out 2> err; rc=$?
check_eq "filedate at end of input" " Give filename : | No file name read|1" "$(cat out)|$(cat err)|$rc"

# clockshow: the clock up to the minutes, in quotes.
m0=$(date '+%e-%b-%Y %H:%M'); "$T/clockshow/clockshow" > out; rc=$?; m1=$(date '+%e-%b-%Y %H:%M')
got=$(cat out)
check_eq "clockshow shows the system clock" yes \
  "$([ "$got" == "\"$m0\"" ] || [ "$got" == "\"$m1\"" ] && echo yes || echo "no: $got")"
check_eq "clockshow one line of 19 characters, status" "20 0" "$(wc -c < out) $rc"
finish
