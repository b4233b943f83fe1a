! The plotting unit's page start goes through the caller's erase.
subroutine plot_part(n)
  implicit none
  integer :: n, itype
  real :: x(3), y(3)
  x = (/ 1.0, 2.0, 3.0 /)
  y = (/ 1.0, 4.0, 9.0 /)
  itype = 1
  call srsplt(x, y, x, x, y, y, 3, itype, 0, 0, 'x', 'y', 'erase')
  n = 1
end subroutine
