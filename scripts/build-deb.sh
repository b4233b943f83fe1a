#!/usr/bin/env bash
# Makes the Debian packages of this tree with Debian's own tools
# (dpkg-buildpackage, debhelper; the rules are in cmake/debian) and checks
# them with lintian, which must find no error and no warning. Leaves in
# build-deb/ (DEB_OUT changes it): libreducelib1, libreducelib-dev,
# reducelib-tools and python3-reducelib, each <name>_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
out=${DEB_OUT:-build-deb}
version=$(dpkg-parsechangelog -l cmake/debian/changelog -S Version)
src="$out/reducelib-${version%-*}"
rm -rf "$out"
mkdir -p "$src"
# The sources as git has them (tracked and new files, none it ignores),
# and the debian folder.
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | tar --null -T - -cf - | tar -xf - -C "$src"
cp -r cmake/debian "$src/debian"
start=$(date +%s)
(cd "$src" && DEB_BUILD_OPTIONS="parallel=${JOBS:-4}" dpkg-buildpackage -b -us -uc) > "$out/build.log" 2>&1 \
  || { tail -40 "$out/build.log"; echo "dpkg-buildpackage failed (log: $out/build.log)"; exit 1; }
rm -rf "$src"
changes=$(ls "$out"/reducelib_*.changes)
lintian --fail-on error,warning "$changes" || { echo "lintian: errors or warnings above"; exit 1; }
echo "built in $(( $(date +%s) - start )) s:"
ls "$out"/*.deb
