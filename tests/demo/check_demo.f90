! Reads back what the demo reduction left: the curve and the 2-D map, and
! checks that I(Q) falls with Q as the generated pattern does.
program check_demo
  implicit none
  include 'reducelib.inc'
  real :: par(128), xq(180), sq(180), esq(180), data(102400), derr(102400)
  real :: lo, hi
  integer :: ierr, irunx, npts, isize(6), i, nfail
  character(len=80) :: title
  character(len=50) :: t50
  nfail = 0
  irunx = 1
  call qcurv(ierr, 'R', 1234, irunx, title, par, npts, xq, sq, esq, 'CHEK')
  call expect('curve reads back', ierr == 0 .and. npts >= 40)
  call expect('Q rises point by point', all(xq(2:npts) > xq(1:npts-1)))
  call expect('errors positive', all(esq(1:npts) > 0.0))
  lo = sum(sq(1:10)) / 10.0
  hi = sum(sq(npts-9:npts)) / 10.0
  call expect('I(Q) falls with Q', lo > 10.0 * hi)
  call expect('descriptors carried', abs(par(5) - 5.0) < 1e-4 .and. abs(par(6) - 6.0) < 1e-4)
  irunx = 1
  call detmap(ierr, 'R', 1234, irunx, isize, t50, par, data, derr, 'CHEK')
  call expect('2-D map reads back 128 x 128', ierr == 0 .and. isize(4) == 128 .and. isize(5) == 128)
  call expect('map has Poisson errors', isize(6) > 0 .and. maxval(derr(1:16384)) > 0.0)
  do i = 1, 16384
    if (data(i) > 0.0 .and. abs(derr(i) - sqrt(data(i))) > 2e-3 * sqrt(data(i))) then
      call expect('error is sqrt of counts', .false.)
      exit
    end if
  end do
  if (nfail /= 0) stop 1
  write(6, '(a)') ' demo results check out'
contains
  subroutine expect(what, ok)
    character(len=*), intent(in) :: what
    logical, intent(in) :: ok
    if (.not. ok) then
      write(6, '(a,a)') ' FAIL ', what
      nfail = nfail + 1
    end if
  end subroutine
end program
