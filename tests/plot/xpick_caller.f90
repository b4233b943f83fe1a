! Cursor picking for real on giza's X11 device: a program opens /XW with
! PGPLOT's own calls and plots with picking on; the picks come from the
! pointer and keys driven by the test.
program xpick_caller
  implicit none
  include 'reducelib_plot.inc'
  real :: x(2), y(2), z(2)
  integer :: itype
  integer :: pgopen
  if (pgopen('/XW') <= 0) stop 1
  call pgask(.false.)
  x = (/ 0.0, 10.0 /); y = (/ 100.0, 200.0 /); z = 0.0
  itype = 1
  curflg = 1.0
  call srsplt(x, y, z, z, z, z, 2, itype, 3, 0, 'x', 'y', 'picks')
  write(6, '(a,i4)') ' npick', npick
  write(6, '(a,2f10.3)') ' pick', xpick(1), ypick(1)
  write(6, '(a,2f10.3)') ' pick', xpick(2), ypick(2)
  call pgclos
end program
