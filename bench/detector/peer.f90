! The same 2-D file written and read by the runtime's own formatted I/O,
! with the formats of the file: the peer of the benchmark.
subroutine peer_write(fname, nx, ny, np, title, par, names, data, derr, stamp)
  implicit none
  character(len=*), intent(in) :: fname, title, stamp
  integer, intent(in) :: nx, ny, np
  real, intent(in) :: par(np), data(nx * ny), derr(nx * ny)
  character(len=30), intent(in) :: names(np)
  integer :: i, nl
  character(len=50) :: t50
  character(len=30) :: mask
  t50 = title
  mask = ' '
  nl = np + 5
  open(70, file=fname, status='new', form='formatted', access='sequential')
  write(70, "(A,I5,' lines+ I(x,y)//errI(x,y)')") t50, nl
  write(70, "('OKR  SANS ',a3,'   ')") 'SA2'
  write(70, '(8I10)') 4321, 1, nx, ny, nl - 2, 0
  write(70, '(8I10)') 2, 0, np, 0, 0, 1
  write(70, '(A4,2X,A20,4X,A30)') 'BNCH', stamp, mask
  do i = 1, np
    if (i == 9 .or. i == 10) then
      write(70, "(F10.0,' ! ',A30)") par(i), names(i)
    else
      write(70, "(F10.4,' ! ',A30)") par(i), names(i)
    end if
  end do
  write(70, '(8(1x,1PE10.3))') (data(i), i = 1, nx * ny)
  write(70, '(8(1x,1PE10.3))') (derr(i), i = 1, nx * ny)
  close(70)
end subroutine

subroutine peer_read(fname, ierr, nxy, title, par, names, data, derr)
  implicit none
  character(len=*), intent(in) :: fname
  integer, intent(out) :: ierr, nxy
  character(len=50), intent(out) :: title
  real, intent(out) :: par(*), data(*), derr(*)
  character(len=30), intent(out) :: names(*)
  character(len=4) :: key, prog
  character(len=3) :: inst
  character(len=20) :: stamp
  character(len=30) :: mask
  character(len=80) :: line
  integer :: k3(6), k4(6), i
  ierr = -1
  open(70, file=fname, status='old', form='formatted', access='sequential', action='read')
  read(70, '(A)', err=9, end=9) title
  read(70, '(A4,6X,A3)', err=9, end=9) key, inst
  read(70, '(8I10)', err=9, end=9) k3
  read(70, '(8I10)', err=9, end=9) k4
  read(70, '(A4,2X,A20,4X,A30)', err=9, end=9) prog, stamp, mask
  do i = 1, k4(2)
    read(70, '(A80)', err=9, end=9) line
  end do
  do i = 1, k4(3)
    read(70, '(F10.4,3x,A30)', err=9, end=9) par(i), names(i)
  end do
  nxy = k3(3) * k3(4)
  read(70, '(8(1x,E10.3))', err=9, end=9) (data(i), i = 1, nxy)
  if (k4(6) > 0) read(70, '(8(1x,E10.3))', err=9, end=9) (derr(i), i = 1, nxy)
  ierr = 0
9 close(70)
end subroutine
