! The Fortran runtime's own formatted WRITE and READ on the cases, as the
! reference the engine must match byte for byte.
! Usage: exact_ref W < write_cases.txt, exact_ref R < read_cases.txt
! Read kinds: 1 integer, 2 real, 3 text (formatted); 4, 5, 6 the same
! list-directed (the format line is then only a label).
program exact_ref
  implicit none
  character(len=8) :: mode
  ! the read case in hand, shared by reads and one
  character(len=64) :: rfmt
  character(len=200) :: rline
  integer :: kind, n, tl, l, ios
  call get_command_argument(1, mode)
  if (mode(1:1) == 'W') then
    call writes()
  else
    call reads()
  end if
contains

  subroutine writes()
    character(len=1) :: kind
    character(len=64) :: fmt
    character(len=200) :: txt
    integer :: n, i, ib, l, ios
    real :: x
    do
      read(5, '(A)', iostat=ios) kind
      if (ios /= 0) exit
      read(5, '(A)') fmt
      read(5, *) n
      do i = 1, n
        if (kind == 'A') then
          read(5, *) l
          read(5, '(A)') txt
          write(6, '(A,1X,I0)') trim(fmt), l
          write(6, fmt) txt(1:l)
        else
          read(5, *) ib
          write(6, '(A,1X,Z8.8)') trim(fmt), ib
          if (kind == 'R') then
            x = transfer(ib, x)
            write(6, fmt) x
          else
            write(6, fmt) ib
          end if
        end if
      end do
    end do
  end subroutine

  subroutine reads()
    do
      read(5, *, iostat=ios) kind, n, tl
      if (ios /= 0) exit
      read(5, '(A)') rfmt
      read(5, *) l
      read(5, '(A)') rline
      call one(.true.)
      open(10, file='exact_rec.tmp', status='replace', form='formatted')
      write(10, '(A)') rline(1:l)
      close(10)
      open(10, file='exact_rec.tmp', status='old', form='formatted')
      call one(.false.)
      close(10, status='delete')
    end do
  end subroutine

    subroutine one(internal)
      logical, intent(in) :: internal
      integer :: iv(8), st, i
      real :: rv(8)
      character(len=:), allocatable :: tv(:)
      allocate(character(len=max(tl,1)) :: tv(n))
      iv = int(z'7F7F7F7F')
      rv = transfer(int(z'7F7F7F7F'), 1.0)
      tv(:) = repeat('#', len(tv))
      if (kind >= 4) then
        if (internal) then
          select case (kind)
          case (4)
            read(rline(1:l), *, iostat=ios) iv(1:n)
          case (5)
            read(rline(1:l), *, iostat=ios) rv(1:n)
          case default
            read(rline(1:l), *, iostat=ios) tv
          end select
        else
          select case (kind)
          case (4)
            read(10, *, iostat=ios) iv(1:n)
          case (5)
            read(10, *, iostat=ios) rv(1:n)
          case default
            read(10, *, iostat=ios) tv
          end select
        end if
      else if (internal) then
        select case (kind)
        case (1)
          read(rline(1:l), rfmt, iostat=ios) iv(1:n)
        case (2)
          read(rline(1:l), rfmt, iostat=ios) rv(1:n)
        case default
          read(rline(1:l), rfmt, iostat=ios) tv
        end select
      else
        select case (kind)
        case (1)
          read(10, rfmt, iostat=ios) iv(1:n)
        case (2)
          read(10, rfmt, iostat=ios) rv(1:n)
        case default
          read(10, rfmt, iostat=ios) tv
        end select
      end if
      st = 0
      if (ios > 0) st = 1
      if (ios < 0) st = -1
      write(6, '(A,1X,3A,1X,A,1X,I0)', advance='no') trim(rfmt), '[', rline(1:l), ']', &
        merge('I', 'E', internal), st
      if (st == 0) then
        do i = 1, n
          select case (kind)
          case (1, 4)
            write(6, '(1X,Z8.8)', advance='no') iv(i)
          case (2, 5)
            write(6, '(1X,Z8.8)', advance='no') transfer(rv(i), 0)
          case default
            write(6, '(1X,3A)', advance='no') '[', tv(i), ']'
          end select
        end do
      end if
      write(6, '(A)') ''
    end subroutine
end program
