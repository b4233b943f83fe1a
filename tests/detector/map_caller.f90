! A reduction program's use of the 2-D unit: maps written and read back
! through detmap, reference files written with the runtime's own WRITE
! statements (compared byte for byte by map_roundtrip.sh), the header-only
! read continued by the program's own READ.
program map_caller
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  integer, parameter :: ncap = 102400
  integer :: ierr, irunx, isize(6), i, nfail, iu
  character(len=50) :: title, t1
  character(len=20) :: stamp
  character(len=30) :: mask1, name3
  real :: par(128), data(ncap), derr(ncap)
  real :: d1(12), e1(12), p1(12), x1(7), got(12)
  logical :: isopen
  common /tally/ nfail
  nfail = 0

  ! Load-time values.
  call check_i('ttyio input unit', ttyin, 5)
  call check_i('ttyio output unit', ttyout, 6)
  call check_i('ttyio status', ttystat, 0)
  call check_i('rsunit', rsunit, 33)
  call check_s('detmapd 4', detmapd(4), 'Delta-R cms regrouping step')
  call check_s('detmapd 24', detmapd(24), 'counting time secs')
  call check_s('detmapd 33 blank', detmapd(33), ' ')
  call check_i('maxarr 1 before the first call', maxarr(1), 0)
  call check_s('prname blank', prname, ' ')
  call check_s('rsxt blank', rsxt, ' ')

  ! Map 1: 4 x 3 with errors, two text lines, 12 parameters, 7 extra
  ! parameters, a new mask.
  t1 = 'Map one: water 4m 6A'
  do i = 1, 12
    d1(i) = (i - 6) * 37.25 + 0.001 * i * i
    e1(i) = sqrt(abs(d1(i))) + 0.5
  end do
  d1(6) = 0.0
  d1(7) = 1.0e-12
  d1(8) = -4.5e20
  p1 = (/ 123456.0, -200000.0, 1.5, -12345.6789, 0.00004, 6.0, 99999.0, &
          -99999.0, -5.0, 2.5e7, 180.0, -0.5 /)
  do i = 1, 7
    x1(i) = 1.0 / i - 0.3
  end do
  maxarr(3) = 20
  qcxcnt = 0
  qctext(1) = 'first extra line'
  qctext(2) = repeat('x', 79) // 'y'
  qcpar(1:7) = x1
  rginam = 'SA2X'
  mskstt = 'NEW MASK'
  mskfil = 'masks/abcdefghijklmnopqrstuvwxyz'
  call set_map(isize, 2, 12, 7, 4, 3, 1)
  title = t1
  par(1:12) = p1
  data(1:12) = d1
  derr(1:12) = e1
  irunx = 5
  call detmap(ierr, 'Write', 1234, irunx, isize, title, par, data, derr, 'TEST')
  call check_i('write 1 ierr', ierr, 0)
  call check_i('write 1 extension', irunx, 5)
  call check_s('write 1 maname', maname, 'MASK: masks/abcdefghijklmnopqr')
  call check_i('write 1 qcurvx 2', qcxcnt(2), 7)
  call check_s('prnam from prog', prnam, 'TEST')
  call check_l('version 5.3', versn(2) == 5.3)
  call check_i('maxarr 1 default', maxarr(1), 512)
  call check_i('maxarr 2 default', maxarr(2), 128)
  call check_i('maxarr 3 kept', maxarr(3), 20)
  call check_i('maxarr 4 default', maxarr(4), 102400)
  call file_stamp('t001234.005', stamp)
  call ref_header('ref1.txt', t1, 2 + 12 + 2 + 5, 'SA2', 1234, 5, 4, 3, 2, 12, 7, 1, &
                  'TEST', stamp, 'MASK: masks/abcdefghijklmnopqr', iu)
  write(iu, '(A80)') qctext(1), qctext(2)
  write(iu, "(F10.4,' ! ',A30)") 99999.99, detmapd(1)
  write(iu, "(F10.4,' ! ',A30)") -9999.99, detmapd(2)
  write(iu, "(F10.4,' ! ',A30)") 1.5, detmapd(3)
  write(iu, "(F10.3,' ! ',A30)") -12345.6789, detmapd(4)
  write(iu, "(F10.4,' ! ',A30)") 0.00004, detmapd(5)
  write(iu, "(F10.4,' ! ',A30)") 6.0, detmapd(6)
  write(iu, "(F10.4,' ! ',A30)") 99999.0, detmapd(7)
  write(iu, "(F10.3,' ! ',A30)") -99999.0, detmapd(8)
  write(iu, "(F10.0,' ! ',A30)") 0.0, detmapd(9)
  write(iu, "(F10.0,' ! ',A30)") 9999999.0, detmapd(10)
  write(iu, "(F10.4,' ! ',A30)") 180.0, detmapd(11)
  write(iu, "(F10.4,' ! ',A30)") -0.5, detmapd(12)
  write(iu, '(5E16.8)') x1
  write(iu, '(8(1x,1PE10.3))') d1
  write(iu, '(8(1x,1PE10.3))') e1
  close(iu)

  ! Map 1 back, after the caller's state has been spoiled.
  call spoil(title, par, data, derr, isize)
  mskstt = ' '
  mskfil = 'stale'
  call detmap(ierr, 'read', 1234, 5, isize, title, par, data, derr, 'TEST')
  call check_i('read 1 ierr', ierr, 0)
  call check_isize('read 1 isize', isize, (/ 2, 12, 7, 4, 3, 1 /))
  call check_s('read 1 title', title, t1)
  call check_s('read 1 instrument', rginam, 'SA2')
  call check_s('read 1 text 1', qctext(1), 'first extra line')
  call check_s('read 1 text 2', qctext(2), repeat('x', 79) // 'y')
  do i = 1, 7
    call check_r('read 1 extra parameter', qcpar(i), x1(i))
  end do
  call check_r('read 1 qcurvp 8 cleared', qcpar(8), 0.0)
  got = (/ 99999.9922, -9999.9902, 1.5, -12345.679, 0.0, 6.0, 99999.0, -99999.0, &
           0.0, 9999999.0, 180.0, -0.5 /)
  do i = 1, 12
    call check_r('read 1 parameter', par(i), got(i))
  end do
  call check_s('read 1 maname', maname, 'MASK: masks/abcdefghijklmnopqr')
  call check_s('read 1 mask name 23 characters', mskfil, 'masks/abcdefghijklmnopq')
  call check_s('read 1 mask state', mskstt, 'OLD MASK')
  do i = 1, 12
    call check_r('read 1 data', data(i), edited(d1(i)))
    call check_r('read 1 errors', derr(i), edited(e1(i)))
  end do
  call check_r('read 1 data past the map cleared', data(13), 0.0)
  call check_r('read 1 errors past the map cleared', derr(ncap), 0.0)
  mask1 = maname

  ! A new mask survives a read.
  mskstt = 'NEW MASK'
  mskfil = 'mine.msk'
  call detmap(ierr, 'R', 1234, 5, isize, title, par, data, derr, 'TEST')
  call check_s('new mask survives a read', mskfil, 'mine.msk')
  call check_s('new mask state kept', mskstt, 'NEW MASK')

  ! Map 2: no errors through rserr, old mask, a name of the caller's own.
  mskstt = 'OLD MASK'
  maname = mask1
  name3 = detmapd(3)
  detmapd(3) = 'mm custom third name'
  rserr = 1
  call set_map(isize, 0, 3, 0, 3, 2, 1)
  title = 'Map two'
  par(1:3) = (/ 1.0, 2.0, 3.0 /)
  data(1:6) = (/ 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 /)
  derr(1:6) = 9.0
  irunx = 20
  call detmap(ierr, 'w', 1234, irunx, isize, title, par, data, derr, 'T2  ')
  rserr = 0
  call check_i('write 2 ierr', ierr, 0)
  call check_i('write 2 error flag cleared', isize(6), 0)
  call check_s('write 2 old mask text kept', maname, mask1)
  call file_stamp('t001234.020', stamp)
  call ref_header('ref2.txt', 'Map two', 8, 'SA2', 1234, 20, 3, 2, 0, 3, 0, 0, &
                  'T2  ', stamp, mask1, iu)
  write(iu, "(F10.4,' ! ',A30)") (par(i), detmapd(i), i = 1, 3)
  write(iu, '(8(1x,1PE10.3))') (data(i), i = 1, 6)
  close(iu)
  detmapd(3) = name3
  call spoil(title, par, data, derr, isize)
  call detmap(ierr, 'R', 1234, 20, isize, title, par, data, derr, 'TEST')
  call check_i('read 2 ierr', ierr, 0)
  call check_isize('read 2 isize', isize, (/ 0, 3, 0, 3, 2, 0 /))
  call check_s('read 2 names from the file', detmapd(3), 'mm custom third name')
  call check_r('read 2 errors stay cleared', derr(1), 0.0)
  call check_r('read 2 data', data(6), 6.0)
  detmapd(3) = name3

  ! Map 3: nx = 0, the data block is one empty record.
  maname = ' '
  mskstt = ' '
  call written('write 3 ierr', 30, 'Empty', 0, 0, 3, 0, 'ref3.txt')
  write(iu, '(8(1x,1PE10.3))') (data(i), i = 1, 0)
  close(iu)
  mskstt = 'NO MASK '
  mskfil = 'something'
  call detmap(ierr, 'R', 1234, 30, isize, title, par, data, derr, 'TEST')
  call check_i('read 3 ierr', ierr, 0)
  call check_isize('read 3 isize', isize, (/ 0, 0, 0, 0, 3, 0 /))
  call check_s('blank mask text: mask name blank', mskfil, ' ')
  call check_s('blank mask text: mask state kept', mskstt, 'NO MASK ')

  ! Map 4: 317 x 311 with errors, values of every magnitude and sign: a
  ! file of more than 2 MB, its cells in many records of 8 and a short last
  ! record in each block.
  do i = 1, 317 * 311
    data(i) = (-1.0) ** i * real(mod(i * 7919, 100003)) * 10.0 ** (mod(i, 41) - 20)
    derr(i) = sqrt(abs(data(i))) + 1.0e-3 * mod(i, 13)
  end do
  par(1:2) = (/ 4.0, 6.0 /)
  call written('write 4 ierr', 40, 'Large', 2, 317, 311, 1, 'ref4.txt')
  write(iu, "(F10.4,' ! ',A30)") (par(i), detmapd(i), i = 1, 2)
  write(iu, '(8(1x,1PE10.3))') (data(i), i = 1, 317 * 311)
  write(iu, '(8(1x,1PE10.3))') (derr(i), i = 1, 317 * 311)
  close(iu)

  ! maxarr word 4 set to 0 after the first call: the file's cell count
  ! becomes the limit.
  maxarr(4) = 0
  call detmap(ierr, 'R', 1234, 5, isize, title, par, data, derr, 'TEST')
  call check_i('cell limit 0 read', ierr, 0)
  call check_i('cell limit taken from the file', maxarr(4), 12)
  maxarr(4) = ncap

  ! Extension search: 5 is taken, so 6; 999 is taken, so 1.
  call set_map(isize, 0, 1, 0, 1, 1, 0)
  irunx = 5
  call detmap(ierr, 'W', 1234, irunx, isize, title, par, data, derr, 'TEST')
  call check_i('search from 5 gives 6', irunx, 6)
  call run_record('t001234.006', got(1:2))
  call check_r('record 3 holds extension 6', got(2), 6.0)
  irunx = 999
  call detmap(ierr, 'W', 1234, irunx, isize, title, par, data, derr, 'TEST')
  call check_i('999 free', irunx, 999)
  irunx = 999
  call detmap(ierr, 'W', 1234, irunx, isize, title, par, data, derr, 'TEST')
  call check_i('999 taken wraps to 1', irunx, 1)

  ! Header-only read; the program reads the data block itself.
  liminp = 1
  call spoil(title, par, data, derr, isize)
  call detmap(ierr, 'R', 1234, 5, isize, title, par, data, derr, 'TEST')
  call check_i('header ierr', ierr, 0)
  call check_isize('header isize', isize, (/ 2, 12, 7, 0, 0, 0 /))
  call check_s('header title', title, t1)
  call check_r('header parameter 11', par(11), 180.0)
  inquire(unit=rsunit, opened=isopen)
  call check_l('header leaves the unit connected', isopen)
  read(rsunit, '(8(1x,E10.3))') (data(i), i = 1, 12)
  read(rsunit, '(8(1x,E10.3))') (derr(i), i = 1, 12)
  do i = 1, 12
    call check_r('own read of data', data(i), edited(d1(i)))
    call check_r('own read of errors', derr(i), edited(e1(i)))
  end do
  close(rsunit)
  liminp = 0
  call spoil(title, par, data, derr, isize)
  call detmap(ierr, 'R', 1234, 5, isize, title, par, data, derr, 'TEST')
  call check_i('read after close ierr', ierr, 0)
  call check_r('read after close data', data(12), edited(d1(12)))
  ! Not closed by the program: the next read still starts at record 1.
  liminp = 1
  call detmap(ierr, 'R', 1234, 5, isize, title, par, data, derr, 'TEST')
  liminp = 0
  call spoil(title, par, data, derr, isize)
  call detmap(ierr, 'R', 1234, 5, isize, title, par, data, derr, 'TEST')
  call check_i('read after an open header read', ierr, 0)
  call check_s('read after an open header read title', title, t1)
  call check_r('read after an open header read errors', derr(3), edited(e1(3)))
  inquire(unit=rsunit, opened=isopen)
  call check_l('normal read leaves the unit closed', .not. isopen)

  ! rsunit 0 means unit 31.
  rsunit = 0
  liminp = 1
  call detmap(ierr, 'R', 1234, 5, isize, title, par, data, derr, 'TEST')
  call check_i('rsunit 0 becomes 31', rsunit, 31)
  inquire(unit=31, opened=isopen)
  call check_l('header read on unit 31', isopen)
  close(31)
  liminp = 0
  rsunit = 33

  ! Counts above the tables' capacity: the tables keep what they hold.
  call big_counts_file()
  maxarr(3) = 30
  call spoil(title, par, data, derr, isize)
  call detmap(ierr, 'R', 77, 1, isize, title, par, data, derr, 'TEST')
  call check_i('big counts ierr', ierr, 0)
  call check_isize('big counts isize', isize, (/ 10, 45, 20, 2, 2, 1 /))
  call check_s('big counts text 10', qctext(10), 'line 10')
  call check_r('big counts parameter 45', par(45), 45.0)
  call check_s('big counts name 40', detmapd(40), 'name 40')
  call check_r('big counts extra 20', qcpar(20), 20.0)
  call check_r('big counts data', data(4), 4.0)
  call check_r('big counts errors', derr(4), 0.25)
  maxarr(3) = 20

  ! A map with more than 40 parameters is written whole, names past the
  ! table blank.
  call set_map(isize, 0, 45, 0, 2, 2, 1)
  irunx = 2
  call detmap(ierr, 'W', 77, irunx, isize, title, par, data, derr, 'TEST')
  call check_i('45 parameters written', ierr, 0)
  call spoil(title, par, data, derr, isize)
  detmapd(40) = 'kept'
  call detmap(ierr, 'R', 77, 2, isize, title, par, data, derr, 'TEST')
  call check_i('45 parameters read', isize(2), 45)
  call check_r('45 parameters value 45', par(45), 45.0)
  call check_s('name 40 written back', detmapd(40), 'name 40')
  call check_r('45 parameters data', derr(4), 0.25)

  if (nfail == 0) then
    write(*, '(a)') '0 failed'
  else
    write(*, '(i0,a)') nfail, ' failed'
    stop 1
  end if

contains

  ! What a value becomes through the data field: written with 1PE10.3,
  ! read with E10.3.
  real function edited(x)
    real, intent(in) :: x
    character(len=10) :: f
    write(f, '(1PE10.3)') x
    read(f, '(E10.3)') edited
  end function

  ! A map without text or extra parameters written by detmap under the free
  ! extension ext, as the program's title, par, data and derr hold it; the
  ! records 1 to 5 of its reference file written, which stays open on iu.
  subroutine written(what, ext, t, np, nx, ny, ef, ref)
    character(len=*), intent(in) :: what, t, ref
    integer, intent(in) :: ext, np, nx, ny, ef
    character(len=11) :: fname
    call set_map(isize, 0, np, 0, nx, ny, ef)
    title = t
    irunx = ext
    call detmap(ierr, 'W', 1234, irunx, isize, title, par, data, derr, 'TEST')
    call check_i(what, ierr, 0)
    write(fname, '(a,i3.3)') 't001234.', ext
    call file_stamp(fname, stamp)
    call ref_header(ref, t, 5 + np, 'SA2', 1234, ext, nx, ny, 0, np, 0, ef, 'TEST', stamp, ' ', iu)
  end subroutine

  subroutine set_map(isz, nt, np, ne, nx, ny, ef)
    integer, intent(out) :: isz(6)
    integer, intent(in) :: nt, np, ne, nx, ny, ef
    isz = (/ nt, np, ne, nx, ny, ef /)
  end subroutine

  subroutine spoil(t, p, d, e, isz)
    character(len=*), intent(out) :: t
    real, intent(out) :: p(:), d(:), e(:)
    integer, intent(out) :: isz(6)
    t = repeat('?', len(t))
    p = -7.0
    d = -7.0
    e = -7.0
    isz = -7
  end subroutine

  ! The date-time text of record 5 of a written file.
  subroutine file_stamp(fname, s)
    character(len=*), intent(in) :: fname
    character(len=20), intent(out) :: s
    character(len=4) :: p
    integer :: k
    open(60, file=fname, status='old')
    do k = 1, 4
      read(60, *)
    end do
    read(60, '(A4,2X,A20)') p, s
    close(60)
  end subroutine

  subroutine run_record(fname, v)
    character(len=*), intent(in) :: fname
    real, intent(out) :: v(2)
    integer :: k(6)
    open(60, file=fname, status='old')
    read(60, *)
    read(60, *)
    read(60, '(8I10)') k
    close(60)
    v = real(k(1:2))
  end subroutine

  ! Records 1 to 5 of a reference file, with the formats of the file.
  subroutine ref_header(fname, t, nl, inst, run, ext, nx, ny, nt, np, ne, ef, prog, s, mask, u)
    character(len=*), intent(in) :: fname, t, inst, prog, s, mask
    integer, intent(in) :: nl, run, ext, nx, ny, nt, np, ne, ef
    integer, intent(out) :: u
    character(len=50) :: t50
    character(len=4) :: p4
    character(len=30) :: m30
    t50 = t
    p4 = prog
    m30 = mask
    u = 61
    open(u, file=fname, status='replace')
    write(u, "(A,I5,' lines+ I(x,y)//errI(x,y)')") t50, nl
    write(u, "('OKR  SANS ',a3,'   ')") inst
    write(u, '(8I10)') run, ext, nx, ny, nl - 2, 0
    write(u, '(8I10)') 2, nt, np, ne, 0, ef
    write(u, '(A4,2X,A20,4X,A30)') p4, s, m30
  end subroutine

  ! A file whose counts pass the limits but not the tables: 12 text lines,
  ! 45 parameters, 23 extra parameters.
  subroutine big_counts_file()
    integer :: k
    character(len=30) :: nm
    character(len=80) :: ln
    open(62, file='t000077.001', status='replace')
    write(62, "(A,I5,' lines+ I(x,y)//errI(x,y)')") 'Big counts', 5 + 12 + 45 + 5
    write(62, "('OKR  SANS ',a3,'   ')") 'D11'
    write(62, '(8I10)') 77, 1, 2, 2, 5 + 12 + 45 + 5 - 2, 0
    write(62, '(8I10)') 2, 12, 45, 23, 0, 1
    write(62, '(A4,2X,A20,4X,A30)') 'BIG ', ' 1-Jan-2026 00:00:00', ' '
    do k = 1, 12
      write(ln, '(a,i0)') 'line ', k
      write(62, '(A80)') ln
    end do
    do k = 1, 45
      write(nm, '(a,i0)') 'name ', k
      write(62, "(F10.4,' ! ',A30)") real(k), nm
    end do
    write(62, '(5E16.8)') (real(k), k = 1, 23)
    write(62, '(8(1x,1PE10.3))') 1.0, 2.0, 3.0, 4.0
    write(62, '(8(1x,1PE10.3))') 0.25, 0.25, 0.25, 0.25
    close(62)
  end subroutine

  subroutine check_isize(what, got, want)
    character(len=*), intent(in) :: what
    integer, intent(in) :: got(6), want(6)
    if (any(got /= want)) then
      write(*, '(a,a,6i8,a,6i8)') 'FAIL ', what, got, ' want', want
      call tally_fail()
    end if
  end subroutine

end program
