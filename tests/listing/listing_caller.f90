! A reduction program's use of listings: open one, write to it with its own
! WRITEs, close it. Argument 1 is the scenario, argument 2 the prefix text.
program listing_caller
  implicit none
  include 'reducelib_listing.inc'
  character(len=16) :: mode
  character(len=8) :: pfx
  integer :: i
  call get_command_argument(1, mode)
  call get_command_argument(2, pfx)
  if (len_trim(pfx) == 0) pfx = 'abcd'

  select case (mode)
  case ('one')
    call lstwr(pfx, 10)
    call report('open ')
    call body(10)
    open(11, file='ref.lis', status='replace')
    call body(11)
    close(11)
    if (lwnum > 0) then
      open(12, file='ref.seq', status='replace')
      write(12, '(1X,I5)') lwnum
      close(12)
    end if
    call lstcl
    call report('shut ')
  case ('plain')
    call lstwr(pfx, 10)
    call report('open ')
    call body(10)
    call lstcl
    call report('shut ')
  case ('empty')
    call lstwr(pfx, 10)
    call lstcl
  case ('rename')
    call lstwr(pfx, 10)
    write(10, '(A)') 'listing'
    call get_command_argument(3, lwname)
    call lstcl
  case ('twice')
    call lstwr(pfx, 10)
    call report('open ')
    call lstwr('zzzz', 14)
    call report('again')
    write(10, '(A)') 'first and only listing'
    call lstcl
    call lstcl
    call report('shut ')
  case ('gone')
    call lstwr(pfx, 10)
    write(10, '(A)') 'to be removed'
    call execute_command_line('rm -f ' // lwname)
    call lstcl
    call report('shut ')
  case ('none')
    call lstcl
    write(6, '(A,1X,I4)') 'none ', lwnum
  case ('many')
    do i = 1, 3
      call lstwr(pfx, 10)
      write(10, '(A,I2)') 'listing', i
      call lstcl
    end do
    call report('last ')
  end select
  write(6, '(A)') 'program goes on'
contains
  subroutine report(what)
    character(len=*), intent(in) :: what
    write(6, '(A,1X,I4,1X,A,I3)') what, lwnum, lwname, lwunit
  end subroutine
  subroutine body(u)
    integer, intent(in) :: u
    write(u, '(A)') ' Run   Q(1/A)      I'
    write(u, '(1X,I5,F8.3,1PE12.4)') 42, 0.0125, 1234.5
    write(u, '(3I4)') 1, 2, 3, 4
  end subroutine
end program
