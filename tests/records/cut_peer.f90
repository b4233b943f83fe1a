! The runtime's own READ of the same files, record by record in each
! layout: what a program reading them with plain formatted READs gets.
!   cut_peer c FILE | m FILE     (iostat and the last values, as cut_caller)
program cut_peer
  implicit none
  character(len=256) :: kind, name
  character(len=50) :: title
  integer :: h, i, ios, k(8), n, run, ext
  real, allocatable :: a(:), b(:), c(:)
  call get_command_argument(1, kind)
  call get_command_argument(2, name)
  open(10, file=name, status='old', action='read')
  read(10, '(A50,I5)') title, h
  read(10, '(A)')
  read(10, '(8I10)') run, ext, k(1:2)
  if (kind == 'c') then
    n = k(1)
    do i = 4, h
      read(10, '(A)')
    end do
    allocate(a(n), b(n), c(n))
    do i = 1, n
      read(10, '(3(1PE14.6,1X))', iostat=ios) a(i), b(i), c(i)
      if (ios /= 0) exit
    end do
    if (ios == 0) then
      write(6, '(a,i0,1x,3(1PE14.6,1X))') 'ios=', ios, a(n), b(n), c(n)
    else
      write(6, '(a,i0)') 'ios=', ios
    end if
  else
    n = k(1) * k(2)
    read(10, '(8I10)') k(3:8)
    do i = 5, h
      read(10, '(A)')
    end do
    allocate(a(n), b(n))
    read(10, '(8(1x,E10.3))', iostat=ios) a
    if (ios == 0) read(10, '(8(1x,E10.3))', iostat=ios) b
    if (ios == 0) then
      write(6, '(a,i0,1x,8(1x,1PE10.3))') 'ios=', ios, b(n - 4:n)
    else
      write(6, '(a,i0)') 'ios=', ios
    end if
  end if
end program
