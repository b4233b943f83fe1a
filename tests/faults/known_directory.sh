# A directory put in place of a file between calls: each reader takes its
# not-found path, as for a missing file.
source "$ROOT/tests/support/common.sh"
B=$BIN/faults_caller
expect() {
  local name=$1; shift
  cat > "$name.expected"
  rm -rf work && mkdir work
  (cd work && "$@" > "../$name.out" 2>&1)
  check_file "$name" "$name.expected" "$name.out"
}
expect curve-directory "$B" between curve dir <<'OUT'
first read: ierr 0
file dir
 No data found for run     9  ext.   1
second read: ierr -1
unit connected after: no
OUT
expect map-directory "$B" between map dir <<'OUT'
first read: ierr 0
file dir
 No data found for run      9 ext.    1
second read: ierr -1
unit connected after: no
OUT
expect raw-directory "$B" between raw dir <<'OUT'
first read: ierr 0
file dir
 NUMRD: Error - invalid - opening file    
 Currently reading : 000009 
second read: ierr -1
OUT
finish
