# The installed tree used as a Windows user uses it: a Fortran caller built
# with the MinGW gfortran through the installed pkg-config file (the static
# library), run under Wine.
. "$ROOT/tests/support/common.sh"
P="$SCRATCH/prefix"
cmake --install "$BUILD" --prefix "$P" > install.log || { echo "FAIL install"; cat install.log; exit 1; }
for f in bin/libreducelib.dll lib/libreducelib.a lib/libreducelib.dll.a include/reducelib.inc \
    include/reducelib.h lib/pkgconfig/reducelib.pc lib/cmake/reducelib/reducelibConfig.cmake bin/swapin.exe; do
  check_eq "installed $f" yes "$([ -f "$P/$f" ] && echo yes || echo no)"
done
export PKG_CONFIG_PATH="$P/lib/pkgconfig" PKG_CONFIG_LIBDIR="$P/lib/pkgconfig"
cp "$ROOT/tests/install/caller.f90" .
"$RL_WIN_FC" caller.f90 -o caller.exe $(pkg-config --cflags --static --libs reducelib) 2> build.log \
  || { echo "FAIL build through pkg-config"; cat build.log; exit 1; }
ln -s "$ROOT/tests/windows/wine-run.sh" caller
printf 'trimmd=3\nnowstr=T\nfldate=T\n' > want.out
./caller > got.out
check_file "caller of the installed static library" want.out got.out
finish
