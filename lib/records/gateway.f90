! The library's only door to the Fortran unit table. Every record that the
! library reads from or writes to a numbered unit passes through here, so a
! caller's own READ and WRITE on the same units see one stream, in order.
! Routines use the library's own linkage: by reference, hidden lengths last.

subroutine rlgw_open(unit, name, status, ios)
  implicit none
  integer, intent(in) :: unit, status
  character(len=*), intent(in) :: name
  integer, intent(out) :: ios
  select case (status)
  case (0)
    open(unit, file=name, status='old', form='formatted', access='sequential', &
         action='read', iostat=ios)
  case (1)
    open(unit, file=name, status='new', form='formatted', access='sequential', iostat=ios)
  case (3)
    open(unit, file=name, status='old', form='formatted', access='sequential', iostat=ios)
  case default
    open(unit, file=name, status='unknown', form='formatted', access='sequential', iostat=ios)
  end select
end subroutine

subroutine rlgw_close(unit, delete, ios)
  implicit none
  integer, intent(in) :: unit, delete
  integer, intent(out) :: ios
  if (delete /= 0) then
    close(unit, status='delete', iostat=ios)
  else
    close(unit, iostat=ios)
  end if
end subroutine

subroutine rlgw_exists(name, ex)
  implicit none
  character(len=*), intent(in) :: name
  integer, intent(out) :: ex
  logical :: l
  integer :: ios
  inquire(file=name, exist=l, iostat=ios)
  ex = 0
  if (ios == 0 .and. l) ex = 1
end subroutine

subroutine rlgw_connected(unit, op)
  implicit none
  integer, intent(in) :: unit
  integer, intent(out) :: op
  logical :: l
  integer :: ios
  inquire(unit=unit, opened=l, iostat=ios)
  op = 0
  if (ios == 0 .and. l) op = 1
end subroutine

! One piece of a record: n characters into buf. ios = 0 when buf filled up
! and the record goes on, -2 at the end of the record, -1 at end of file,
! above 0 on a read error.
subroutine rlgw_read(unit, buf, n, ios)
  use, intrinsic :: iso_fortran_env, only: iostat_eor, iostat_end
  implicit none
  integer, intent(in) :: unit
  character(len=*), intent(out) :: buf
  integer, intent(out) :: n, ios
  n = 0
  read(unit, '(A)', advance='no', size=n, iostat=ios) buf
  if (ios == iostat_eor) then
    ios = -2
  else if (ios == iostat_end) then
    ios = -1
  else if (ios < 0) then
    ios = -1
  end if
end subroutine

! Where the unit stands in its file (bytes read so far) and the file's
! size; -1 for both when the runtime cannot tell (a pipe gives size 0).
subroutine rlgw_where(unit, pos, size)
  implicit none
  integer, intent(in) :: unit
  integer(kind=8), intent(out) :: pos, size
  integer :: ios
  inquire(unit=unit, pos=pos, size=size, iostat=ios)
  if (ios /= 0) then
    pos = -1
    size = -1
  end if
end subroutine

! One record, or several when s holds line ends; adv = 0 leaves the line
! open (a prompt).
subroutine rlgw_write(unit, s, adv, ios)
  implicit none
  integer, intent(in) :: unit, adv
  character(len=*), intent(in) :: s
  integer, intent(out) :: ios
  if (adv == 0) then
    write(unit, '(A)', advance='no', iostat=ios) s
  else
    write(unit, '(A)', iostat=ios) s
  end if
end subroutine

subroutine rlgw_rewind(unit, ios)
  implicit none
  integer, intent(in) :: unit
  integer, intent(out) :: ios
  rewind(unit, iostat=ios)
end subroutine

subroutine rlgw_flush(unit)
  implicit none
  integer, intent(in) :: unit
  integer :: ios
  flush(unit, iostat=ios)
end subroutine

! Every connected unit, before a shell command writes to the same outputs.
subroutine rlgw_flush_all()
  implicit none
  call flush()
end subroutine

! Program end through the runtime, so its units are flushed and closed.
subroutine rlgw_stop_code(code)
  implicit none
  integer, intent(in) :: code
  stop code, quiet=.true.
end subroutine
