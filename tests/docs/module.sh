# use reducelib: the compiler refuses a call with a missing or mistyped
# argument, where the include file alone still builds it as before; the
# module and the include file serve one program together; the include
# files build cleanly under the standards the manual names.
. "$ROOT/tests/support/common.sh"
P="$SCRATCH/prefix"
cmake --install "$BUILD" --prefix "$P" > install.log || { echo "FAIL install"; cat install.log; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$(ls "$P"/lib*/pkgconfig/reducelib.pc)")
F=${RL_CALLER_FLAGS:-}
check_eq "module installed" "yes" "$([ -f "$P/include/reducelib.mod" ] && [ -f "$P/include/reducelib.f90" ] && echo yes)"

# A program with one faulty call; USE is either the module or nothing.
faulty() {  # faulty USE-LINE CALL-LINE
  cat <<EOT
program faulty
  $1
  implicit none
  include 'reducelib.inc'
  integer :: ierr, irunx, npts, i, j, k
  real :: par(40), xq(180), sq(180), esq(180), x
  character(len=80) :: title
  irunx = 1
  if (ttyin < 0) then
    $2
  end if
  print '(a)', 'built'
end program
EOT
}
# name | call | what gfortran says with the module
while IFS='|' read -r name call msg; do
  faulty "use reducelib" "$call" > with.f90
  faulty "" "$call" > without.f90
  if gfortran -c $F with.f90 $(pkg-config --cflags reducelib) -o with.o 2> with.log; then
    echo "FAIL $name: accepted with the module"; fails=$((fails+1))
  else
    check_eq "$name refused" "yes" "$(grep -q "$msg" with.log && echo yes)"
  fi
  if gfortran $F without.f90 -o without $(pkg-config --cflags --libs reducelib) 2> without.log; then
    check_eq "$name builds with the include file only" "built" "$(./without)"
  else
    echo "FAIL $name: include-only build"; cat without.log; fails=$((fails+1))
  fi
done <<'EOT'
qcurv without prog|call qcurv(ierr, 'R', 1234, irunx, title, par, npts, xq, sq, esq)|Missing actual argument
askint with a real|call askint(i, j, k, x)|Type mismatch
trimmd with a number for the text|call trimmd(42, i)|Type mismatch
srsplt with an extra argument|call srsplt(xq, sq, xq, xq, sq, sq, npts, i, 1, 0, 'x', 'y', 't', 1)|More actual than formal
repar with a scalar result|call repar(x, par)|Rank mismatch
EOT

# The module and the include file together: routines checked, blocks shared.
cat > both.f90 <<'EOT'
program both
  use reducelib
  implicit none
  include 'reducelib.inc'
  integer :: n
  call trimmd('abc  ', n)
  print '(a,i0,a,i0,a,i0)', 'trimmd=', n, ' ttyin=', ttyin, ' qcurvy=', qcunit(1)
end program
EOT
gfortran -Wall -Werror $F both.f90 -o both $(pkg-config --cflags --libs reducelib) 2> both.log \
  || { echo "FAIL module and include together"; cat both.log; fails=$((fails+1)); }
check_eq "module and include together" "trimmd=3 ttyin=5 qcurvy=32" "$(./both)"

# The include files: no warning under -std=legacy nor -std=f2008, in free
# and fixed form; under -std=f2018 only the obsolescence of COMMON.
printf "program p\n  implicit none\n  include 'reducelib.inc'\n  print *, ttyin\nend program\n" > free.f90
printf "      program p\n      implicit none\n      include 'reducelib.inc'\n      print *, ttyin\n      end\n" > fixed.f
for std in legacy f2008; do
  for src in free.f90 fixed.f; do
    gfortran -std=$std -Wall -Wextra -c $src -I"$P/include" -o /dev/null 2> std.log
    check_eq "$src under -std=$std" "" "$(cat std.log)"
  done
done
gfortran -std=f2018 -Wall -c free.f90 -I"$P/include" -o /dev/null 2> std.log
check_eq "-std=f2018: only COMMON obsolescent" "" "$(grep -i warning std.log | grep -v 'obsolescent feature: COMMON block')"
check_eq "-std=f2018: COMMON flagged" "yes" "$(grep -q 'COMMON block' std.log && echo yes)"
finish
