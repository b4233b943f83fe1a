! A prompt, then a wait for the reply: run on a terminal and on pipes.
! Results also go to result.txt.
program prompt_caller
  implicit none
  include 'reducelib_dialogue.inc'
  include 'reducelib_detector.inc'
  real :: a(6)
  integer :: lo
  character(len=*), parameter :: f1 = '(a, i3, 6f6.1)'
  lo = 6
  open(20, file='result.txt', status='replace')
  tprompt = 'Q'
  nwant = 2
  call kbline
  write(lo, f1) 'kbline', kbstat, tval(1:2)
  write(20, f1) 'kbline', kbstat, tval(1:2)
  write(lo, '(a)', advance='no') ' values?'
  a = 9.0
  call askflt(a(1), a(2), a(3), a(4), a(5), a(6))
  write(lo, f1) 'askflt', ttystat, a
  write(20, f1) 'askflt', ttystat, a
  call trapcy
  tprompt = 'INT'
  nwant = 1
  call kbline
  write(lo, f1) 'kbline', kbstat, tval(1)
  write(20, f1) 'kbline', kbstat, tval(1)
  write(lo, '(a,i3)') 'nstop', nstop
  write(20, '(a,i3)') 'nstop', nstop
  call kbline
  write(lo, '(a,i3)') 'kbline', kbstat
  write(20, '(a,i3)') 'kbline', kbstat
  close(20)
end program
