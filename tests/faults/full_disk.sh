# Writes that meet a file size limit (the disk as full as the limit says):
# the writer reports its step with status -1, the part written stays under
# the new extension, the next write moves on, and every older file keeps
# its bytes.
source "$ROOT/tests/support/common.sh"
B=$BIN/faults_caller

# Older files of the same run and of others.
"$B" write-curve 7 1 3 > /dev/null
"$B" write-map 7 1 2 2 > /dev/null
"$B" write-curve 8 1 3 > /dev/null
snapshot() { for f in g000007.001 t000007.001 g000008.001; do md5sum "$f"; done; }
snapshot > before.md5

# limited KIB ARGS...: runs the caller under a size limit of KIB KiB with
# SIGXFSZ ignored, so that a write past it fails (EFBIG) instead of ending
# the program; the output goes through a pipe, outside the limit.
limited() {
  local kib=$1; shift
  (trap '' XFSZ; ulimit -f "$kib"; exec "$B" "$@") | cat
}

# case NAME KIB ARGS... with the expected output on standard input; the
# partial file named in the output is checked against the limit.
case_() {
  local name=$1 kib=$2; shift 2
  cat > "$name.expected"
  limited "$kib" "$@" > "$name.out" 2>&1
  check_file "$name" "$name.expected" "$name.out"
  local part
  part=$(grep -Eo '[gt]000007\.[0-9]{3}' "$name.out" | tail -1)
  if [ -f "$part" ] && [ "$(stat -c %s "$part")" -le $((kib * 1024)) ]; then
    echo "ok   $name: partial $part kept, $(stat -c %s "$part") bytes"
  else
    echo "FAIL $name: partial file ${part:-?} missing or past the limit"; fails=$((fails+1))
  fi
}

case_ curve-past-limit 16 write-curve 7 1 5000 <<'OUT'

 QCURV: ERROR - INVALID - WRITING FILE        
 CURRENTLY READING/WRITING : g000007.002
 No data found for run     7  ext.   2
write-curve: ierr -1 ext 2
OUT
case_ curve-no-room 0 write-curve 7 1 3 <<'OUT'

 QCURV: ERROR - INVALID - WRITING FILE        
 CURRENTLY READING/WRITING : g000007.003
 No data found for run     7  ext.   3
write-curve: ierr -1 ext 3
OUT
case_ map-past-limit 16 write-map 7 1 128 128 <<'OUT'
 ERROR Key record      
 WRITINGt000007.002
write-map: ierr -1 ext 2
OUT
case_ map-no-room 0 write-map 7 1 2 2 <<'OUT'
 ERROR Run record      
 WRITINGt000007.003
write-map: ierr -1 ext 3
OUT

snapshot > after.md5
check_file "older files untouched" before.md5 after.md5
# Without the limit the next write takes the next free extension.
check_eq "next curve write" "write-curve: ierr 0 ext 4" "$("$B" write-curve 7 1 3)"
check_eq "next map write" "write-map: ierr 0 ext 4" "$("$B" write-map 7 1 2 2)"
finish
