#!/usr/bin/env bash
# Runs the demo reduction: installs the built library into BUILD/install,
# builds the reduction program against it through pkg-config, makes a raw
# run and reduces it. With a terminal it asks; otherwise the answers are
# piped in. Results go to OUT (default: demo-out/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${OUT:-$root/demo-out}
prefix="$build/install"

cmake --install "$build" --prefix "$prefix" > /dev/null
export PKG_CONFIG_PATH="$(dirname "$(ls "$prefix"/lib*/pkgconfig/reducelib.pc)")"
mkdir -p "$out/raw"
gfortran ${RL_CALLER_FLAGS:-} -O2 "$root/examples/reduce.f90" -o "$out/reduce" $(pkg-config --cflags --libs reducelib)

run=1234
"$build/examples/demo_genrun" "$out/raw/" "$run"
cd "$out"
export QEV_DATA_PATH="raw/" QEV_INSTRUMENT=DEMO   # relative: the prefix holds 60 characters
if [ -t 0 ] && [ -z "${CI:-}" ]; then
  echo " Answer the questions (for example: a title, run $run, 60 5, 0 0)"
  ./reduce
else
  printf '%s\n' "Demo polymer solution, ring average" "$run" "60 5" "0 0" | ./reduce
fi
echo
echo " results in $out:"
ls -1 "$out" | grep -E '^(g|t)[0-9]{6}\.[0-9]{3}$|\.lis$|\.png$' | sed 's/^/   /'
