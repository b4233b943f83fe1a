! A reduction program reading files whose end may be cut: a curve (qcurv),
! a map (detmap) and a raw run (numrd), each named by its run and
! extension on a line of input ("c 1234 6", "m 8 2", "r 77"). After each
! call it prints ierr and the last values read, in the layout's own edit.
program cut_caller
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  include 'reducelib_raw.inc'
  integer, parameter :: mc = 262100
  real :: par(128), q(200), s(200), e(200), data(4096), derr(4096)
  real :: rp1(512), rp2(512), rp3(512)
  integer :: ierr, n, run, ext, isize(6), ios, ntext, nrp1, nrp2, nrp3, nipar, nlast, ncount
  integer :: ipar(512), counts(mc)
  character(len=80) :: title, line
  character(len=1) :: kind, text(512)
  character(len=4) :: inst
  character(len=10) :: id10
  character(len=20) :: id20
  qclim(2) = 200
  maxarr = (/ 512, 128, 20, 4096 /)
  do
    read(5, '(a)', iostat=ios) line
    if (ios /= 0) exit
    ext = 0
    read(line, *, iostat=ios) kind, run, ext
    select case (kind)
    case ('c')
      call qcurv(ierr, 'R', run, ext, title, par, n, q, s, e, 'CUT ')
      if (ierr == 0) then
        write(6, '(a,i0,1x,3(1PE14.6,1X))') 'ierr=', ierr, q(n), s(n), e(n)
      else
        write(6, '(a,i0)') 'ierr=', ierr
      end if
    case ('m')
      call detmap(ierr, 'R', run, ext, isize, title, par, data, derr, 'CUT ')
      n = isize(4) * isize(5)
      if (ierr == 0) then
        write(6, '(a,i0,1x,8(1x,1PE10.3))') 'ierr=', ierr, derr(n - 4:n)
      else
        write(6, '(a,i0)') 'ierr=', ierr
      end if
    case ('r')
      call numrd(ierr, run, inst, id10, id20, ntext, text, nrp1, rp1, nrp2, rp2, &
                 nrp3, rp3, nipar, ipar, nlast, ncount, counts)
      if (ierr == 0) then
        write(6, '(a,i0,1x,10i8)') 'ierr=', ierr, counts(ncount - 4:ncount)
      else
        write(6, '(a,i0)') 'ierr=', ierr
      end if
    end select
  end do
end program
