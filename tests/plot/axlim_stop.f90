! A caller that hands axlim an empty range: the message on unit 6 after the
! program's own line, then the stop. Its own WRITE of the same format goes
! to unit 0 first, as the reference for the message bytes.
program axlim_stop
  implicit none
  real :: smi, sma, dim, tlo, thi, tstep, tpow
  read(5, *) smi, sma, dim
  write(0, "(///10X,'SMI =',E13.5,5X,'SMA =',E13.5,10X,'DIMENSION =',   E13.5)") smi, sma, dim
  write(6, '(a)') ' plotting'
  call axlim(smi, sma, dim, tlo, thi, tstep, tpow, 1)
  write(6, '(a)') ' not reached'
end program
