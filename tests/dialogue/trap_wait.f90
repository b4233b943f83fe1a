! Waits, testing nstop in a loop without calls, until three interrupts
! sent from outside have been counted; the loop ends by itself after many
! tests, as it would if the count were not read afresh.
program trap_wait
  implicit none
  include 'reducelib_dialogue.inc'
  integer(8) :: k
  call trapcy
  write(6, '(a)') 'armed'
  flush(6)
  k = 0
  do while (nstop < 3 .and. k < 20000000000_8)
    k = k + 1
  end do
  if (nstop < 3 .or. k >= 20000000000_8) write(6, '(a)') 'loop did not see the interrupts'
  write(6, '(a,i3)') 'nstop', nstop
  tprompt = 'Q'
  nwant = 0
  call kbline
  write(6, '(a,i3)') 'kbline', kbstat
end program
