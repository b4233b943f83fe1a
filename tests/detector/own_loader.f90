! The raw path of detmap with a loader of the program's own.
program own_loader
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  integer, parameter :: ncap = 102400
  integer :: ierr, isize(6), k, c, nx, ny, ncell
  integer :: nset, istat, lens(4), ncalls, same
  common /tstraw/ nset, istat, lens, ncalls, same
  character(len=50) :: title
  real :: par(128), data(ncap), derr(ncap), want(40)
  integer :: table(4, 7)
  integer :: nfail
  common /tally/ nfail
  nfail = 0
  ! cells loaded, nx, ny, error flag
  table = reshape((/ 16384, 128, 128, 1,   102400, 320, 320, 1,   1024, 64, 16, 1, &
                     0, 0, 0, 0,   4096, 64, 64, 1,   65536, 64, 64, 1,   1000, 64, 64, 1 /), &
                  (/ 4, 7 /))
  want = 0.0
  want(1:24) = (/ 150.0, 510.0, 520.0, 1.0, 260.0, 530.0, 580.0, 1.0, 0.0, 50.0, &
                  180.0, 0.0, 540.0, 10.0, 10.0, 730.0, 740.0, 550.0, 560.0, 650.0, &
                  310.0, 0.0, 0.0, 3.0 /)
  istat = 0
  same = 1
  ncalls = 0
  maxarr(3) = 20
  do c = 1, 7
    nset = table(1, c)
    par = -1.0
    qcxcnt = 5
    detmapd(1) = 'my own name'
    call detmap(ierr, 'R', 42, 0, isize, title, par, data, derr, 'RAWT')
    call check_i('raw ierr', ierr, 0)
    nx = table(2, c)
    ny = table(3, c)
    if (any(isize /= (/ 0, 32, 0, nx, ny, table(4, c) /))) then
      write(*, '(a,i0,a,6i7)') 'FAIL raw isize for n=', nset, ': ', isize
      call tally_fail()
    end if
    ncell = nx * ny
    do k = 1, ncell
      if (k <= nset) then
        call check_r('raw count as real', data(k), real(k - 3))
      else
        call check_r('raw cells past n', data(k), 0.0)
      end if
      if (k >= 3) call check_r('Poisson error', derr(k), sqrt(data(k)))
    end do
    if (ncell > 0) call check_l('negative count gives NaN', derr(1) /= derr(1))
    if (nset > ncell) call check_i('cells past the map keep their integer', &
                                   transfer(data(ncell + 1), 0), ncell - 2)
    do k = 1, 40
      call check_r('repar entry', par(k), want(k))
    end do
    call check_i('qcurvx 1', qcxcnt(1), 0)
    call check_i('qcurvx 2', qcxcnt(2), 0)
    call check_s('detmapd untouched', detmapd(1), 'my own name')
  end do
  call check_i('sasas lengths inst', lens(1), 4)
  call check_i('sasas lengths rsx 1', lens(2), 10)
  call check_i('sasas lengths rsx 2', lens(3), 20)
  call check_i('sasas lengths rsxt', lens(4), 1)
  call check_s('instrument from the loader', rginam, 'SA2')
  call check_s('rsx from the loader', rsx, 'USERNAME01second id text')
  call check_s('title, identification left out', title, &
               '21-Dec-2026 10:00:00sample text of thirty chars..x')
  same = 0
  call detmap(ierr, 'R', 42, 0, isize, title, par, data, derr, 'RAWT')
  call check_s('title, text from its start', title, &
               '21-Dec-2026 10:00:00USERNAME01sample text of thirt')

  ! A failing loader: its status comes back, the cleared state stays.
  isize = 77
  title = 'unchanged'
  qcpar = 9.0
  detmapp = 9.0
  data = 9.0
  derr = 9.0
  rsxt = repeat('r', 512)
  istat = 3
  call detmap(ierr, 'R', 42, 0, isize, title, par, data, derr, 'RAWT')
  call check_i('loader status', ierr, 3)
  call check_l('isize untouched', all(isize == 77))
  call check_s('title untouched', title, 'unchanged')
  call check_l('data and errors cleared', all(data == 0.0) .and. all(derr == 0.0))
  call check_l('detmapp cleared', all(detmapp == 0.0))
  call check_l('qcurvp cleared to maxarr 3', all(qcpar == 0.0))
  call check_s('rsxt 1-50 blanked', rsxt(1:50), ' ')
  call check_s('rsxt past 50 kept', rsxt(51:512), repeat('r', 462))
  call check_i('loader called once per read', ncalls, 9)

  if (nfail == 0) then
    write(*, '(a)') '0 failed'
  else
    write(*, '(i0,a)') nfail, ' failed'
    stop 1
  end if
end program
