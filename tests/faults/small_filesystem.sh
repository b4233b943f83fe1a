# Writes that meet a full filesystem (a 64 KiB tmpfs in a private mount
# namespace): the step text and status -1, the older files keep their bytes.
# Skipped (77) where no filesystem can be mounted.
source "$ROOT/tests/support/common.sh"
B=$BIN/faults_caller
mkdir -p fs
if ! unshare -m true 2>/dev/null; then echo "skip: no private mount namespace"; exit 77; fi

# Everything on the small filesystem runs inside the namespace; its output
# is written to the scratch folder outside it.
unshare -m bash -s "$B" "$PWD" <<'INNER' > inner.out 2>&1
B=$1 out=$2
mount -t tmpfs -o size=64k tmpfs "$out/fs" || exit 77
cd "$out/fs"
"$B" write-curve 5 1 3 > /dev/null
"$B" write-map 5 1 2 2 > /dev/null
md5sum g000005.001 t000005.001 > "$out/before.md5"
"$B" write-map 5 1 128 128 > "$out/map.out"
"$B" write-curve 5 1 5000 > "$out/curve.out"
md5sum g000005.001 t000005.001 > "$out/after.md5"
ls g000005.* t000005.* > "$out/names"
INNER
rc=$?
[ $rc -eq 77 ] && { echo "skip: tmpfs cannot be mounted here"; exit 77; }
check_eq "namespace script" 0 $rc
cat inner.out

cat > curve.expected <<'OUT'

 QCURV: ERROR - INVALID - WRITING FILE        
 CURRENTLY READING/WRITING : g000005.002
 No data found for run     5  ext.   2
write-curve: ierr -1 ext 2
OUT
cat > map.expected <<'OUT'
 ERROR Key record      
 WRITINGt000005.002
write-map: ierr -1 ext 2
OUT
check_file "curve on a full filesystem" curve.expected curve.out
check_file "map on a full filesystem" map.expected map.out
check_file "older files untouched" before.md5 after.md5
check_eq "partial files kept" "g000005.001 g000005.002 t000005.001 t000005.002" "$(tr '\n' ' ' < names | sed 's/ $//')"
finish
