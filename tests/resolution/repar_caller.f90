! repar as the 2-D unit calls it (lib) and as the resolution viewer calls it
! (viewer: two calls, entries 7 and 13 to 17 printed after each).
program repar_caller
  implicit none
  character(len=8) :: mode
  real :: raw(128), keep(128), res(40), want(40)
  integer :: i, nfail
  do i = 1, 128
    raw(i) = 10 * i
  end do
  call get_command_argument(1, mode)
  if (mode == 'viewer') then
    do i = 1, 2
      res = -3.0
      call reparv(res, raw)
      write(*, '(6f10.4)') res(7), res(13:17)
    end do
    stop
  end if

  nfail = 0
  want = 0.0
  want(1:24) = (/ 150.0, 510.0, 520.0, 1.0, 260.0, 530.0, 580.0, 1.0, 0.0, 50.0, &
                  180.0, 0.0, 540.0, 10.0, 10.0, 730.0, 740.0, 550.0, 560.0, 650.0, &
                  310.0, 0.0, 0.0, 3.0 /)
  keep = raw
  res = 77.0
  call repar(res, raw)
  do i = 1, 40
    if (res(i) /= want(i)) then
      write(*, '(a,i0,a,f12.4,a,f12.4)') 'FAIL entry ', i, ': ', res(i), ' want ', want(i)
      nfail = nfail + 1
    end if
  end do
  if (any(raw /= keep)) then
    write(*, '(a)') 'FAIL raw changed'
    nfail = nfail + 1
  end if
  ! The slit entries are positive whichever side is larger.
  raw(68) = 2.0
  raw(69) = 7.5
  raw(70) = 9.0
  raw(71) = 1.25
  call repar(res, raw)
  if (res(14) /= 5.5 .or. res(15) /= 7.75) then
    write(*, '(a,2f10.4)') 'FAIL slit entries ', res(14), res(15)
    nfail = nfail + 1
  end if
  write(*, '(i0,a)') nfail, ' failed'
  if (nfail /= 0) stop 1
end program
