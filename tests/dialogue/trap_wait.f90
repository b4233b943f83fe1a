! Waits, testing nstop in a tight loop, until three interrupts sent from
! outside have been counted (or 20 s have passed).
program trap_wait
  implicit none
  include 'reducelib_dialogue.inc'
  integer(8) :: t0, t, rate
  call trapcy
  write(6, '(a)') 'armed'
  flush(6)
  call system_clock(t0, rate)
  do while (nstop < 3)
    call system_clock(t)
    if (t - t0 > 20 * rate) exit
  end do
  write(6, '(a,i3)') 'nstop', nstop
  tprompt = 'Q'
  nwant = 0
  call kbline
  write(6, '(a,i3)') 'kbline', kbstat
end program
