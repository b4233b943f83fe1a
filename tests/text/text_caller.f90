! A caller of the text and clock helpers, as a reduction program calls them.
program text_caller
  implicit none
  integer :: n, nfail
  character(len=5) :: f5
  character(len=17) :: s17
  character(len=20) :: s20
  character(len=30) :: s30
  character(len=100) :: d100
  character(len=120) :: longname
  character(len=0) :: empty
  nfail = 0

  f5 = 'AB'
  call trimmd(f5, n);            call expect_i('trimmd AB+3 blanks', n, 2)
  f5 = '  A'
  call trimmd(f5, n);            call expect_i('trimmd 2 blanks+A', n, 3)
  f5 = ' '
  call trimmd(f5, n);            call expect_i('trimmd all blank', n, 0)
  call trimmd(empty, n);         call expect_i('trimmd length 0', n, 0)
  f5 = 'abcd' // char(9)
  call trimmd(f5, n);            call expect_i('trimmd trailing tab', n, 5)

  call nowstr(s20)
  call expect_l('nowstr 20 layout', s20(3:3) == '-' .and. s20(7:7) == '-' .and. &
       s20(12:12) == ' ' .and. s20(15:15) == ':' .and. s20(18:18) == ':')
  call nowstr(s17)
  call expect_l('nowstr 17 cut at minutes', s17(15:15) == ':' .and. s17(1:14) == s20(1:14))
  s30 = repeat('x', 30)
  call nowstr(s30)
  call expect_l('nowstr 30 padded', s30(21:30) == ' ' .and. s30(20:20) /= ' ')

  d100 = repeat('x', 100)
  call fldate('no_such_file_here', d100)
  call expect_l('fldate missing file blank', d100 == ' ')
  d100 = repeat('x', 100)
  call fldate(empty, d100)
  call expect_l('fldate empty name blank', d100 == ' ')
  open(11, file='stamp.txt', status='replace'); write(11, '(a)') 'x'; close(11)
  call fldate('stamp.txt', d100)
  call expect_l('fldate existing 20+80', d100(21:100) == ' ' .and. d100(3:3) == '-' .and. d100(20:20) /= ' ')
  call nowstr(s20)
  call expect_l('fldate matches clock date', d100(1:11) == s20(1:11))
  d100 = repeat('x', 100)
  call fldate('stamp.txt  ', d100)
  call expect_l('fldate trailing blanks are part of the name', d100 == ' ')
  longname = repeat('a', 110)
  d100 = repeat('x', 100)
  call fldate(longname, d100)
  call expect_l('fldate name over 99 characters blank', d100 == ' ')

  if (nfail == 0) then
    write(*, '(a)') '0 failed'
  else
    write(*, '(i0,a)') nfail, ' failed'
    stop 1
  end if
contains
  subroutine expect_i(what, got, want)
    character(len=*), intent(in) :: what
    integer, intent(in) :: got, want
    if (got /= want) then
      write(*, '(a,a,i0,a,i0)') 'FAIL ', what, got, ' /= ', want
      nfail = nfail + 1
    end if
  end subroutine
  subroutine expect_l(what, ok)
    character(len=*), intent(in) :: what
    logical, intent(in) :: ok
    if (.not. ok) then
      write(*, '(a,a)') 'FAIL ', what
      nfail = nfail + 1
    end if
  end subroutine
end program
