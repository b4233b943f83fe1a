! A reduction program's map through detmap, for the converter's tests:
!   formats_mapio write RUN      a 12 x 7 map with errors, 40 parameters (the
!                                geometry among them), 3 extra lines, 4 extra
!                                parameters, an instrument and a new mask
!   formats_mapio read RUN EXT   reads a map and prints all it holds
program mapio
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  character(len=16) :: cmd
  integer :: ierr, irun, irunx, isize(6), i, x, y, n
  character(len=50) :: title
  real :: par(128), data(40000), derr(40000)

  call get_command_argument(1, cmd)
  irun = iarg(2)
  maxarr(3) = 20
  maxarr(4) = 40000
  select case (cmd)
  case ('write')
    isize = (/ 3, 40, 4, 12, 7, 1 /)
    title = 'map for the standard formats'
    qctext(1) = 'first extra line'
    qctext(2) = 'second extra line, 0.125'
    qctext(3) = 'third'
    qcpar(1:4) = (/ 0.5, -2.25, 1.0e-3, 7.0 /)
    rginam = 'D22'
    mskstt = 'NEW MASK'
    mskfil = 'beamstop.msk'
    do i = 1, 40
      par(i) = 0.25 * i
    end do
    ! Beam centre (cm), distance (m), wavelength (A), pixel sizes (mm).
    par(2) = 3.1
    par(3) = 1.7
    par(5) = 2.5
    par(6) = 6.0
    par(18) = 5.0
    par(19) = 7.5
    do y = 0, 6
      do x = 0, 11
        data(1 + x + 12 * y) = x + 100.0 * y + 0.5
        derr(1 + x + 12 * y) = 0.01 * (x + 1) + y
      end do
    end do
    irunx = 1
    call detmap(ierr, 'W', irun, irunx, isize, title, par, data, derr, 'MAPW')
    write(*, '(a,i0,a,i0)') 'ierr=', ierr, ' irunx=', irunx
  case ('read')
    irunx = iarg(3)
    call detmap(ierr, 'R', irun, irunx, isize, title, par, data, derr, 'MAPR')
    write(*, '(a,i0,a,6(1x,i0))') 'ierr=', ierr, ' isize=', isize
    if (ierr /= 0) stop
    write(*, '(2a)') 'title=', trim(title)
    write(*, '(2a)') 'instrument=', rginam(1:3)
    write(*, '(2a)') 'mask=', trim(maname)
    do i = 1, isize(2)
      write(*, '(a,i0,1x,f12.4,1x,a)') 'par', i, par(i), trim(detmapd(i))
    end do
    do i = 1, isize(1)
      write(*, '(a,i0,1x,a)') 'text', i, trim(qctext(i))
    end do
    do i = 1, isize(3)
      write(*, '(a,i0,1x,es16.8)') 'extra', i, qcpar(i)
    end do
    n = isize(4) * isize(5)
    do i = 1, n
      write(*, '(a,i0,2(1x,es11.3))') 'cell', i, data(i), derr(i)
    end do
  end select

contains

  integer function iarg(k)
    integer, intent(in) :: k
    character(len=16) :: s
    call get_command_argument(k, s)
    read(s, *) iarg
  end function

end program
