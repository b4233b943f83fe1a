! One read of the map t000001.001 (N x N cells with errors) by detmap, as a
! reduction program makes it; with "floor", the same arrays filled without
! a read, for the program's memory without one.
!   rss_caller read|floor N
program rss_caller
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  character(len=16) :: mode, arg
  character(len=50) :: title
  integer :: n, ierr, isize(6), run, ext
  real :: par(128)
  real, allocatable :: data(:), derr(:)
  call get_command_argument(1, mode)
  call get_command_argument(2, arg)
  read(arg, *) n
  allocate(data(n * n), derr(n * n))
  data = 1.0
  derr = 1.0
  maxarr(3) = 20
  maxarr(4) = n * n
  if (mode == 'read') then
    run = 1
    ext = 1
    call detmap(ierr, 'R', run, ext, isize, title, par, data, derr, 'RSS ')
    if (ierr /= 0 .or. isize(4) /= n) stop 1
  end if
end program
