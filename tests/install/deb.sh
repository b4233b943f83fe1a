# The Debian packages as the README makes them (scripts/build-deb.sh, which
# fails on any lintian error or warning), installed onto this machine with
# dpkg, used through the system's folders by a Fortran, a C++ and a Python
# caller, then purged: nothing of them is left. Packages that an earlier
# run left installed are purged first.
. "$ROOT/tests/support/common.sh"
# The installed programs find the packages' NXcanSAS worker themselves.
unset REDUCELIB_WORKER
[ "$(id -u)" = 0 ] || { echo "skipped: installing packages needs root"; exit 77; }
pkgs="python3-reducelib reducelib-tools reducelib-tools-dbgsym libreducelib-dev libreducelib1 libreducelib1-dbgsym"
# dpkg, waited for while another dpkg or apt-get holds its lock.
dpkg_do() {
  for _ in $(seq 60); do
    dpkg "$@" > dpkg.log 2>&1 && return 0
    grep -q 'lock' dpkg.log || break
    sleep 5
  done
  cat dpkg.log; return 1
}
known() { for p in $pkgs; do dpkg-query -W -f='${db:Status-Status} ${Package}\n' "$p" 2>/dev/null; done | grep -v '^not-installed' | cut -d' ' -f2; }
purge() { local k; k=$(known); [ -z "$k" ] || dpkg_do -P $k; }
purge || { echo "FAIL purge of the packages an earlier run left"; exit 1; }
trap purge EXIT

(cd "$ROOT" && bash scripts/build-deb.sh) > build-deb.log 2>&1 || { echo "FAIL bash scripts/build-deb.sh"; tail -30 build-deb.log; exit 1; }
version=$(dpkg-parsechangelog -l "$ROOT/cmake/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
debs=()
for p in $pkgs; do
  f="$ROOT/build-deb/${p}_${version}_${arch}.deb"
  check_eq "made $p" yes "$([ -f "$f" ] && echo yes)"
  debs+=("$f")
done
[ $fails -eq 0 ] || finish

# What each package holds, the shared library's package named after its
# soname, and no run path in any program or library of them.
while read -r p f; do
  check_eq "$p holds $f" yes "$(dpkg-deb -c "$ROOT/build-deb/${p}_${version}_${arch}.deb" | awk '{print $6}' | grep -qxF ".$f" && echo yes)"
done <<EOT
libreducelib1 /usr/lib/$triplet/libreducelib.so.1
libreducelib1 /usr/share/doc/libreducelib1/copyright
libreducelib1 /usr/lib/$triplet/reducelib/reducelib-worker
libreducelib-dev /usr/lib/$triplet/libreducelib.so
libreducelib-dev /usr/lib/$triplet/libreducelib.a
libreducelib-dev /usr/lib/$triplet/pkgconfig/reducelib.pc
libreducelib-dev /usr/lib/$triplet/pkgconfig/reducelib-static.pc
libreducelib-dev /usr/lib/$triplet/cmake/reducelib/reducelibConfig.cmake
libreducelib-dev /usr/include/reducelib.h
libreducelib-dev /usr/include/reducelib/files.hpp
libreducelib-dev /usr/include/reducelib/fortran/reducelib.inc
libreducelib-dev /usr/include/reducelib/fortran/reducelib_plot.inc
libreducelib-dev /usr/include/reducelib/fortran/reducelib.mod
libreducelib-dev /usr/include/reducelib/fortran/reducelib.f90
libreducelib-dev /usr/share/man/man3/reducelib.3.gz
libreducelib-dev /usr/share/doc/libreducelib-dev/reference/index.md.gz
reducelib-tools /usr/bin/swapin
reducelib-tools /usr/bin/sasconv
reducelib-tools /usr/share/man/man1/tickwait_ms.1.gz
python3-reducelib /usr/lib/python3/dist-packages/reducelib/__init__.py
EOT
check_eq "soname and package name" "libreducelib.so.1" "$(\
  mkdir x && dpkg-deb -x "$ROOT/build-deb/libreducelib1_${version}_${arch}.deb" x && objdump -p x/usr/lib/$triplet/libreducelib.so.1 | awk '/SONAME/ {print $2}')"
for f in "${debs[@]}"; do dpkg-deb -x "$f" x; done
runpaths=$(find x -type f | while read -r f; do
  file -b "$f" | grep -q '^ELF' && readelf -d "$f" 2> /dev/null | grep -q 'R\(UN\)\?PATH' && echo "$f"; done)
check_eq "no run path in the packages" "" "$runpaths"

dpkg_do -i "${debs[@]}" || { echo "FAIL dpkg -i"; exit 1; }
for p in $pkgs; do dpkg -L "$p"; done | sort -u > owned
check_eq "installed" "$(echo $pkgs | tr ' ' '\n' | sort)" "$(known | sort)"

# pkg-config: plain /usr folders, and nothing for the system's own.
check_eq "pkg-config --cflags" "-I/usr/include/reducelib/fortran" "$(pkg-config --cflags reducelib | sed 's/ *$//')"
check_eq "pkg-config --libs" "-lreducelib -lcpgplot -lpgplot" "$(pkg-config --libs reducelib | sed 's/ *$//')"
check_eq "pkg-config includedir" "/usr/include" "$(pkg-config --variable=includedir reducelib)"
check_eq "pkg-config libdir" "/usr/lib/$triplet" "$(pkg-config --variable=libdir reducelib)"

# Fortran: the README's program by the README's line for the packages,
# and a caller that declares the blocks through reducelib-static.
awk '/^## Linking from Fortran/ {on = 1} on && /^```fortran/ {k = 1; next} /^```$/ {if (k) exit; k = 0} k {print}' \
  "$ROOT/README.md" > hello.f90
line=$(sed -n '/^## Debian packages/,/^## /p' "$ROOT/README.md" | tr '\n' ' ' | grep -o 'a program links with `gfortran [^`]*`' | sed 's/.*`\(.*\)`/\1/')
check_eq "README line for the packages" "gfortran hello.f90 \$(pkg-config --cflags --libs reducelib)" "$line"
mkdir shared && cp hello.f90 shared/ && (cd shared && eval "$line") 2> build.log || { echo "FAIL $line"; cat build.log; }
date_re='^ ?[0-9]{1,2}-[A-Z][a-z]{2}-[0-9]{4} [0-9:]{8}$'
check_eq "Fortran caller runs" yes "$(shared/a.out | grep -Eq "$date_re" && echo yes)"
check_eq "Fortran caller: the package's shared library" "$(realpath /usr/lib/$triplet/libreducelib.so.1)" \
  "$(realpath "$(ldd shared/a.out | awk '$1 == "libreducelib.so.1" {print $3}')")"
check_eq "Fortran caller: no run path" "" "$(readelf -d shared/a.out | grep 'R\(UN\)\?PATH')"
cp "$ROOT/tests/install/caller.f90" .
gfortran caller.f90 -o static $(pkg-config --cflags --libs reducelib-static) 2> build.log || { echo "FAIL static"; cat build.log; }
printf 'trimmd=3\nnowstr=T\nfldate=T\n' > want.out
./static > static.out
check_file "Fortran caller, static library" want.out static.out
echo "W 1234 1 5 0 0" | "$BUILD/tests/curve/curve_driver" > /dev/null

# C++: the README's example through the installed CMake package (no prefix
# named) and through pkg-config.
awk '/^## C\+\+ API/ {on = 1} on && /^```cpp/ {k = 1; next} on && /^```cmake/ {k = 2; next}
     /^```$/ {k = 0} k == 1 {print > "scale.cpp"} k == 2 {print > "CMakeLists.txt"}' "$ROOT/README.md"
mkdir example && mv scale.cpp CMakeLists.txt example/
cmake -S example -B example/build > cmake.log 2>&1 && cmake --build example/build >> cmake.log 2>&1 \
  || { echo "FAIL CMake package"; tail -20 cmake.log; }
g++ -std=c++20 example/scale.cpp -o scale $(pkg-config --cflags --libs reducelib) 2> build.log || { echo "FAIL g++"; cat build.log; }
for prog in example/build/scale ./scale; do
  mkdir run && cp g001234.001 run/
  check_eq "C++ caller $prog" "g001234.002: 5 points" "$(cd run && ../$prog g001234.001)"
  rm -rf run
done

# Fortran through the CMake package: the include files from its folder.
mkdir fcons && cp "$ROOT/tests/install/CMakeLists.txt.in" fcons/CMakeLists.txt && cp caller.f90 fcons/
cmake -S fcons -B fcons/build > cmake.log 2>&1 && cmake --build fcons/build >> cmake.log 2>&1 \
  || { echo "FAIL CMake package, Fortran"; tail -20 cmake.log; }
(cd fcons && ./build/consumer) > cmake.out
check_file "Fortran caller through the CMake package" want.out cmake.out

# Python: the package's module, from Debian's interpreter as it is.
check_eq "Python caller" "/usr/lib/python3/dist-packages/reducelib/__init__.py 5" \
  "$(/usr/bin/python3 -c 'import reducelib; print(reducelib.__file__, len(reducelib.read_curve("g001234.001").q))' 2>&1)"
check_eq "a tool of the packages runs" "yes" \
  "$(echo g001234.001 | /usr/bin/filedate | grep -Eq 'filename : +[0-9]{1,2}-[A-Z][a-z]{2}-[0-9]{4} ' && echo yes)"

# The routines' pages, as man finds them once the packages are installed.
for r in qcurv detmap; do
  check_eq "man $r from the packages" yes "$(MANWIDTH=80 man "$r" 2>/dev/null | grep -q '^SYNOPSIS' && echo yes)"
done

# NXcanSAS out and back through the packages' tools and worker.
mkdir nx && cp g001234.001 nx/
(cd nx && /usr/bin/sasconv --to nxcansas g001234.001 && /usr/bin/sasconv --to curve --run 4321 g001234.001.h5) > nx.log 2>&1
check_eq "sasconv of the packages, NXcanSAS and back" "0 yes" "$? $([ -f nx/g004321.001 ] && echo yes)"
check_eq "the curve back holds the points" "$(sed -n '41,45p' g001234.001 | cut -c1-44)" "$(sed -n '41,45p' nx/g004321.001 | cut -c1-44)"

# Purged, nothing is left: no file of theirs, none of their own folders.
trap - EXIT
purge || { echo "FAIL dpkg -P"; exit 1; }
check_eq "purged" "" "$(known)"
left=$(while read -r f; do [ -e "$f" ] && ! [ -d "$f" ] && echo "$f"; done < owned)
check_eq "no file left" "" "$left"
for d in /usr/include/reducelib /usr/lib/$triplet/cmake/reducelib /usr/lib/python3/dist-packages/reducelib \
    /usr/share/doc/libreducelib1 /usr/share/doc/libreducelib-dev /usr/share/doc/reducelib-tools /usr/share/doc/python3-reducelib; do
  check_eq "no folder $d" no "$([ -e "$d" ] && echo yes || echo no)"
done
finish
