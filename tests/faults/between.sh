# A file read once, then removed, made unreadable or replaced by a directory
# before the next call: the next read takes the not-found path with its
# status, whatever the first read left behind (the header-only read leaves
# its unit connected).
source "$ROOT/tests/support/common.sh"
B=$BIN/faults_caller

# expect NAME ARGS... with the expected output on standard input
expect() {
  local name=$1; shift
  cat > "$name.expected"
  rm -rf work && mkdir -m 777 work
  (cd work && "$@" > "../$name.out" 2>&1)
  check_file "$name" "$name.expected" "$name.out"
}

# What each reader says on its second read after the change HOW.
curve_out() {
  printf 'first read: ierr 0\nfile %s\n No data found for run     9  ext.   1\nsecond read: ierr -1\nunit connected after: no\n' "$1"
}
map_out() {
  printf 'first read: ierr 0\nfile %s\n No data found for run      9 ext.    1\nsecond read: ierr -1\nunit connected after: no\n' "$1"
}
raw_out() {
  printf 'first read: ierr 0\nfile %s\n NUMRD: Error - invalid - opening file    \n Currently reading : 000009 \nsecond read: ierr -1\n' "$1"
}

# change HOW, each reader; RUNNER... goes in front of the program.
change() {
  local how=$1; shift
  curve_out "$how" | expect "curve-$how" "$@" "$B" between curve "$how"
  map_out "$how" | expect "map-$how" "$@" "$B" between map "$how"
  raw_out "$how" | expect "raw-$how" "$@" "$B" between raw "$how"
}

change remove
change dir
expect map-header-only-then-removed "$B" between map-head remove <<'OUT'
first read: ierr 0
unit left connected: yes
file remove
 No data found for run      9 ext.    1
second read: ierr -1
unit connected after: no
OUT

# As root a mode of 000 does not stop a read: those cases run as nobody.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  change unreadable setpriv --reuid=65534 --regid=65534 --clear-groups
elif [ "$(id -u)" != 0 ]; then
  change unreadable
else
  echo "skip unreadable files: running as root without setpriv"
fi
finish
