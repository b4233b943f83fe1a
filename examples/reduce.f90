! The demo reduction: a raw run becomes a 2-D map, the map is averaged in
! rings around the beam centre into I(Q), and the curve is saved, listed
! and plotted, the way the suite's reduction programs do it.
program reduce
  implicit none
  include 'reducelib.inc'
  integer, parameter :: maxcell = 102400, maxq = 180
  real :: data(maxcell), derr(maxcell), par(128)
  real :: xq(maxq), sq(maxq), esq(maxq), sum(maxq), var(maxq)
  real :: lq(maxq), ls(maxq), llo(maxq), lhi(maxq)
  integer :: npix(maxq), isize(6)
  character(len=50) :: title
  character(len=80) :: rtitle
  character(len=256) :: display
  character(len=15) :: plotname
  integer :: ierr, irun, irunx, iext2, nring, ibs, i3, i4, nx, ny, ix, iy, k, npts, n, itype
  real :: x0, y0, a3, a4, a5, a6, px, py, sd, wl, dx, dy, r, rmin, rmax, step
  real, parameter :: pi = 3.14159265

  write(6, '(a)') ' Demo reduction: raw run -> 2-D map -> I(Q) curve'
  write(6, '(a)') ' '

  ! The questions, through the library's dialogue.
  tprompt = 'TITL'
  nwant = 0
  call kbline
  if (kbstat /= 0) call quit('no title given')
  title = tline(1:50)

  tprompt = 'RUN '
  nwant = 1
  call kbline
  if (kbstat /= 0) call quit('no run number given')
  irun = nint(tval(1))

  write(6, '(a)', advance='no') ' Rings and beam-stop radius (pixels) [60 5] : '
  nring = 60
  ibs = 5
  i3 = 0
  i4 = 0
  call askint(nring, ibs, i3, i4)
  if (ttystat /= 0) call quit('no ring count given')
  if (nring < 1 .or. nring > maxq) nring = 60

  write(6, '(a)', advance='no') ' Beam centre x0 y0 in cm [0 0: from the run] : '
  x0 = 0.0
  y0 = 0.0
  a3 = 0.0; a4 = 0.0; a5 = 0.0; a6 = 0.0
  call askflt(x0, y0, a3, a4, a5, a6)
  if (ttystat /= 0) call quit('no beam centre given')

  ! Raw run (extension 0) -> map with Poisson errors and 32 descriptors.
  irunx = 0
  call detmap(ierr, 'R', irun, irunx, isize, rtitle, par, data, derr, 'DEMO')
  if (ierr /= 0) call quit('raw run not read')
  nx = isize(4)
  ny = isize(5)
  write(6, '(a,i6,a,i4,a,i4)') ' raw run', irun, ' read: map', nx, ' x', ny

  ! Save the map, then read it back as the reduction goes on from files.
  iext2 = 1
  call detmap(ierr, 'W', irun, iext2, isize, title, par, data, derr, 'DEMO')
  if (ierr /= 0) call quit('2-D file not written')
  write(6, '(a,i6.6,a,i3.3)') ' 2-D map saved: t', irun, '.', iext2
  call detmap(ierr, 'R', irun, iext2, isize, title, par, data, derr, 'DEMO')
  if (ierr /= 0) call quit('2-D file not read back')

  ! Geometry from the descriptors.
  if (x0 <= 0.0) x0 = par(2)
  if (y0 <= 0.0) y0 = par(3)
  sd = par(5)
  wl = par(6)
  px = par(18)
  py = par(19)
  if (sd <= 0.0 .or. wl <= 0.0 .or. px <= 0.0 .or. py <= 0.0) call quit('instrument parameters missing')
  par(2) = x0
  par(3) = y0

  ! Rings from the beam stop to the nearest detector edge.
  rmin = ibs * px
  rmax = min(x0 * 10.0, nx * px - x0 * 10.0, y0 * 10.0, ny * py - y0 * 10.0)
  step = (rmax - rmin) / nring
  par(4) = step / 10.0
  sum = 0.0
  var = 0.0
  npix = 0
  do iy = 1, ny
    do ix = 1, nx
      dx = (ix - 0.5) * px - x0 * 10.0
      dy = (iy - 0.5) * py - y0 * 10.0
      r = sqrt(dx * dx + dy * dy)
      if (r < rmin .or. r >= rmax) cycle
      k = int((r - rmin) / step) + 1
      if (k > nring) cycle
      n = ix + (iy - 1) * nx
      sum(k) = sum(k) + data(n)
      var(k) = var(k) + derr(n)**2
      npix(k) = npix(k) + 1
    end do
  end do
  npts = 0
  do k = 1, nring
    if (npix(k) == 0) cycle
    npts = npts + 1
    r = rmin + (k - 0.5) * step
    xq(npts) = 4.0 * pi * sin(0.5 * atan(r / (sd * 1000.0))) / wl
    sq(npts) = sum(k) / npix(k)
    esq(npts) = sqrt(var(k)) / npix(k)
  end do

  ! Save the curve under the first free extension and read it back.
  irunx = 1
  call qcurv(ierr, 'W', irun, irunx, title, par, npts, xq, sq, esq, 'DEMO')
  if (ierr /= 0) call quit('curve not written')
  write(6, '(a,i6.6,a,i3.3,a,i4,a)') ' curve saved: g', irun, '.', irunx, ' (', npts, ' points)'
  call qcurv(ierr, 'R', irun, irunx, rtitle, par, npts, xq, sq, esq, 'DEMO')
  if (ierr /= 0) call quit('curve not read back')

  ! Listing.
  call lstwr('demo', 20)
  write(20, '(a,i6.6,a,i3.3,a,a)') ' I(Q) of run ', irun, ', extension ', irunx, ': ', trim(title)
  write(20, '(a)') '        Q (1/A)        I(Q)       error'
  do k = 1, npts
    write(20, '(3(1pe14.5))') xq(k), sq(k), esq(k)
  end do
  call lstcl
  write(6, '(a)') ' listing written: ' // lwname

  ! Plot, log-log with error bars, into a PNG file (and on the screen).
  do k = 1, npts
    lq(k) = log10(xq(k))
    ls(k) = log10(max(sq(k), 1.0e-6))
    llo(k) = log10(max(sq(k) - esq(k), 1.0e-6))
    lhi(k) = log10(sq(k) + esq(k))
  end do
  ! Named after the curve, so that a second run keeps the first plot.
  write(plotname, '(a,i6.6,a,i3.3,a)') 'g', irun, '.', irunx, '.png'
  call plot(plotname // '/PNG')
  write(6, '(a)') ' plot written: ' // plotname
  call get_environment_variable('DISPLAY', display)
  if (display /= ' ') then
    call plot('/XWINDOW')
    tprompt = 'DONE'
    nwant = 0
    call kbline
  end if
  write(6, '(a)') ' reduction finished'

contains

  subroutine plot(device)
    character(len=*), intent(in) :: device
    integer :: pgopen, id
    real :: fx(2), fy(2), pad
    id = pgopen(device)
    if (id <= 0) then
      write(6, '(a)') ' cannot open plot device ' // device
      return
    end if
    itype = 4
    ! Frame first, over the points and their error bars with a margin of a
    ! twentieth of each span, so that nothing is cut at the edges.
    pad = 0.05 * (maxval(lq(1:npts)) - minval(lq(1:npts)))
    fx = [minval(lq(1:npts)) - pad, maxval(lq(1:npts)) + pad]
    pad = 0.05 * (maxval(lhi(1:npts)) - minval(llo(1:npts)))
    fy = [minval(llo(1:npts)) - pad, maxval(lhi(1:npts)) + pad]
    call srsplt(fx, fy, fx, fx, fy, fy, 2, itype, 0, 0, &
                'Q (1/Angstrom)', 'I(Q) (counts per pixel)', title)
    call srsplt(lq, ls, lq, lq, llo, lhi, npts, itype, -17, 1, ' ', ' ', ' ')
    call pgclos
  end subroutine

  subroutine quit(why)
    character(len=*), intent(in) :: why
    write(6, '(a)') ' demo stopped: ' // why
    stop 1
  end subroutine

end program
