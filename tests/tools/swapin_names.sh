# swapin on names that are shell syntax: each file is moved and copied as
# itself, nothing is run, nothing outside the two folders is touched.
. "$ROOT/tests/support/common.sh"
export LC_ALL=C
SWAPIN="$BUILD/tools/swapin/swapin"

names=("a b.dat" "it's.dat" 'say "hi".dat' 'x;touch pwned;.dat' '$(touch pwned).dat'
       '`touch pwned`.dat' 'star*.dat' 'back\slash.dat' '-rf.dat' ' lead.dat' 'tail.dat ')
prior="old 'q' \$(touch pwned) ;x"
mkdir -p case/new "case/$prior"
for n in "${names[@]}"; do
  printf 'new:%s\n' "$n" > "case/new/$n"
  printf 'old:%s\n' "$n" > "case/$prior/$n"
done
: > marker
before_new=$(cd case/new && for f in *; do printf '[%s]%s\n' "$f" "$(cat -- "$f")"; done)

# The pattern is the user's shell text; "--" keeps ls from reading -rf.dat
# as options.
(cd case/new && printf '%s\n' '-- *.dat*' "../$prior" 0 | "$SWAPIN" > ../out 2> ../err; echo $? > ../rc)

mapfile -t sorted < <(printf '%s\n' "${names[@]}" | sort)
d="../$prior/"
{ printf '%s\n' " Swapin - version 1 (DWK 2008)" " renames old and copies new files " \
    " uses ls mv and cp utilities with brutal unix efficiency" "" \
    " give filenames with unix (/) separators " "" ""
  printf '%s' " Give new file names (eg ff*.exe ): " \
    " Give directory of priors to mod (eg . or ../v1 ) : "
  printf '%s\n' " New names" " Type number of letters to trim off "
  printf '%s' " or 0 to add -1 to name :"
  printf ' There are %3d files to process \n' "${#names[@]}"
  for n in "${sorted[@]}"; do
    printf 'cmd0: %-80s\n' "mv -f $d$n $d$n-1"
    printf 'cmd1: %-80s\n' "cp $n ../$prior"
  done; } > want
check_file "commands shown in list order" want case/out
check_eq "stop line, status" "STOP Done statement executed 0" "$(cat case/err) $(cat case/rc)"

bad=0
for n in "${names[@]}"; do
  got="$(cat -- "case/$prior/$n" 2>&1)|$(cat -- "case/$prior/$n-1" 2>&1)|$(cat -- "case/new/$n" 2>&1)"
  [ "$got" == "new:$n|old:$n|new:$n" ] || { echo "  [$n]: $got"; bad=$((bad+1)); }
done
check_eq "every name renamed among the priors and copied in" 0 "$bad"
check_eq "new files unchanged" "$before_new" \
  "$(cd case/new && for f in *; do printf '[%s]%s\n' "$f" "$(cat -- "$f")"; done)"
check_eq "priors folder holds the names, their -1 copies and the list" \
  "$({ for n in "${names[@]}"; do printf '%s\n%s\n' "$n" "$n-1"; done; echo pupup.tmp; } | sort)" \
  "$(cd "case/$prior" && for f in *; do printf '%s\n' "$f"; done | sort)"
check_eq "nothing else created or changed here" "" \
  "$(find . -newer marker ! -path . ! -path './case/new' ! -path "./case/$prior" ! -path "./case/$prior/*" \
      ! -path ./case ! -path ./case/out ! -path ./case/err ! -path ./case/rc ! -path ./want)"
check_eq "no command ran" "" "$(find "$SCRATCH" -name pwned)"
finish
