! Three interrupts after trapcy: the program runs on, every dialogue call
! gives up without reading, and a second trapcy clears the count.
program trap_caller
  use, intrinsic :: iso_c_binding, only: c_int
  implicit none
  include 'reducelib_dialogue.inc'
  include 'reducelib_detector.inc'
  interface
    integer(c_int) function craise(sig) bind(c, name='raise')
      import :: c_int
      integer(c_int), value :: sig
    end function
  end interface
  integer, parameter :: sigint = 2
  character(len=80) :: own
  real :: a(6), v(3)
  integer :: m(4), i

  call trapcy
  do i = 1, 3
    if (craise(sigint) /= 0) stop 'raise failed'
  end do
  write(6, '(a,i3)') 'nstop after three interrupts', nstop

  tprompt = 'Q'
  nwant = 1
  tline = 'kept'
  kbstat = 0
  call kbline
  write(6, '(a,i3,3a)') 'kbline', kbstat, ' [', trim(tline), ']'
  a = 9.0
  call askflt(a(1), a(2), a(3), a(4), a(5), a(6))
  write(6, '(a,i3,6f5.1)') 'askflt', ttystat, a
  v = 9.0
  call askflta(3, v)
  write(6, '(a,i3,3f5.1)') 'askflta', ttystat, v
  m = 9
  call askint(m(1), m(2), m(3), m(4))
  write(6, '(a,i3,4i3)') 'askint', ttystat, m

  call trapcy
  write(6, '(a,i3)') 'nstop after trapcy', nstop
  read(5, '(a)') own
  write(6, '(2a)') 'own read: ', trim(own)
  call kbline
  write(6, '(a,i3,f5.1)') 'kbline', kbstat, tval(1)
  call askint(m(1), m(2), m(3), m(4))
  write(6, '(a,i3,4i3)') 'askint', ttystat, m
  ! still armed: one more interrupt counts again
  if (craise(sigint) /= 0) stop 'raise failed'
  write(6, '(a,i3)') 'nstop after one more', nstop
end program
