# A machine without an optional library: the configure hides each one in
# turn from CMake's find and must build what it can, saying in one line
# what it left out and which Debian package brings it. With all of them
# hidden the library and tools build, install and link.
. "$ROOT/tests/support/common.sh"
#      hidden package   line the configure says                                                              part no longer built
cases='PGPLOT|-- plotting unit (lib/plot): left out: PGPLOT not found (Debian: giza-dev)|plotting unit
HDF5|-- NXcanSAS: left out: HDF5 not found (Debian: libhdf5-dev)|NXcanSAS
LibXml2|-- standard formats (lib/formats) and sasconv: left out: libxml2 (Debian: libxml2-dev) not found|sasconv
LibYAML|-- standard formats (lib/formats) and sasconv: left out: libyaml (Debian: libyaml-dev) not found|sasconv
pybind11|-- Python module: left out: pybind11 (Debian: pybind11-dev) not found|Python module'
common=(-DRL_BENCH=OFF -DRL_SANITIZE=OFF -DRL_FUZZ=OFF)
while IFS='|' read -r pkg line part; do
  cmake -S "$ROOT" -B "b_$pkg" "${common[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_$pkg=ON > "$pkg.log" 2>&1
  check_eq "without $pkg: configured" 0 "$?"
  check_eq "without $pkg: said once" 1 "$(grep -cxF -- "$line" "$pkg.log")"
  built=$(grep -- '-- reducelib .* builds: ' "$pkg.log")
  check_eq "without $pkg: the parts built listed" yes "$([ -n "$built" ] && echo yes)"
  check_eq "without $pkg: $part not among them" "" "$(echo "$built" | grep -F "$part")"
done <<< "$cases"
# The tests need the whole library.
check_eq "without PGPLOT: tests left out" 1 "$(grep -cF -- '-- tests: left out: they need every part above' PGPLOT.log)"
check_eq "without HDF5: tests kept" 0 "$(grep -cF -- '-- tests: left out' HDF5.log)"

args=()
for pkg in PGPLOT HDF5 LibXml2 LibYAML pybind11; do args+=(-DCMAKE_DISABLE_FIND_PACKAGE_$pkg=ON); done
cmake -S "$ROOT" -B b_none "${common[@]}" "${args[@]}" > none.log 2>&1 && cmake --build b_none -j 4 >> none.log 2>&1 \
  || { echo "FAIL build without any optional library"; tail -30 none.log; exit 1; }
check_eq "without any: what is built" "-- reducelib $(sed -n 's/^project(reducelib VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt") builds: library (static, shared), Fortran module and include files, tools" \
  "$(grep -- '-- reducelib .* builds: ' none.log)"
cmake --install b_none --prefix "$SCRATCH/prefix" > install.log 2>&1 || { echo "FAIL install"; cat install.log; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$(ls "$SCRATCH"/prefix/lib*/pkgconfig/reducelib.pc)")
check_eq "without any: no PGPLOT to link" "" "$(pkg-config --libs reducelib | grep -o -- '-l[a-z]*pgplot')"
check_eq "without any: no sasconv" no "$([ -e "$SCRATCH/prefix/bin/sasconv" ] && echo yes || echo no)"
cp "$ROOT/tests/install/caller.f90" .
printf 'trimmd=3\nnowstr=T\nfldate=T\n' > want.out
for pc in reducelib reducelib-static; do
  gfortran caller.f90 -o "caller_$pc" $(pkg-config --cflags --libs $pc) 2> build.log || { echo "FAIL link $pc"; cat build.log; }
  ./"caller_$pc" > got.out
  check_file "without any: a caller linked through $pc" want.out got.out
done
finish
