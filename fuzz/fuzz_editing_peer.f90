! gfortran's own formatted and list-directed READ, the reference for the
! record engine's input editing in fuzz_editing.
subroutine rlpeer_internal(fmt, rec, kind, n, ivals, rvals, ios)
  implicit none
  character(len=*), intent(in) :: fmt, rec
  integer, intent(in) :: kind, n
  integer, intent(inout) :: ivals(n)
  real, intent(inout) :: rvals(n)
  integer, intent(out) :: ios
  integer :: i
  if (kind == 0) then
    if (fmt == '*') then
      read(rec, *, iostat=ios) (ivals(i), i = 1, n)
    else
      read(rec, fmt, iostat=ios) (ivals(i), i = 1, n)
    end if
  else
    if (fmt == '*') then
      read(rec, *, iostat=ios) (rvals(i), i = 1, n)
    else
      read(rec, fmt, iostat=ios) (rvals(i), i = 1, n)
    end if
  end if
end subroutine

subroutine rlpeer_file(fmt, name, kind, n, ivals, rvals, ios)
  implicit none
  character(len=*), intent(in) :: fmt, name
  integer, intent(in) :: kind, n
  integer, intent(inout) :: ivals(n)
  real, intent(inout) :: rvals(n)
  integer, intent(out) :: ios
  integer :: i, cl
  open(77, file=name, status='old', form='formatted', access='sequential', action='read', &
       iostat=ios)
  if (ios /= 0) return
  if (kind == 0) then
    read(77, fmt, iostat=ios) (ivals(i), i = 1, n)
  else
    read(77, fmt, iostat=ios) (rvals(i), i = 1, n)
  end if
  close(77, iostat=cl)
end subroutine
