! The same records through gfortran's own formatted I/O: the peer the
! engine is measured against, in the same binary.
subroutine peer_write_reals(name, x, n)
  implicit none
  character(len=*), intent(in) :: name
  integer, intent(in) :: n
  real, intent(in) :: x(n)
  open(41, file=name, status='replace', form='formatted')
  write(41, '(8(1x,1PE10.3))') x
  close(41)
end subroutine

subroutine peer_read_reals(name, x, n, ios)
  implicit none
  character(len=*), intent(in) :: name
  integer, intent(in) :: n
  real, intent(out) :: x(n)
  integer, intent(out) :: ios
  open(41, file=name, status='old', form='formatted')
  read(41, '(8(1x,1PE10.3))', iostat=ios) x
  close(41)
end subroutine

subroutine peer_write_ints(name, iv, n)
  implicit none
  character(len=*), intent(in) :: name
  integer, intent(in) :: n
  integer, intent(in) :: iv(n)
  open(41, file=name, status='replace', form='formatted')
  write(41, '(10i8)') iv
  close(41)
end subroutine

subroutine peer_read_ints(name, iv, n, ios)
  implicit none
  character(len=*), intent(in) :: name
  integer, intent(in) :: n
  integer, intent(out) :: iv(n)
  integer, intent(out) :: ios
  open(41, file=name, status='old', form='formatted')
  read(41, '(10i8)', iostat=ios) iv
  close(41)
end subroutine

! In memory: an internal file of nrec records of reclen characters.
subroutine peer_iwrite_reals(buf, nrec, x, n)
  implicit none
  integer, intent(in) :: nrec, n
  character(len=*), intent(out) :: buf(nrec)
  real, intent(in) :: x(n)
  write(buf, '(8(1x,1PE10.3))') x
end subroutine

subroutine peer_iread_reals(buf, nrec, x, n, ios)
  implicit none
  integer, intent(in) :: nrec, n
  character(len=*), intent(in) :: buf(nrec)
  real, intent(out) :: x(n)
  integer, intent(out) :: ios
  read(buf, '(8(1x,1PE10.3))', iostat=ios) x
end subroutine

subroutine peer_iwrite_ints(buf, nrec, iv, n)
  implicit none
  integer, intent(in) :: nrec, n
  character(len=*), intent(out) :: buf(nrec)
  integer, intent(in) :: iv(n)
  write(buf, '(10i8)') iv
end subroutine

subroutine peer_iread_ints(buf, nrec, iv, n, ios)
  implicit none
  integer, intent(in) :: nrec, n
  character(len=*), intent(in) :: buf(nrec)
  integer, intent(out) :: iv(n)
  integer, intent(out) :: ios
  read(buf, '(10i8)', iostat=ios) iv
end subroutine
