#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo reduction.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -x examples/run-demo.sh ] || [ -f examples/run-demo.sh ]; then
  exec bash examples/run-demo.sh "$build"
fi
echo "built; the demo reduction is not there yet"
