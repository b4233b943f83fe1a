#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and
# the demo need (with the argument "windows": also the Windows cross build
# and Wine). Quiet and quick when everything is there already.
set -euo pipefail

packages=(
  g++ gfortran cmake make pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  giza-dev
  libhdf5-dev hdf5-tools libxml2-dev python3-sasview python3-h5py python3-lxml python3-numpy
  clang libclang-rt-14-dev
  xvfb xauth tmux libx11-dev libxtst-dev
  imagemagick
  libyaml-dev python3-yaml python3-jsonschema
  python3-dev python3-numpy python3-pytest pybind11-dev python3-pybind11
  python3-distributed
  lintian dpkg-dev debhelper dh-python groff-base man-db file
)
# With "windows": the cross compilers and Wine for scripts/test-windows.sh.
if [ "${1:-}" = windows ]; then
  packages+=(g++-mingw-w64-x86-64 gfortran-mingw-w64-x86-64 wine wine64)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
