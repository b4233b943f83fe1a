! A reduction program that saves curves with qcurv: every one of the 32
! descriptors set, extra text lines and parameters, an instrument name.
! Writes runs 1234, 1235 and 1236 (extension 1 on) in the mode SAS_MODE
! selects, with npts points each (first argument, default 150).
program writer
  implicit none
  include 'reducelib_curve.inc'
  real par(40), xq(2000), sq(2000), esq(2000)
  character(len=50) title
  character(len=16) arg
  integer ierr, irun, irunx, npts, k, n

  npts = 150
  if (command_argument_count() >= 1) then
    call get_command_argument(1, arg)
    read(arg, *) npts
  end if
  rginam = 'D22 '
  qcxcnt(1) = 3
  qctext(1) = 'transmission from run 4710'
  qctext(2) = ' '
  qctext(3) = '   indented: a line with colons: and blanks'
  qcxcnt(2) = 4
  qcpar(1) = 0.25
  qcpar(2) = -1.5e-7
  qcpar(3) = 42.0
  qcpar(4) = 3.0e12
  do n = 1, 3
    irun = 1233 + n
    do k = 1, 40
      par(k) = 0.0
    end do
    do k = 1, 32
      par(k) = real(k) * 1.37 + 0.0625 * n
    end do
    ! A geometry that gives a Q resolution: SDD, wavelength, collimation,
    ! spread, slits, pixel sizes.
    par(5) = 4.0
    par(6) = 6.0
    par(7) = 8.0
    par(13) = 10.0
    par(14) = 30.0
    par(15) = 30.0
    par(16) = 10.0
    par(17) = 10.0
    par(18) = 7.5
    par(19) = 7.5
    do k = 1, npts
      xq(k) = 0.004 + 0.0021 * (k - 1)
      sq(k) = 50.0 * exp(-real(k) / 40.0) + 0.01 * n
      esq(k) = 0.02 * sq(k) + 0.001
    end do
    write(title, '(a,i2)') 'silica in D2O, series', n
    irunx = 1
    call qcurv(ierr, 'W', irun, irunx, title, par, npts, xq, sq, esq, 'TEST')
    if (ierr /= 0) then
      write(6, '(a,i8)') 'FAIL write of run', irun
      stop 1
    end if
  end do
  write(6, '(a)') 'written'
end program
