# Two writers of the same run started at the same moment, many rounds: each
# file holds the records of the writer that got its extension, or one write
# fails with its message; nothing is overwritten.
source "$ROOT/tests/support/common.sh"
for kind in curve map; do
  mkdir -p "$kind" && (cd "$kind" && "$BIN/faults_caller" race "$kind" "${RACE_ROUNDS:-150}") > "$kind.out" 2>&1
  check_eq "race $kind exit" 0 $?
  cat "$kind.out"
  grep -q "^race $kind: no file lost or overwritten$" "$kind.out"
  check_eq "race $kind verdict" 0 $?
done
finish
