# cpack -G DEB: the package is built from a build for /usr, lintian finds
# no error in it, and a Fortran program is built and run against the
# package unpacked into a throwaway root, through its pkg-config file.
. "$ROOT/tests/support/common.sh"
for t in cpack lintian dpkg-deb; do
  command -v $t > /dev/null || { echo "skipped: $t is not installed"; exit 77; }
done
version=$(sed -n 's/^project(reducelib VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
B="$SCRATCH/build"
{ cmake -S "$ROOT" -B "$B" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release \
    -DRL_TESTS=OFF -DRL_BENCH=OFF -DRL_SANITIZE=OFF -DRL_FUZZ=OFF &&
  cmake --build "$B" -j6 && (cd "$B" && cpack -G DEB); } > package.log 2>&1 \
  || { echo "FAIL package build"; tail -30 package.log; exit 1; }
deb="$B/reducelib_${version}-1_amd64.deb"
check_eq "package name" "yes" "$([ -f "$deb" ] && echo yes)"
[ -f "$deb" ] || finish

lintian "$deb" > lintian.log 2>&1
echo "lintian said:"; sed 's/^/  /' lintian.log
check_eq "lintian errors" "" "$(grep '^E:' lintian.log)"

dpkg-deb -c "$deb" | awk '{print $6}' > contents
for f in ./usr/lib/x86_64-linux-gnu/libreducelib.so.$version ./usr/lib/x86_64-linux-gnu/libreducelib.a \
         ./usr/include/reducelib.h ./usr/include/reducelib.inc ./usr/include/reducelib.mod \
         ./usr/include/reducelib.f90 ./usr/lib/x86_64-linux-gnu/pkgconfig/reducelib.pc \
         ./usr/lib/x86_64-linux-gnu/cmake/reducelib/reducelibConfig.cmake ./usr/bin/swapin \
         ./usr/bin/resview ./usr/share/man/man1/swapin.1.gz ./usr/share/man/man3/reducelib.3.gz \
         ./usr/share/doc/reducelib/copyright ./usr/share/doc/reducelib/changelog.Debian.gz; do
  check_eq "holds $f" "yes" "$(grep -qxF "$f" contents && echo yes)"
done
check_eq "everything under /usr" "" "$(grep -v '^\./usr/\|^\./$' contents)"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libgfortran5 libcpgplot0 libstdc++6 gfortran giza-dev; do
  check_eq "depends on $d" "yes" "$(echo "$depends" | grep -q "$d" && echo yes)"
done
check_eq "ldconfig trigger" "activate-noawait ldconfig" "$(dpkg-deb -I "$deb" triggers)"

root="$SCRATCH/root"
dpkg-deb -x "$deb" "$root"
# The routines' pages, as man finds them in the package's tree.
for r in qcurv detmap; do
  check_eq "man $r from the package" yes "$(MANWIDTH=80 man -M "$root/usr/share/man" "$r" 2>/dev/null |
    grep -q '^SYNOPSIS' && echo yes)"
done
export PKG_CONFIG_PATH="$root/usr/lib/x86_64-linux-gnu/pkgconfig"
check_eq "pkg-config finds the unpacked root" "-I$root/usr/lib/x86_64-linux-gnu/pkgconfig/../../../include" \
  "$(pkg-config --cflags reducelib | sed "s/ *$//")"
cat > prog.f90 <<'EOT'
program prog
  use reducelib
  implicit none
  include 'reducelib.inc'
  character(len=20) :: now
  integer :: n, ierr, npts, irunx
  real :: par(40), xq(180), sq(180), esq(180)
  character(len=50) :: title
  call nowstr(now)
  call trimmd(now, n)
  par = 0.0
  xq(1:3) = [0.01, 0.02, 0.03]; sq(1:3) = [5.0, 4.0, 3.0]; esq(1:3) = 0.5
  npts = 3; irunx = 1; title = 'from the package'
  call qcurv(ierr, 'W', 4321, irunx, title, par, npts, xq, sq, esq, 'PKG ')
  npts = 0
  call qcurv(ierr, 'R', 4321, irunx, title, par, npts, xq, sq, esq, 'PKG ')
  print '(a,i0,a,i0,a,i0,a,f4.1)', 'trimmd=', n, ' ierr=', ierr, ' npts=', npts, ' sq3=', sq(3)
end program
EOT
gfortran prog.f90 -o prog $(pkg-config --cflags --libs reducelib) 2> build.log \
  || { echo "FAIL build against the package"; cat build.log; exit 1; }
check_eq "program runs against the package" "trimmd=20 ierr=0 npts=3 sq3= 3.0" "$(./prog)"
check_eq "shared library of the package used" "yes" "$(ldd ./prog | grep -q "$root/usr/lib" && echo yes)"
check_eq "curve file written" "yes" "$([ -f g004321.001 ] && echo yes)"

# The Python module, when the package holds it, imports from the unpacked
# root and reads the curve just written.
pydir=$(dirname "$(find "$root/usr/lib" -path '*dist-packages/reducelib/__init__.py' | head -1)" 2>/dev/null)
if [ -n "$pydir" ] && [ "$pydir" != . ]; then
  check_eq "python3 and numpy in Depends" "yes" "$(echo "$depends" | grep -q 'python3-numpy' && echo yes)"
  check_eq "Python module of the package" "3" \
    "$(PYTHONPATH=$(dirname "$pydir") /usr/bin/python3 -c 'import reducelib; print(len(reducelib.read_curve("g004321.001").q))' 2>&1)"
fi
finish
