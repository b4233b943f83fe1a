# A file read once, then removed (or made unreadable) before the next call:
# the next read takes the not-found path with its status, whatever the
# first read left behind (the header-only read leaves its unit connected).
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

expect curve-removed "$B" between curve remove <<'OUT'
first read: ierr 0
file remove
 No data found for run     9  ext.   1
second read: ierr -1
unit connected after: no
OUT
expect map-removed "$B" between map remove <<'OUT'
first read: ierr 0
file remove
 No data found for run      9 ext.    1
second read: ierr -1
unit connected after: no
OUT
expect map-header-only-then-removed "$B" between map-head remove <<'OUT'
first read: ierr 0
unit left connected: yes
file remove
 No data found for run      9 ext.    1
second read: ierr -1
unit connected after: no
OUT
expect raw-removed "$B" between raw remove <<'OUT'
first read: ierr 0
file remove
 NUMRD: Error - invalid - opening file    
 Currently reading : 000009 
second read: ierr -1
OUT

# As root a mode of 000 does not stop a read: those cases run as nobody.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
elif [ "$(id -u)" != 0 ]; then
  nobody=()
else
  nobody=(none)
fi
if [ "${nobody[*]-}" = none ]; then
  echo "skip unreadable files: running as root without setpriv"
else
  expect curve-unreadable "${nobody[@]}" "$B" between curve unreadable <<'OUT'
first read: ierr 0
file unreadable
 No data found for run     9  ext.   1
second read: ierr -1
unit connected after: no
OUT
  expect map-unreadable "${nobody[@]}" "$B" between map unreadable <<'OUT'
first read: ierr 0
file unreadable
 No data found for run      9 ext.    1
second read: ierr -1
unit connected after: no
OUT
  expect raw-unreadable "${nobody[@]}" "$B" between raw unreadable <<'OUT'
first read: ierr 0
file unreadable
 NUMRD: Error - invalid - opening file    
 Currently reading : 000009 
second read: ierr -1
OUT
fi
finish
