#!/usr/bin/env bash
# The thread tests of the typed API and of the converter, built with
# ThreadSanitizer: a data race is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -DRL_TSAN=ON -DRL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target api_threads formats_threads reducelib_worker >/dev/null
cd "$build"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure --timeout 600 -R '^(Threads|FormatThreads)\.'
