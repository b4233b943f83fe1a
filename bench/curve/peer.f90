! The same curve records by the compiler's own formatted WRITE and READ:
! the peer the library is measured against.
subroutine peer_write(name, irun, irunx, npts, par, names, xq, sq, esq, pdr, pdi) bind(c)
  use, intrinsic :: iso_c_binding
  implicit none
  character(kind=c_char), intent(in) :: name(11), names(30, 40)
  integer(c_int), intent(in) :: irun, irunx, npts, pdi(8)
  real(c_float), intent(in) :: par(40), xq(npts), sq(npts), esq(npts), pdr(10)
  character(len=11) fn
  character(len=30) nm(32)
  character(len=50) title
  logical ex
  integer i, k
  do i = 1, 11
    fn(i:i) = name(i)
  end do
  do k = 1, 32
    do i = 1, 30
      nm(k)(i:i) = names(i, k)
    end do
  end do
  title = 'benchmark curve'
  inquire(file=fn, exist=ex)
  open(40, file=fn, status='new', form='formatted')
  write(40, "(A50,I5,' lines+(Q, I(Q), errI(Q))' )") title, 40
  write(40, "(A4,' SANS',1X,A3,'  ')") 'OKR ', 'SA2'
  write(40, '(8I10)') irun, irunx, npts, 1, 38, 34
  write(40, '(8I10)') 1, 0, 32, 0, 3, 1
  write(40, '(A4,2X,A20,4X,A30)') 'PEER', ' 5-Mar-2009 14:03:22', ' '
  write(40, "(8(F10.4,' ! ',A/),2(F10.0,' ! ',A/),(F10.4,' ! ',A))") (par(k), nm(k), k = 1, 32)
  write(40, '(8(I9,1X))') pdi
  write(40, '(5(E14.6,1X))') pdr
  do i = 1, npts
    write(40, '(3(1PE14.6,1X))') xq(i), sq(i), esq(i)
  end do
  close(40)
end subroutine

subroutine peer_read(name, npts, par, xq, sq, esq, pdr, pdi, ierr) bind(c)
  use, intrinsic :: iso_c_binding
  implicit none
  character(kind=c_char), intent(in) :: name(11)
  integer(c_int), intent(out) :: npts, pdi(8), ierr
  real(c_float), intent(out) :: par(40), xq(*), sq(*), esq(*), pdr(10)
  character(len=11) fn
  character(len=80) title
  character(len=4) key, tag
  character(len=3) inst
  character(len=20) date
  character(len=30) mask, nm
  integer r3(6), r4(6), i, k
  do i = 1, 11
    fn(i:i) = name(i)
  end do
  ierr = -1
  open(40, file=fn, status='old', form='formatted', iostat=i)
  if (i /= 0) return
  read(40, '(A)', err=9, end=9) title
  read(40, '(A4,6x,A3)', err=9, end=9) key, inst
  read(40, '(8I10)', err=9, end=9) r3
  read(40, '(8I10)', err=9, end=9) r4
  read(40, '(A4,2X,A20,4X,A30)', err=9, end=9) tag, date, mask
  do k = 1, r4(3)
    read(40, '(F10.4,3X,A30)', err=9, end=9) par(k), nm
  end do
  if (r3(6) > 2) then
    read(40, '(8(I9,1X))', err=9, end=9) pdi
    read(40, '(5(E14.6,1X))', err=9, end=9) pdr
  end if
  do i = 1, r3(3)
    read(40, '(3(1PE14.6,1X))', err=9, end=9) xq(i), sq(i), esq(i)
  end do
  npts = r3(3)
  ierr = 0
9 close(40)
end subroutine
