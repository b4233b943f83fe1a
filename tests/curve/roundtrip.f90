! A reduction program's use of qcurv: the set-up, a write of every record,
! the same records written by the compiler's own WRITE (compared by the
! script), and a read back checked field by field against the compiler's own
! READ of those records. Runs in the mode SAS_MODE selects.
module checks
  implicit none
  integer :: nfail = 0
contains
  subroutine ok(what, cond)
    character(len=*), intent(in) :: what
    logical, intent(in) :: cond
    if (.not. cond) then
      nfail = nfail + 1
      write(6, '(a,a)') 'FAIL ', what
    end if
  end subroutine
end module

! The program's own usage log: records what the library passed.
subroutine userlog(tag, name)
  implicit none
  character(len=*), intent(in) :: tag, name
  integer ncall, ltag, lname
  character(len=16) ctag, cname
  common /ulog/ ncall, ltag, lname, ctag, cname
  ncall = ncall + 1
  ltag = len(tag)
  lname = len(name)
  ctag = tag
  cname = name
end subroutine

program roundtrip
  use checks
  implicit none
  include 'reducelib_curve.inc'
  integer ncall, ltag, lname
  character(len=16) ctag, cname
  common /ulog/ ncall, ltag, lname, ctag, cname
  integer, parameter :: np = 50
  real par(40), xq(200), sq(200), esq(200), v(32)
  real rpar(40), rxq(200), rsq(200), resq(200)
  real epar(40), exq(200), esqv(200), eesq(200), ecp(20), epr(10)
  integer epi(8), r3(6), r4(6)
  character(len=80) title80, etitle
  character(len=50) title50
  character(len=30) ename(40)
  character(len=80) etext(10)
  character(len=4) ekey, tag4
  character(len=3) einst
  character(len=24) ehist
  character(len=30) emask
  character(len=8) mode
  character(len=11) fname
  integer ierr, irunx, npts, i, k, h, p, nx, ne, nlx
  logical sans

  call get_environment_variable('SAS_MODE', mode)
  sans = mode(1:1) == ' '
  ncall = 0

  ! Load-time values, before any call.
  call ok('qcurvs 4', qcsnam(4) == 'Delta-R cms regrouping step')
  call ok('qcurvr 11 blanks', qcrnam(11) == 'mm S1_width x  (if fixed)')
  call ok('qcurvr 20 blank', qcrnam(20) == ' ' .and. qcsnam(33) == ' ')
  call ok('qcurvs 25', qcsnam(25) == 'reserved' .and. qcrnam(32) == 'reserved')
  call ok('qcurvl initial', all(qclim == [1, 180, 10, 20, 0]))
  call ok('qcurvy initial', all(qcunit == [32, 6]))
  call ok('qcurvc initial', all(qctext == ' ') .and. rginam == '    ')
  call ok('logus initial', logsw == 0.0 .and. logunt == 0)

  ! Limits below 1 get their defaults at the first call.
  qclim(2) = 0
  qclim(3) = -4

  do k = 1, 32
    par(k) = 1.25 * k - 7.0
  end do
  par(1) = 123456.0
  par(2) = -123456.0
  par(5) = 12.5
  par(6) = 6.0
  par(8) = 0.75
  par(9) = -5.0
  par(10) = 1.5e8
  par(21) = 293.15
  par(33:40) = -1.0
  do i = 1, np
    xq(i) = 0.001 * i
    sq(i) = 1000.0 / (1.0 + i * i) - 3.0
    esq(i) = 0.01 * i
  end do
  qcxcnt(1) = 3
  qcxcnt(2) = 7
  qctext(1) = 'first extra line'
  qctext(2) = repeat('x', 80)
  qctext(3) = '   indented'
  do i = 1, 7
    qcpar(i) = 1.5 ** i - 2.0
  end do
  rginam = 'SA2X'
  mskstt = 'OLD MASK'
  mskfil = 'abcdefghijklmnopqrstuvwxyz0123'
  title50 = 'Polymer blend, 20 C'
  irunx = 5
  tag4 = 'PRG1'
  call qcurv(ierr, 'W', 1234, irunx, title50, par, np, xq, sq, esq, tag4)

  call ok('write status', ierr == 0 .and. irunx == 5)
  call ok('set-up flag and version', qclim(5) == 1 .and. versn(2) == 2.3)
  call ok('limits defaulted', all(qclim(1:4) == [1, 180, 10, 20]))
  call ok('userlog once', ncall == 1 .and. ctag == 'PRG1' .and. cname == 'sasuse.use')
  call ok('userlog lengths', ltag == 4 .and. lname == 10)
  call ok('logus unit', logunt == 32)
  if (sans) then
    call ok('qcurvd SANS', all(qcdnam == qcsnam))
  else
    call ok('qcurvd REFX', all(qcdnam == qcrnam))
  end if
  call ok('history tag', qchist(1:4) == 'PRG1' .and. qchist(7:7) == '-')
  call ok('mask field', mrnam == 'MASK: abcdefghijklmnopqrstuvw')
  call ok('counts kept', all(qcxcnt == [3, 7]))
  call ok('pdf reals', rgpdr(1) == par(8) .and. rgpdr(2) == 100.0 * par(5) .and. &
       rgpdr(3) == 0.0 .and. rgpdr(4) == 1.0 .and. rgpdr(5) == 0.1 * par(6) .and. &
       rgpdr(6) == par(21) .and. all(rgpdr(7:10) == 0.0))
  call ok('pdf ints', all(rgpdi == [np, 0, 0, 0, 0, 0, 0, 6]))
  call ok('par unchanged', par(1) == 123456.0 .and. par(9) == -5.0)

  ! The same records through the compiler's own WRITE.
  nx = 3
  ne = 7
  nlx = (ne + 4) / 5
  if (sans) then
    h = 5 + nx + 32 + nlx + 3
    p = 2 + nx + 32 + nlx
  else
    h = 5 + nx + 32 + nlx
    p = 0
  end if
  v = par(1:32)
  v(1) = 99999.99
  v(2) = -9999.99
  v(9) = 0.0
  open(20, file='ref.txt', status='replace')
  write(20, "(A50,I5,' lines+(Q, I(Q), errI(Q))' )") title50, h
  if (sans) then
    write(20, "(A4,' SANS',1X,A3,'  ')") 'OKR ', rginam(1:3)
  else
    write(20, "(A4,' REFX',1X,A3,'  ')") 'OKR ', rginam(1:3)
  end if
  write(20, '(8I10)') 1234, 5, np, 1, h - 2, p
  if (sans) then
    write(20, '(8I10)') 1, nx, 32, ne, 3, 1
  else
    write(20, '(8I10)') 1, nx, 32, ne, 0, 1
  end if
  write(20, '(A4,2X,A20,4X,A30)') qchist(1:4), qchist(5:24), mrnam
  do i = 1, nx
    write(20, '(A)') qctext(i)
  end do
  write(20, "(8(F10.4,' ! ',A/),2(F10.0,' ! ',A/),(F10.4,' ! ',A))") (v(k), qcdnam(k), k = 1, 32)
  write(20, '(5E16.8)') (qcpar(i), i = 1, ne)
  if (sans) then
    write(20, '(8(I9,1X))') rgpdi
    write(20, '(5(E14.6,1X))') rgpdr
  end if
  do i = 1, np
    write(20, '(3(1PE14.6,1X))') xq(i), sq(i), esq(i)
  end do
  close(20)

  ! What the compiler's own READ takes from those records.
  open(21, file='ref.txt', status='old')
  read(21, '(A)') etitle
  read(21, '(A4,6x,A3)') ekey, einst
  read(21, '(8I10)') r3
  read(21, '(8I10)') r4
  read(21, '(A4,2X,A20,4X,A30)') ehist(1:4), ehist(5:24), emask
  do i = 1, nx
    read(21, '(A)') etext(i)
  end do
  do k = 1, 32
    read(21, '(F10.4,3X,A30)') epar(k), ename(k)
  end do
  read(21, '(5E16.8)') (ecp(i), i = 1, ne)
  if (sans) then
    read(21, '(8(I9,1X))') epi
    read(21, '(5(E14.6,1X))') epr
  end if
  do i = 1, np
    read(21, '(3(1PE14.6,1X))') exq(i), esqv(i), eesq(i)
  end do
  close(21)

  ! Read back into fresh arrays after spoiling the blocks.
  qctext = 'spoilt'
  qcpar = -1.0
  qcxcnt = 0
  qchist = ' '
  mrnam = ' '
  rgpdr = -1.0
  rgpdi = -1
  rginam = 'ZZZQ'
  qcdnam = 'spoilt'
  rpar = -7.0
  rxq = -7.0
  npts = -9
  irunx = 5
  call qcurv(ierr, 'r', 1234, irunx, title80, rpar, npts, rxq, rsq, resq, tag4)
  call ok('read status', ierr == 0 .and. npts == np .and. irunx == 5)
  call ok('title whole line', title80 == etitle .and. &
       title80(1:50) == title50 .and. title80(56:80) == ' lines+(Q, I(Q), errI(Q))')
  call ok('instrument', rginam == 'SA2Q' .and. einst == 'SA2')
  call ok('counts', all(qcxcnt == [r4(2), r4(4)]) .and. all(qcxcnt == [3, 7]))
  call ok('history', qchist == ehist .and. mrnam == emask)
  call ok('extra text', all(qctext(1:3) == etext(1:3)) .and. all(qctext(4:10) == ' '))
  call ok('extra params', all(qcpar(1:7) == ecp(1:7)) .and. all(qcpar(8:20) == -1.0))
  call ok('descriptor values', all(rpar(1:32) == epar(1:32)) .and. all(rpar(33:40) == -7.0))
  call ok('descriptor names', all(qcdnam(1:32) == ename(1:32)) .and. all(qcdnam(33:40) == 'spoilt'))
  if (sans) then
    call ok('pdf section', all(rgpdi == epi) .and. all(rgpdr == epr))
  else
    call ok('no pdf section', all(rgpdi == -1) .and. all(rgpdr == -1.0))
  end if
  call ok('data', all(rxq(1:np) == exq(1:np)) .and. all(rsq(1:np) == esqv(1:np)) .and. &
       all(resq(1:np) == eesq(1:np)) .and. all(rxq(np+1:) == -7.0))
  call ok('unit left closed', .not. unit_open(32))

  ! A 50-character title field gets the title alone.
  call qcurv(ierr, 'R', 1234, irunx, title50, rpar, npts, rxq, rsq, resq, tag4)
  call ok('title 50', ierr == 0 .and. title50 == 'Polymer blend, 20 C')

  ! Values that overflow their columns after the replacements still read back.
  par(3) = -50000.5
  par(4) = -10000.0
  par(7) = -99999.0
  par(9) = 2.0e9
  par(10) = -1.0e8
  irunx = 0
  call qcurv(ierr, 'W', 1235, irunx, 'oversized', par, 3, xq, sq, esq, tag4)
  call ok('oversized write', ierr == 0 .and. irunx == 0)
  if (sans) then
    fname = 'g001235.000'
  else
    fname = 'r001235.000'
  end if
  open(21, file=fname, status='old')
  do i = 1, 5 + qcxcnt(1)
    read(21, '(A)')
  end do
  do k = 1, 32
    read(21, '(F10.4,3X,A30)') epar(k), ename(k)
  end do
  close(21)
  call ok('oversized by READ', epar(3) == -50000.5 .and. epar(4) == -10000.0 .and. &
       epar(7) == -99999.0 .and. epar(9) == 1.0e9 .and. epar(10) == -1.0e8)
  call ok('oversized names in place', ename(3) == qcdnam(3) .and. ename(10) == qcdnam(10))
  call qcurv(ierr, 'R', 1235, irunx, title80, rpar, npts, rxq, rsq, resq, tag4)
  call ok('oversized by qcurv', ierr == 0 .and. all(rpar(1:32) == epar(1:32)))

  call ok('userlog still once', ncall == 1)

  ! The flag set back to 0 runs the set-up again; the log switch decides
  ! whether userlog is called.
  logsw = 1.0
  qclim(5) = 0
  versn(2) = 0.0
  call qcurv(ierr, 'R', 1235, irunx, title80, rpar, npts, rxq, rsq, resq, 'PRG2')
  call ok('set-up again, log switched off', ncall == 1 .and. versn(2) == 2.3 .and. qclim(5) == 1)
  logsw = 0.0
  qclim(5) = 0
  call qcurv(ierr, 'R', 1235, irunx, title80, rpar, npts, rxq, rsq, resq, 'PRG3')
  call ok('set-up again, logged', ncall == 2 .and. ctag == 'PRG3')
  if (nfail == 0) write(6, '(a)') 'all checks passed'
contains
  logical function unit_open(u)
    integer, intent(in) :: u
    inquire(unit=u, opened=unit_open)
  end function
end program
