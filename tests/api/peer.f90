! Writes a curve (qcurv "W") or a map (detmap "W") in the current
! directory from fixed values; api_same writes the same values through the
! typed API and compares the files.
!   api_peer curve    g004321.002 (r004321.002 with SAS_MODE set)
!   api_peer map      t004321.003
program peer
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  character(len=8) :: what
  character(len=80) :: title
  character(len=50) :: mtitle
  integer :: ierr, irunx, npts, isize(6), i
  real :: par(128), xq(6), sq(6), esq(6), data(12), derr(12)

  call get_command_argument(1, what)
  logsw = 1.0
  rginam = 'QX9'
  qctext(1) = 'peer line one'
  qctext(2) = '  peer line two'
  do i = 1, 6
    qcpar(i) = 0.5 * i
  end do
  select case (what)
  case ('curve')
    do i = 1, 40
      par(i) = 0.5 * i
    end do
    par(9) = 2000.0
    par(10) = -3.0
    do i = 1, 6
      xq(i) = 0.01 * i
      sq(i) = 50.0 / i
      esq(i) = 0.1 * i
    end do
    qcxcnt = (/ 2, 6 /)
    ! The set-up of the first call blanks mrname: the mask comes this way.
    mskstt = 'NEW MASK'
    mskfil = 'peer.msk'
    title = 'peer curve'
    irunx = 2
    npts = 6
    call qcurv(ierr, 'W', 4321, irunx, title, par, npts, xq, sq, esq, 'PEER')
  case ('map')
    maxarr(4) = 100
    do i = 1, 12
      par(i) = 1.5 * i
      data(i) = 10.0 * i - 3.0
      derr(i) = 0.25 * i
    end do
    par(9) = 777.0
    par(10) = 12345.0
    mskstt = 'NEW MASK'
    mskfil = 'peer.msk'
    mtitle = 'peer map'
    isize = (/ 2, 12, 6, 4, 3, 1 /)
    irunx = 3
    call detmap(ierr, 'W', 4321, irunx, isize, mtitle, par, data, derr, 'PEER')
  end select
  write(*, '(a,i0,a,i0)') 'ierr=', ierr, ' irunx=', irunx
end program
