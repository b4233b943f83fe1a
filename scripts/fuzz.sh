#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer (clang, ASan, UBSan).
#   scripts/fuzz.sh smoke          each target FUZZ_SMOKE_SECONDS (15) from its corpus (CI)
#   scripts/fuzz.sh run SECONDS    each target for SECONDS
# The targets run side by side. Committed starting inputs are in
# fuzz/corpus/<target>; new inputs go to a work copy in the build folder.
# Paths are absolute: each target works in a private directory of its own.
# Exits 1 when a target reports a finding (crash, leak, sanitizer report,
# broken guard, timeout); its log and input are left in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-smoke}
case "$mode" in
  smoke) secs=${FUZZ_SMOKE_SECONDS:-15} ;;
  run) secs=${2:?usage: scripts/fuzz.sh run SECONDS} ;;
  *) echo "usage: scripts/fuzz.sh smoke | run SECONDS" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DRL_FUZZ=ON -DRL_TESTS=OFF -DRL_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$build" -j "$(nproc)" > "$build/build.log" 2>&1; then
  tail -40 "$build/build.log"; exit 1
fi

# The NXcanSAS target reads through the worker of this build; inputs on
# which libhdf5 itself faults are kept apart, not counted as findings.
export REDUCELIB_WORKER="$build/lib/formats/worker/reducelib-worker"
export RL_FUZZ_LIBHDF5="$build/libhdf5-findings"
mkdir -p "$RL_FUZZ_LIBHDF5"
# First the proof that a fault of libhdf5 in the target's own process ends
# neither the run nor hides a fault of ours: read without the worker, a
# file on which libhdf5 crashes is kept apart and the target starts again.
proof="$build/restart-proof"
rm -rf "$proof"
mkdir -p "$proof/corpus" "$proof/kept"
cp tests/formats/hdf5-faults/segv.h5 fuzz/corpus/fuzz_nxcansas/export-curve.h5 "$proof/corpus/"
if ! RL_FUZZ_READ_HERE_ONLY=1 RL_FUZZ_LIBHDF5="$proof/kept" "$build/fuzz/fuzz_nxcansas" -runs=0 \
    -close_fd_mask=1 -artifact_prefix="$proof/" "$proof/corpus" > "$proof/log" 2>&1 ||
  ! grep -q "the target starts again" "$proof/log" || [ -z "$(ls "$proof/kept")" ]; then
  echo "fuzz_nxcansas: no new start after a fault of libhdf5 (log $proof/log)"; tail -20 "$proof/log"
  exit 1
fi

names=()
pids=()
rm -f "$build"/fuzz_*.rc
for t in "$build"/fuzz/fuzz_*; do
  name=$(basename "$t")
  names+=("$name")
  work="$build/corpus/$name"
  mkdir -p "$work"
  start="$root/fuzz/corpus/$name"
  [ -d "$start" ] || start=""
  # -close_fd_mask=1: the readers' messages on unit 6 stay out of the log.
  # The script itself waits for each target and keeps its status, whatever
  # became of the target (a status written by a subshell went missing).
  "$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -close_fd_mask=1 -artifact_prefix="$build/$name-" "$work" $start \
    > "$build/$name.log" 2>&1 &
  pids+=($!)
done
for k in "${!pids[@]}"; do
  rc=0
  wait "${pids[$k]}" || rc=$?
  echo $rc > "$build/${names[$k]}.rc"
done

status=0
for name in "${names[@]}"; do
  log="$build/$name.log"
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  if [ ! -f "$build/$name.rc" ]; then
    echo "fuzz $name: no exit status (the target was killed?) (log $log)"; tail -40 "$log"; status=1
  elif [ "$(cat "$build/$name.rc")" = 0 ]; then
    extra=""
    if [ "$name" = fuzz_nxcansas ]; then
      extra=", $(find "$RL_FUZZ_LIBHDF5" -type f | wc -l) inputs on which libhdf5 faults kept in $RL_FUZZ_LIBHDF5"
      starts=$(grep -c "the target starts again" "$log" || true)
      [ "$starts" = 0 ] || extra="$extra, started again $starts times after a fault of libhdf5 in it (runs: of the last start)"
    fi
    echo "fuzz $name: ${runs:-?} runs, coverage ${cov:-?}, no finding$extra"
  else
    echo "fuzz $name: FINDING (log $log)"; tail -40 "$log"; status=1
  fi
done
exit $status
