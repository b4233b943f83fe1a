! kbline and the value routines with piped input, the program's own READs
! between them, and the program's own flusht, which counts its calls.
subroutine flusht(lun)
  implicit none
  integer lun, ncall, lastlu
  common /flcnt/ ncall, lastlu
  ncall = ncall + 1
  lastlu = lun
end subroutine

program dialogue_caller
  implicit none
  include 'reducelib_dialogue.inc'
  include 'reducelib_detector.inc'
  integer ncall, lastlu
  common /flcnt/ ncall, lastlu
  character(len=80) :: own
  real :: a(6), v(26)
  integer :: m(4)
  character(len=*), parameter :: f1 = '(a, i3, 6f9.3)'

  ncall = 0
  read(5, '(a)') own
  write(6, '(2a)') 'own read: ', trim(own)

  ! prompt and two values
  tprompt = 'Q'
  nwant = 2
  call kbline
  write(6, f1) 'kbline', kbstat, tval(1:2)
  call counts
  ! no prompt, text only: not decoded
  tprompt = ' '
  nwant = 0
  call kbline
  write(6, '(a,i3,3a)') 'kbline', kbstat, ' [', trim(tline), ']'
  call counts
  ! control and high characters of the prompt become blanks; a refused
  ! line is asked for again with the prompt
  tprompt = 'AB' // achar(7) // '~'
  nwant = 1
  tval(2) = 9.0
  call kbline
  write(6, f1) 'kbline', kbstat, tval(1:2)
  write(6, '(3a)') 'prompt now [', tprompt, ']'
  call counts

  call fltcase()        ! 1.5 2
  call fltcase()        ! blank line
  call fltcase()        ! 1 2 /
  call fltcase()        ! 1,,3
  call fltcase()        ! 1 2 3 4 5 6 7 8
  read(5, '(a)') own
  write(6, '(2a)') 'own read: ', trim(own)
  call fltcase()        ! abc, then 4 5
  call fltcase()        ! 1 abc, then ,,7
  call fltcase()        ! 1D1 2E-1 3 -4.5e+1 +.25 7.

  call fltacase(3)      ! 1e2
  call fltacase(3)      ! 1 2 3 4
  call fltacase(0)      ! a line, nothing read from it
  read(5, '(a)') own
  write(6, '(2a)') 'own read: ', trim(own)
  call fltacase(25)     ! 1 2 3
  call fltacase(3)      ! x, then 7

  call intcase()        ! 3 4
  call intcase()        ! 1.5, then 5,,6
  call intcase()        ! 1 2 /
  call intcase()        ! 2*7 -3

  read(5, '(a)') own
  write(6, '(2a)') 'own read: ', trim(own)

  call fltcase()        ! abc, then end of input
  call fltacase(3)
  call intcase()
  tprompt = 'END'
  nwant = 1
  call kbline
  write(6, '(a,i3)') 'kbline', kbstat
  call counts

contains
  subroutine counts()
    write(6, '(a,i2,a,i2)') '  flusht calls', ncall, ' unit', lastlu
    ncall = 0
    lastlu = -99
  end subroutine
  subroutine fltcase()
    a = 9.0
    call askflt(a(1), a(2), a(3), a(4), a(5), a(6))
    write(6, f1) 'askflt', ttystat, a
    call counts
  end subroutine
  subroutine fltacase(n)
    integer, intent(in) :: n
    v = 9.0
    call askflta(n, v)
    write(6, '(a,i3,i3,26f6.1)') 'askflta', n, ttystat, v(1:max(n,1)+1)
    call counts
  end subroutine
  subroutine intcase()
    m = 9
    call askint(m(1), m(2), m(3), m(4))
    write(6, '(a,i3,4i5)') 'askint', ttystat, m
    call counts
  end subroutine
end program
