! Drives one detmap call from the command line, for the message tests:
!   map_tool write RUN EXT [NT NP NE]   a small 3 x 2 map with errors
!   map_tool read RUN EXT [M1 M2 M3 M4] maxarr words (0, 0, 5, 1000)
!   map_tool opt OPTION EXT             any option letter and extension
!   map_tool fix                        caller-spoiled units, bad extension
program map_tool
  use, intrinsic :: iso_c_binding, only: c_int, c_funptr, c_intptr_t, c_null_funptr
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  character(len=16) :: cmd, arg
  integer :: ierr, irun, irunx, isize(6), i, m(4), nargs
  character(len=50) :: title
  real :: par(128), data(1000), derr(1000)
  interface
    type(c_funptr) function c_signal(sig, handler) bind(c, name='signal')
      import :: c_int, c_funptr
      integer(c_int), value :: sig
      type(c_funptr), value :: handler
    end function
  end interface
  type(c_funptr) :: old

  ! A file-size limit then shows as a failed write, not as a signal.
  old = c_signal(25_c_int, transfer(1_c_intptr_t, c_null_funptr))

  nargs = command_argument_count()
  call get_command_argument(1, cmd)
  m = (/ 0, 0, 5, 1000 /)
  maxarr(4) = 1000
  ierr = 99
  isize = -9
  select case (cmd)
  case ('write')
    irun = iarg(2)
    irunx = iarg(3)
    isize = (/ 1, 3, 2, 3, 2, 1 /)
    if (nargs >= 6) isize(1:3) = (/ iarg(4), iarg(5), iarg(6) /)
    title = 'Small map'
    qctext(1) = 'one line'
    qcpar(1:2) = (/ 0.5, 0.25 /)
    rginam = 'D11'
    do i = 1, 128
      par(i) = i
    end do
    do i = 1, 6
      data(i) = 10 * i
      derr(i) = i
    end do
    write(*, '(a)') 'writing'
    call detmap(ierr, 'W', irun, irunx, isize, title, par, data, derr, 'TOOL')
    write(*, '(a,i0,a,i0)') 'ierr=', ierr, ' irunx=', irunx
  case ('read')
    irun = iarg(2)
    irunx = iarg(3)
    do i = 1, 4
      if (nargs >= 3 + i) m(i) = iarg(3 + i)
    end do
    maxarr = m
    call detmap(ierr, 'R', irun, irunx, isize, title, par, data, derr, 'TOOL')
    write(*, '(a,i0,a,6(1x,i0))') 'ierr=', ierr, ' isize=', isize
    if (ierr == 0) write(*, '(a,3f10.4)') 'par=', par(1:3)
  case ('opt')
    call get_command_argument(2, arg)
    irunx = iarg(3)
    call detmap(ierr, arg, 1, irunx, isize, title, par, data, derr, 'TOOL')
    write(*, '(a,i0)') 'returned ierr=', ierr
  case ('fix')
    ttyout = -1
    rsunit = 0
    versn(2) = 0.0
    irunx = 1000
    call detmap(ierr, 'W', 1, irunx, isize, title, par, data, derr, 'FIXD')
    write(*, '(a,i0,a,i0,a,i0,3a,f4.1)') 'ierr=', ierr, ' ttyout=', ttyout, ' rsunit=', rsunit, &
        ' prnam=', prnam, ' version=', versn(2)
    irunx = -1
    call detmap(ierr, 'R', 1, irunx, isize, title, par, data, derr, 'FIXD')
    write(*, '(a,i0)') 'ierr=', ierr
  end select

contains

  integer function iarg(k)
    integer, intent(in) :: k
    character(len=16) :: s
    call get_command_argument(k, s)
    read(s, *) iarg
  end function

end program
