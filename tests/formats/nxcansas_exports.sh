#!/usr/bin/env bash
# The NXcanSAS exports of today's sasconv against the definition: a SANS
# curve, a reflectivity curve and a 2-D map, each written by the project's
# own writers and exported with sasconv, then read by nxcansas_check.py.
#   tests/formats/nxcansas_exports.sh BUILD STANDARDS
# (BUILD: a build folder; STANDARDS: the folder holding NXcanSAS.nxdl.xml.)
# Prints every finding; exit status 0 when there is none.
set -u
[ -f "$2/NXcanSAS.nxdl.xml" ] || { echo "no NXcanSAS.nxdl.xml in $2: skipped"; exit 77; }
build=$(cd "$1" && pwd)
nxdl=$(cd "$2" && pwd)/NXcanSAS.nxdl.xml
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G SAS_EXTRA_T
export REDUCELIB_WORKER=${REDUCELIB_WORKER:-$build/lib/formats/worker/reducelib-worker}
"$build/tests/formats/formats_writer" > /dev/null
SAS_MODE=REFX "$build/tests/formats/formats_writer" > /dev/null
"$build/tests/formats/formats_probe" tmap . > /dev/null
"$build/tools/sasconv/sasconv" --to nxcansas g001234.001 r001234.001 t000077.001 > /dev/null || exit 2
"$build/tools/sasconv/sasconv" --to nxcansas --intensity-unit 1/cm -o absolute.h5 g001234.001 > /dev/null || exit 2
/usr/bin/python3 "$here/nxcansas_check.py" "$nxdl" g001234.001.h5 r001234.001.h5 t000077.001.h5 absolute.h5 || exit 1
# What was asked is what the file says.
/usr/bin/python3 - <<'PY' || exit 1
import h5py
with h5py.File("absolute.h5") as f, h5py.File("g001234.001.h5") as g:
    got = (f["sasentry01/sasdata01/I"].attrs["units"], g["sasentry01/sasdata01/I"].attrs["units"])
    assert got == ("1/cm", "arbitrary"), got
PY
