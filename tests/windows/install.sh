# The Windows build as a user makes it: the commands of docs/platforms.md
# ("Build the library for Windows") as printed, run from the sources, with
# the build folder, the install prefix and the libraries' folder put in the
# scratch folder. Then every link line printed there, each program run
# under Wine with no DLL path: the DLLs the section names beside the
# program, or none for a -static link.
. "$ROOT/tests/support/common.sh"
P="$SCRATCH/reducelib-windows"
awk '/^## Build the library for Windows/ {on = 1; next} /^## / {on = 0}
     on && /^```sh/ {k = 1; n++; next} /^```$/ {k = 0} on && k {print n "\t" $0}' \
  "$ROOT/docs/platforms.md" | sed -e "s#/opt/reducelib-windows#$P#g" -e "s#-B build-windows#-B $SCRATCH/build-windows#" \
  -e "s#build-windows -j#$SCRATCH/build-windows -j#" -e "s#--install build-windows#--install $SCRATCH/build-windows#" \
  -e "s#/opt/mingw64#$SCRATCH/mingw64#" -e "s#/path/to/reducelib#$ROOT#" > "$SCRATCH/blocks"
block() { awk -F"\t" -v n="$1" '$1 == n {print $2}' "$SCRATCH/blocks"; }
check_eq "four command blocks in the section" "4" "$(cut -f1 "$SCRATCH/blocks" | sort -u | wc -l)"

# The build and install.
(cd "$ROOT" && block 1 | bash -e) > build.log 2>&1 || { echo "FAIL build as printed"; tail -30 build.log; exit 1; }
check_eq "configure says what it builds" "-- reducelib $(sed -n 's/^project(reducelib VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt") builds: library (static, shared), Fortran module and include files, tools" \
  "$(grep -- '-- reducelib .* builds:' build.log)"
check_eq "configure leaves the tests out, saying why" "1" "$(grep -c -- '-- tests: left out: the Windows set needs RL_HOST_BUILD' build.log)"
for f in bin/libreducelib.dll bin/swapin.exe bin/tickwait_ms.exe lib/libreducelib.a lib/libreducelib.dll.a \
    include/reducelib.inc include/reducelib.h include/reducelib.mod include/reducelib/files.hpp \
    lib/pkgconfig/reducelib.pc lib/pkgconfig/reducelib-static.pc lib/cmake/reducelib/reducelibConfig.cmake \
    share/man/man1/swapin.1.gz; do
  check_eq "installed $f" yes "$([ -f "$P/$f" ] && echo yes || echo no)"
done
# The runtime DLLs the section names are those installed beside the tools.
named=$(sed -n '/^## Build the library for Windows/,/^## /p' "$ROOT/docs/platforms.md" | sed -n '/compilers. runtime DLLs, which/,/lists what a program loads/p' \
  | grep -o 'lib[a-z0-9_+-]*\.dll' | sort -u)
check_eq "runtime DLLs named = installed" "$(ls "$P/bin" | grep '\.dll$' | grep -v libreducelib | sort)" "$named"
# The tree moves.
mv "$P" "$SCRATCH/moved" && P="$SCRATCH/moved"
sed -i "s#$SCRATCH/reducelib-windows#$P#g" "$SCRATCH/blocks"

# The callers: the README's Fortran program and its C++ example.
awk '/^## Linking from Fortran/ {on = 1} on && /^```fortran/ {k = 1; next} /^```$/ {if (k) exit; k = 0} k {print}' \
  "$ROOT/README.md" > hello.f90
awk '/^## C\+\+ API/ {on = 1} on && /^```cpp/ {k = 1; next} on && /^```cmake/ {k = 2; next}
     /^```$/ {k = 0} k == 1 {print > "scale.cpp"} k == 2 {print > "CMakeLists.scale"}' "$ROOT/README.md"
(cd "$SCRATCH" && echo "W 1234 1 5 0 0" | "$BIN/curve_driver" > /dev/null)
check_eq "curve for the C++ example" yes "$([ -f "$SCRATCH/g001234.001" ] && echo yes)"
want_hello='^ ?[0-9]{1,2}-[A-Z][a-z]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$'

# run DIR PROGRAM ARG...: the program under Wine from DIR, no DLL path.
run() { (cd "$1" && ln -sf "$ROOT/tests/windows/wine-run.sh" "$2" && RL_WIN_DLL_DIRS= "./$2" "${@:3}"); }
# check_dlls NAME EXE FORM: a static program names only system DLLs;
# otherwise every DLL it names beyond the system's is one the section names.
check_dlls() {
  local dlls; dlls=$(x86_64-w64-mingw32-objdump -p "$2" | sed -n 's/.*DLL Name: //p' | grep -iv '^\(kernel32\|msvcrt\|user32\|advapi32\|shell32\|ws2_32\)\.dll$' | sort)
  if [ "$3" = static ]; then check_eq "$1: no DLL but the system's" "" "$dlls"
  else check_eq "$1: the named DLLs suffice" "" "$(comm -23 <(echo "$dlls") <(echo "$named"))"; fi
}
export PKG_CONFIG_LIBDIR="$P/lib/pkgconfig"
k=0
while IFS= read -r line; do
  case "$line" in export*) eval "$line"; continue ;; esac
  k=$((k + 1)); d="$SCRATCH/link$k"; mkdir "$d"; cp hello.f90 scale.cpp "$d"
  (cd "$d" && eval "$line") > "$d/build.log" 2>&1 || { echo "FAIL link line $k: $line"; cat "$d/build.log"; fails=$((fails+1)); continue; }
  form=shared; case "$line" in *-static*) form=static ;; esac
  [ $form = shared ] && cp "$P"/bin/lib{gfortran-5,stdc++-6,gcc_s_seh-1,quadmath-0,winpthread-1}.dll "$d"
  case "$line" in
    *hello.exe*) check_dlls "line $k" "$d/hello.exe" $form
      check_eq "line $k: hello runs" yes "$(run "$d" hello | grep -Eq "$want_hello" && echo yes)" ;;
    *scale.exe*) check_dlls "line $k" "$d/scale.exe" $form
      cp "$SCRATCH/g001234.001" "$d"
      check_eq "line $k: scale runs" "g001234.002: 5 points" "$(run "$d" scale g001234.001)" ;;
  esac
done < <(block 2)
check_eq "four link lines run" 4 "$k"
# Without the DLLs beside it the program of the first line does not start.
mkdir nodll && cp "$SCRATCH/link1/hello.exe" nodll/
run nodll hello > /dev/null 2>&1
check_eq "line 1 needs the DLLs named" yes "$([ $? -ne 0 ] && echo yes)"

# The CMake package, as printed, for a Fortran caller and the C++ example,
# without and with -static.
mkdir fcons && cp "$ROOT/tests/install/CMakeLists.txt.in" fcons/CMakeLists.txt && cp "$ROOT/tests/install/caller.f90" fcons/
mkdir ccons && cp CMakeLists.scale ccons/CMakeLists.txt && cp scale.cpp ccons/ && cp "$SCRATCH/g001234.001" ccons/
printf 'trimmd=3\nnowstr=T\nfldate=T\n' > want.out
for flags in "" "-DCMAKE_EXE_LINKER_FLAGS=-static"; do
  form=shared; [ -n "$flags" ] && form=static
  for c in fcons ccons; do
    (cd $c && rm -rf build && eval "$(block 3) $flags" && cmake --build build) > $c/cmake.log 2>&1 \
      || { echo "FAIL CMake package $c $form"; tail -20 $c/cmake.log; fails=$((fails+1)); continue; }
    exe=$(ls $c/build/*.exe)
    check_dlls "CMake $c $form" "$exe" $form
    cp "$exe" $c/ && [ $form = shared ] && cp "$P"/bin/lib{gfortran-5,stdc++-6,gcc_s_seh-1,quadmath-0,winpthread-1}.dll $c/
    name=$(basename "$exe" .exe)
    if [ $c = fcons ]; then run $c $name > got.out; check_file "CMake package, Fortran, $form" want.out got.out
    else rm -f ccons/g001234.002; check_eq "CMake package, C++, $form" "g001234.002: 5 points" "$(run ccons $name g001234.001)"; fi
  done
done

# The configure with a folder of MinGW-w64 libraries that holds none of
# them: it builds what it can and says what it left out.
(cd "$ROOT" && mkdir -p "$SCRATCH/mingw64" && eval "$(block 4)") > prefix.log 2>&1 \
  || { echo "FAIL configure with RL_MINGW_PREFIX"; tail -20 prefix.log; exit 1; }
check_eq "RL_MINGW_PREFIX: the formats left out, and why" "1" \
  "$(grep -c -- '-- standard formats (lib/formats) and sasconv: left out: written for POSIX systems only' prefix.log)"
finish
