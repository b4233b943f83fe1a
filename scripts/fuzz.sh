#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer (clang, ASan, UBSan).
#   scripts/fuzz.sh smoke          each target briefly from its corpus (CI)
#   scripts/fuzz.sh run SECONDS    each target for SECONDS
# Committed seeds are in fuzz/corpus/<target>; new inputs go to a work copy.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-smoke}
secs=${2:-15}
[ "$mode" = smoke ] && secs=${FUZZ_SMOKE_SECONDS:-15}
bash scripts/install-deps.sh
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DRL_FUZZ=ON -DRL_TESTS=OFF -DRL_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null 2>&1 || cmake --build "$build"
status=0
for t in "$build"/fuzz/fuzz_*; do
  name=$(basename "$t")
  work="$build/corpus/$name"
  mkdir -p "$work"
  seeds="fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  log="$build/$name.log"
  if "$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/$name-" "$work" $seeds > "$log" 2>&1; then
    echo "fuzz $name: $(grep -E 'stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz $name: FINDING"; tail -40 "$log"; status=1
  fi
done
exit $status
