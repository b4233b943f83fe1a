#!/usr/bin/env bash
# Cross-builds the library, its tools and the test callers as Windows
# programs (MinGW-w64) and runs the Windows test set under Wine, headless.
# Needs the Linux build of the same sources too (fixture writers, the file
# exchange test): built or brought up to date in LINUX_BUILD_DIR (build).
# WIN_BUILD_DIR (build-windows) holds the cross build and its Wine prefix;
# JOBS (6) compile jobs and CTEST_JOBS (8) tests run at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh windows
start=$(date +%s)
jobs=${JOBS:-6}
lin=${LINUX_BUILD_DIR:-build}
win=${WIN_BUILD_DIR:-build-windows}

cmake -S . -B "$lin" >/dev/null
cmake --build "$lin" -j "$jobs" >/dev/null
cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DRL_PLOT_RECORDING=ON \
  -DRL_BENCH=OFF -DRL_HOST_BUILD="$(cd "$lin" && pwd)" >/dev/null
cmake --build "$win" -j "$jobs" >/dev/null

# Wine: its own prefix, no display, no messages; one server for the whole
# run (a server started per program costs seconds each).
export WINEPREFIX="$(cd "$win" && pwd)/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
fi
wineserver -k >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1 &
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# The first program brings the prefix's services up; the tests come after.
timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1 || { echo "wine does not start"; exit 1; }

cd "$win"
rc=0
ctest --output-on-failure -j "${CTEST_JOBS:-8}" --timeout 300 || rc=$?
echo "Windows test set: $(( $(date +%s) - start )) s in all (build included)"
exit $rc
