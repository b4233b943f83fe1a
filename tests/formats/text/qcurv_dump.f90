! Reads a curve file through qcurv, as a reduction program does, and prints
! its points: "title", then one line "Q I dI" per point (ES15.7).
! Arguments: run and extension; SAS_MODE selects the mode as usual.
program qcurv_dump
  implicit none
  include 'reducelib.inc'
  integer, parameter :: mx = 200000
  real par(40), xq(mx), sq(mx), esq(mx)
  character(len=80) title
  character(len=16) arg
  integer ierr, irun, irunx, npts, i
  call get_command_argument(1, arg)
  read(arg, *) irun
  call get_command_argument(2, arg)
  read(arg, *) irunx
  qclim(2) = mx
  call qcurv(ierr, 'R', irun, irunx, title, par, npts, xq, sq, esq, 'TEST')
  if (ierr /= 0) stop 1
  write(6, '(a,a)') 'title ', trim(title(1:50))
  do i = 1, npts
    write(6, '(3es15.7)') xq(i), sq(i), esq(i)
  end do
end program
