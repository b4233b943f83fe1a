! detmap on extension 0 with the library's own loader: raw run 4242 from
! QEV_DATA_PATH becomes a 128 x 128 map with Poisson errors and the 32
! parameters of repar. With an argument: one read, its status and sizes.
program rawmap_caller
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  integer, parameter :: ncap = 102400
  integer :: ierr, isize(6), i, nfail, nargs
  character(len=50) :: title
  character(len=8) :: arg
  real :: par(128), data(ncap), derr(ncap), want(40), c
  common /tally/ nfail
  nfail = 0
  nargs = command_argument_count()
  isize = -9
  title = 'untouched'
  if (nargs > 0) then
    call get_command_argument(1, arg)
    if (arg == 'small') maxarr(4) = 16000
    call detmap(ierr, 'R', 4242, 0, isize, title, par, data, derr, 'RAWM')
    write(*, '(a,i0,a,6(1x,i0),2a)') 'ierr=', ierr, ' isize=', isize, ' title=', trim(title)
    stop
  end if
  want = 0.0
  want(1:24) = (/ 150.0, 510.0, 520.0, 1.0, 260.0, 530.0, 580.0, 1.0, 0.0, 50.0, &
                  180.0, 0.0, 540.0, 10.0, 10.0, 730.0, 740.0, 550.0, 560.0, 650.0, &
                  310.0, 0.0, 0.0, 3.0 /)
  call detmap(ierr, 'R', 4242, 0, isize, title, par, data, derr, 'RAWM')
  call check_i('ierr', ierr, 0)
  if (any(isize /= (/ 0, 32, 0, 128, 128, 1 /))) then
    write(*, '(a,6i7)') 'FAIL isize ', isize
    call tally_fail()
  end if
  call check_s('title', title, '21-Dec-2026 09:30:00Sample: lysozyme in D2O, 4 m')
  call check_s('instrument', rginam, 'SA2 ')
  call check_s('identification in rsx', rsx, 'user12345 detector test run')
  call check_s('raw text in rsxt', rsxt(81:111), 'the rest of the text of the run')
  do i = 1, 40
    call check_r('parameter from repar', par(i), want(i))
  end do
  call check_r('detmapp 128', detmapp(128), 1280.0)
  do i = 1, 16384
    c = real(mod(i * 37, 1000))
    call check_r('count', data(i), c)
    call check_r('Poisson error', derr(i), sqrt(c))
  end do
  call check_r('cells past the map cleared', data(16385), 0.0)
  if (nfail == 0) then
    write(*, '(a)') '0 failed'
  else
    write(*, '(i0,a)') nfail, ' failed'
    stop 1
  end if
end program
