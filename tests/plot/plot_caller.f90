! A reduction program's use of the plot unit, against the recording PGPLOT
! layer: blocks through the include file, texts with hidden lengths, its
! own erase, the pick prompt on unit 6 among the program's own lines.
program plot_caller
  implicit none
  include 'reducelib_plot.inc'
  real :: x(3), y(3), e(3), xr(2), yr(2)
  integer :: itype, n
  character(len=28) :: lab
  integer :: nerase
  common /callr/ nerase

  write(6, '(a,2i4,f5.1,i4)') ' at load: ', winit, inwin2, curflg, npick

  ! Frame only, axis type out of range written back.
  xr = (/ 0.0, 10.0 /); yr = (/ 1.0, 5.0 /)
  itype = 7; n = 2
  call srsplt(xr, yr, xr, xr, yr, yr, n, itype, 0, 0, 'Q (1/A)', 'I(Q)', 'run 123')
  call recdump('frame')
  write(6, '(a,i3,2f8.4,i3)') ' itype, pxinv, pyinv, erase:', itype, pxinv, pyinv, nerase

  ! Points into the frame with picking on: the cursor script gives two
  ! picks and RETURN.
  x = (/ 1.0, 2.0, 3.0 /); y = (/ 2.0, 3.0, 4.0 /); e = 0.5
  curflg = 1.0
  write(6, '(a)') ' before the picks'
  call rsplt(x, y, e, 3, -5, 1, 'x', 'y', 't')
  write(6, '(a)') ' after the picks'
  call recdump('picks')
  write(6, '(a,i3,4f8.3)') ' npick:', npick, xpick(1), ypick(1), xpick(2), ypick(2)
  ! The labels as this program's own WRITE makes them.
  write(lab, "(' X,Y',2G12.4)") xpick(1), ypick(1)
  write(6, '(3a)') "label '", lab, "'"
  write(lab, "(' X,Y',2G12.4)") xpick(2), ypick(2)
  write(6, '(3a)') "label '", lab, "'"

  curflg = 0.0
  call marcur(1)
  call recdump('marcur')
  call iniwin
  write(6, '(a,i3)') ' winit:', winit
end program

! The program's own view-surface clear: the library must call this one.
subroutine erase
  implicit none
  integer :: nerase
  common /callr/ nerase
  nerase = nerase + 1
end subroutine
