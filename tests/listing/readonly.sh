# Listings in a directory the program cannot write: lstwr and lstcl report
# on the terminal and return, and the program goes on.
. "$ROOT/tests/support/common.sh"
export LC_ALL=C
P="$BIN/listing_caller"
mkdir ro

# Make ro unwritable for the program by the first way that works here: as
# a user, its mode; as root (whom modes do not stop), a read-only bind mount
# in a private mount namespace, or else running as nobody.
run_ro() {
  case $how in
    mode)   (cd ro && "$@") ;;
    mount)  unshare -m sh -c 'd=$1; shift; mount --bind -o ro "$d" "$d" && cd "$d" && exec "$@"' sh "$PWD/ro" "$@" ;;
    nobody) setpriv --reuid=65534 --regid=65534 --clear-groups sh -c 'cd ro && exec "$@"' sh "$@" ;;
  esac
}
unwritable() {
  [ "$(run_ro sh -c 'touch probe 2>/dev/null && echo w || echo r')" = r ] && run_ro "$P" none > /dev/null 2>&1
}
how=
if [ "$(id -u)" != 0 ]; then
  chmod 555 ro; how=mode; unwritable || how=
else
  for h in mount nobody; do
    how=$h; [ $h = nobody ] && chmod 555 ro
    unwritable && break
    how=
  done
fi
rm -f ro/probe 2>/dev/null
if [ -z "$how" ]; then echo "SKIP: no way to make a directory unwritable here"; exit 77; fi
echo "unwritable directory by: $how"

export SAS_AUTO_PRINT_CMD="echo PRINTED"

# Nothing in the directory.
run_ro "$P" plain d22 > out.txt 2> err.txt; rc=$?
cat > want <<'W'
 Cannot update listing number file sequ.seq
 Cannot open listing file d22x001.lis
open     0 d22x001.lis 10
 Listing file d22x001.lis was not written
shut     0 d22x001.lis 10
program goes on
W
check_file "empty unwritable directory: reported, program goes on" want out.txt
check_eq "exit status" 0 "$rc"
check_eq "nothing on standard error" "" "$(cat err.txt)"
check_eq "nothing created" "" "$(ls ro)"

# A sequence file and an old listing that can be read but not written.
chmod u+w ro 2>/dev/null
printf '     5\n' > ro/sequ.seq; printf 'old listing\n' > ro/d22x006.lis
chmod 444 ro/sequ.seq ro/d22x006.lis
[ $how = mount ] || chmod 555 ro
run_ro "$P" plain d22 > out.txt 2> err.txt; rc=$?
cat > want <<'W'
 Cannot update listing number file sequ.seq
 Cannot open listing file d22x006.lis
open     0 d22x006.lis 10
 Listing file d22x006.lis was not written
shut     0 d22x006.lis 10
program goes on
W
check_file "read-only sequence file and listing: reported, program goes on" want out.txt
check_eq "exit status" 0 "$rc"
check_eq "sequence file kept" "     5" "$(cat ro/sequ.seq)"
check_eq "old listing kept" "old listing" "$(cat ro/d22x006.lis)"

# Three listings in a row: each is reported, none blocks the next.
run_ro "$P" many Ab9z > out.txt 2> err.txt; rc=$?
check_eq "three failed listings" 3 "$(grep -c '^ Cannot open listing file Ab9z006.lis' out.txt)"
check_eq "program goes on after them" "program goes on" "$(tail -1 out.txt)"
check_eq "exit status" 0 "$rc"
chmod -R u+w ro 2>/dev/null
finish
