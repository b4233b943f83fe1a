! Reads a curve with qcurv, as a reduction program does, with the point
! limit raised, and prints what it got with nine significant digits (a
! single-precision value exactly):
!   readback RUN EXT     (SAS_MODE selects g or r files)
! Output: "N npts", "T title", "D k value" for the 32 descriptors, then
! "P q i e" per point; "ERROR" when the read failed.
program readback
  implicit none
  include 'reducelib_curve.inc'
  integer, parameter :: maxp = 100000
  real par(40)
  real, save :: xq(maxp), sq(maxp), esq(maxp)
  character(len=80) title
  character(len=16) arg
  integer ierr, irun, irunx, npts, k

  call get_command_argument(1, arg)
  read(arg, *) irun
  call get_command_argument(2, arg)
  read(arg, *) irunx
  qclim(2) = maxp
  npts = 0
  call qcurv(ierr, 'R', irun, irunx, title, par, npts, xq, sq, esq, 'TEST')
  if (ierr /= 0) then
    write(6, '(a)') 'ERROR'
    stop
  end if
  write(6, '(a,i8)') 'N ', npts
  write(6, '(a,a)') 'T ', trim(title(1:50))
  do k = 1, 32
    write(6, '(a,i3,1x,es16.9)') 'D ', k, par(k)
  end do
  do k = 1, npts
    write(6, '(a,3(1x,es16.9))') 'P', xq(k), sq(k), esq(k)
  end do
end program
