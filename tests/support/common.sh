# Shared by the script tests: a fresh scratch folder and small checks.
set -u
rm -rf "$SCRATCH"; mkdir -p "$SCRATCH"; cd "$SCRATCH"
fails=0
# check NAME EXPECTED-FILE ACTUAL-FILE: byte comparison with a diff on failure
check_file() {
  if cmp -s "$2" "$3"; then echo "ok   $1"; else echo "FAIL $1"; diff <(od -c "$2") <(od -c "$3") | head -20; fails=$((fails+1)); fi
}
# check_eq NAME EXPECTED ACTUAL
check_eq() {
  if [ "$2" == "$3" ]; then echo "ok   $1"; else echo "FAIL $1: expected [$2] got [$3]"; fails=$((fails+1)); fi
}
finish() { if [ $fails -eq 0 ]; then echo "all passed"; exit 0; else echo "$fails failed"; exit 1; fi; }
