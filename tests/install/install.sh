# Install into a fresh prefix, then build callers the ways a user does:
# pkg-config (shared, static), CMake, and the README's link lines as
# printed (the prefix put in the scratch folder).
. "$ROOT/tests/support/common.sh"
P="$SCRATCH/prefix with space"
cmake --install "$BUILD" --prefix "$P" > install.log || { echo "FAIL install"; cat install.log; exit 1; }
# The .pc file finds its prefix from where it lies, so a moved tree works.
mv "$P" "$SCRATCH/moved"; P="$SCRATCH/moved"
pc=$(ls "$P"/lib*/pkgconfig/reducelib.pc)
export PKG_CONFIG_PATH=$(dirname "$pc")
cp "$SRC/caller.f90" "$SRC/caller.f" .
# A sanitized library needs its runtime in the caller too.
F=${RL_CALLER_FLAGS:-}

gfortran $F caller.f90 -o shared $(pkg-config --cflags --libs reducelib) 2> build.log || { echo "FAIL shared build"; cat build.log; exit 1; }
./shared > shared.out
printf 'trimmd=3\nnowstr=T\nfldate=T\n' > want.out
check_file "pkg-config shared link" want.out shared.out
check_eq "shared library used" "yes" "$(ldd ./shared | grep -q "$P" && echo yes)"

gfortran $F caller.f90 -o static $(pkg-config --cflags --libs reducelib-static) 2> build.log \
  || { echo "FAIL static build"; cat build.log; exit 1; }
./static > static.out
check_file "static link" want.out static.out
# Every block binds to the caller's COMMON without a size or alignment clash.
check_eq "static link without warnings" "" "$(grep -i warning build.log)"
check_eq "no shared reducelib in static build" "" "$(ldd ./static | grep reducelib)"

gfortran $F -ffixed-form caller.f -o fixed $(pkg-config --cflags --libs reducelib) 2> build.log || { echo "FAIL fixed-form build"; cat build.log; exit 1; }
check_eq "fixed-form include" "trimmd=2" "$(./fixed)"

mkdir consumer && cp "$SRC/CMakeLists.txt.in" consumer/CMakeLists.txt && cp caller.f90 consumer/
cmake -S consumer -B consumer/build -DCMAKE_PREFIX_PATH="$P" -DCMAKE_EXE_LINKER_FLAGS="$F" > cmake.log 2>&1 && cmake --build consumer/build >> cmake.log 2>&1 \
  || { echo "FAIL cmake package"; tail -20 cmake.log; exit 1; }
(cd consumer && ./build/consumer) > cmake.out
check_file "CMake package" want.out cmake.out
check_eq "CMake package: reducelib::reducelib is the static library" "" "$(ldd consumer/build/consumer | grep reducelib)"
mkdir consumer_shared && sed 's/reducelib::reducelib)/reducelib::reducelib_shared)/' consumer/CMakeLists.txt > consumer_shared/CMakeLists.txt
cp caller.f90 consumer_shared/
cmake -S consumer_shared -B consumer_shared/build -DCMAKE_PREFIX_PATH="$P" -DCMAKE_EXE_LINKER_FLAGS="$F" > cmake.log 2>&1 \
  && cmake --build consumer_shared/build >> cmake.log 2>&1 || { echo "FAIL cmake package, shared"; tail -20 cmake.log; exit 1; }
(cd consumer_shared && ./build/consumer) > cmake.out
check_file "CMake package, shared library" want.out cmake.out
check_eq "CMake package: reducelib::reducelib_shared is the installed shared library" yes \
  "$(ldd consumer_shared/build/consumer | grep -q "$P/lib.*/libreducelib.so" && echo yes)"

# The C++ example of the README, as it stands there, against the installed
# CMake package: it doubles a curve written by the Fortran routines.
mkdir example
awk '/^## C\+\+ API/ {on = 1} on && /^```cpp/ {k = 1; next} on && /^```cmake/ {k = 2; next}
     /^```$/ {k = 0} k == 1 {print > "example/scale.cpp"} k == 2 {print > "example/CMakeLists.txt"}' \
  "$ROOT/README.md"
check_eq "README example found" "yes" "$([ -s example/scale.cpp ] && [ -s example/CMakeLists.txt ] && echo yes)"
cmake -S example -B example/build -DCMAKE_PREFIX_PATH="$P" -DCMAKE_EXE_LINKER_FLAGS="$F" > example.log 2>&1 \
  && cmake --build example/build >> example.log 2>&1 || { echo "FAIL C++ example build"; tail -20 example.log; exit 1; }
mkdir run && cd run
echo "W 1234 1 5 0 0" | "$BUILD/tests/curve/curve_driver" > /dev/null
../example/build/scale g001234.001 > out.txt 2>&1
check_eq "C++ example runs" "g001234.002: 5 points" "$(cat out.txt)"
# Line 41: the first point; I(Q) 100 doubled, its error 0.1 doubled.
check_eq "C++ example doubles the intensities" "  2.000000E+02   2.000000E-01" \
  "$(sed -n 41p g001234.002 | cut -c16-44)"
check_eq "C++ example title" "x2 driver curve" "$(sed -n 1p g001234.002 | cut -c1-15)"
../example/build/scale missing.001 > out.txt 2>&1
check_eq "C++ example reports a refusal" "1|missing.001: no such file; check the name and the folder it is read from" "$?|$(cat out.txt)"
cd ..

# The README's lines: its Fortran program and the C++ example through
# pkg-config, each built as printed in a folder of its own and run. Its
# first line is this build (installed above).
awk '/^## Linking from Fortran/ {on = 1} on && /^```fortran/ {k = 1; next} /^```$/ {if (k) exit; k = 0} k {print}' \
  "$ROOT/README.md" > hello.f90
awk '/^## Linking from Fortran/ {on = 1} on && /^```sh/ {k = 1; next} /^```$/ {if (k) exit; k = 0} k {print}' \
  "$ROOT/README.md" | sed "s#/opt/reducelib#$P#g" | grep -v '^cmake -S' > lines
grep -o 'Through pkg-config: `g++ [^`]*`' "$ROOT/README.md" | sed 's/.*`\(g++ .*\)`/\1/' >> lines
check_eq "README link lines" "3" "$(grep -c '^gfortran \|^g++ ' lines)"
k=0
while IFS= read -r line; do
  case "$line" in export*) eval "$line"; continue ;; esac
  k=$((k + 1)); mkdir line$k; cp hello.f90 example/scale.cpp line$k/
  # A sanitized library needs its runtime in the caller too.
  (cd line$k && eval "${line/ / $F }") > line$k/build.log 2>&1 \
    || { echo "FAIL README line $k: $line"; cat line$k/build.log; fails=$((fails+1)); continue; }
  case "$line" in
    gfortran*) check_eq "README line $k runs" yes "$(line$k/a.out | grep -Eq '^ ?[0-9]{1,2}-[A-Z][a-z]{2}-[0-9]{4} [0-9:]{8}$' && echo yes)"
      want=yes; case "$line" in *reducelib-static*) want="" ;; esac
      check_eq "README line $k: the shared library in use as printed" "$want" "$(ldd line$k/a.out | grep -q "$P" && echo yes)" ;;
    g++*) cp run/g001234.001 line$k/
      check_eq "README line $k runs" "g001234.002: 5 points" "$(cd line$k && ./scale g001234.001)" ;;
  esac
done < lines
finish
