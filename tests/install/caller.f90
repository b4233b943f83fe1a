! A user's program built against the installed library: the include file
! with every shared block, and the text and clock helpers.
program caller
  implicit none
  include 'reducelib.inc'
  integer :: n
  character(len=20) :: now
  character(len=100) :: d
  call trimmd('abc  ', n)
  call nowstr(now)
  call fldate('caller.f90', d)
  write(*, '(a,i0)') 'trimmd=', n
  write(*, '(a,l1)') 'nowstr=', now(3:3) == '-'
  write(*, '(a,l1)') 'fldate=', d(3:3) == '-' .and. d(21:) == ' '
end program
