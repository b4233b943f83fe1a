! A reduction program reading raw runs: every result argument and block is
! checked after each call, with guard cells around the arrays it passes.
! The runs are written by make_cases; their values follow from the run
! number (fixtures/raw/rawwrite.h).
program raw_caller
  use, intrinsic :: iso_c_binding
  implicit none
  include 'reducelib_raw.inc'
  interface
    integer(c_int) function c_setenv(name, value, over) bind(c, name='setenv')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: name(*), value(*)
      integer(c_int), value :: over
    end function
    integer(c_int) function c_unsetenv(name) bind(c, name='unsetenv')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: name(*)
    end function
  end interface
  integer, parameter :: ng = 8, mt = 512, mc = 262100, none = -99
  character(len=1) :: text(1-ng:mt+ng)
  real :: rp1(1-ng:mt+ng), rp2(1-ng:mt+ng), rp3(1-ng:mt+ng)
  integer :: ipar(1-ng:mt+ng), counts(1-ng:mc+ng)
  integer :: ierr, ntext, nrp1, nrp2, nrp3, nipar, nlast, ncount
  character(len=4) :: inst
  character(len=10) :: id10
  character(len=20) :: id20
  character(len=8) :: mark
  character(len=80) :: line
  integer :: nfail, i, k, nblk, ios, lim(8), nu
  integer :: extra       ! counts stored beyond ncount by a failing read
  integer :: lim_before  ! lmminp before the call
  logical :: op
  nfail = 0
  extra = 0

  call env('QEV_DATA_PATH', 'raw/')
  call env('QEV_INSTRUMENT', 'QX1')
  call env('QEV_DEBUG', '')

  ! Whole runs and the block limit.
  call rd(1)
  call check('three spectra of 100', 1, 0, 7, 200, [31, 5, 0], 17, 100, 300, &
       'QX1 ', 'sample 01', 'first raw run')
  call expect(devfil == 'raw/000001' .and. devfii == 11, 'name of run 1 in devfil')
  lim = [1, 6, 3, 0, 7, 1000, -1000, -1]
  do k = 1, size(lim)
    lmminp = lim(k)
    call rd(1)
    select case (lim(k))
    case (1)
      call check('limit 1', 1, 0, 1, 0, [none, none, none], none, 0, none, 'QX1 ', 'sample 01', 'first raw run')
    case (6)
      call check('limit 6', 1, 0, 6, 200, [31, 5, 0], 17, 0, none, 'QX1 ', 'sample 01', 'first raw run')
    case (3)
      call check('limit 3', 1, 0, 3, 200, [31, none, none], none, 0, none, 'QX1 ', 'sample 01', 'first raw run')
    case default
      call check('limit 0, 7 and above, below 0', 1, 0, 7, 200, [31, 5, 0], 17, 100, 300, &
           'QX1 ', 'sample 01', 'first raw run')
    end select
  end do
  lmminp = -1

  ! Trace on, then a value that begins with a blank.
  call env('QEV_DEBUG', 'yes')
  call rd(1)
  call check('trace of a whole run', 1, 0, 7, 200, [31, 5, 0], 17, 100, 300, &
       'QX1 ', 'sample 01', 'first raw run')
  call rd(0)
  call check('trace of run 0', 0, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call env('QEV_DEBUG', ' yes')
  call rd(7)
  call check('debug value beginning with a blank', 7, 0, 7, 30, [4, 3, 2], 5, 12, 12, 'QX1 ', 'sample', 'fixture run')
  call env('QEV_DEBUG', '')

  ! The unit of tofofc.
  tofofc = 40
  call rd(7)
  call check('unit 40', 7, 0, 7, 30, [4, 3, 2], 5, 12, 12, 'QX1 ', 'sample', 'fixture run')
  tofofc = 0
  call rd(7)
  call check('unit 0', 7, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  tofofc = -3
  call rd(7)
  call check('unit -3', 7, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  open(newunit=nu, file='own.txt', status='replace')
  tofofc = nu
  call rd(7)
  call check('unit numbered by the runtime', 7, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  inquire(unit=nu, opened=op)
  call expect(op, 'a unit numbered by the runtime stays open')
  close(nu)
  tofofc = 34

  ! Limits of maxtof changed by the caller.
  maxtof(1) = 100
  call rd(1)
  call check('text limit 100', 1, -1, 1, 200, [none, none, none], none, 0, none, 'QX1 ', 'sample 01', 'first raw run')
  maxtof(1) = 200
  call rd(1)
  call check('text limit 200', 1, 0, 7, 200, [31, 5, 0], 17, 100, 300, 'QX1 ', 'sample 01', 'first raw run')
  maxtof(1) = 512
  maxtof(2) = 30
  call rd(1)
  call check('parameter limit 30', 1, -1, 2, 200, [31, none, none], none, 0, none, 'QX1 ', 'sample 01', 'first raw run')
  maxtof(2) = 512
  maxtof(4) = 299
  call rd(1)
  call check('count limit 299', 1, -1, 7, 200, [31, 5, 0], 17, 100, 200, 'QX1 ', 'sample 01', 'first raw run')
  maxtof(4) = 300
  call rd(1)
  call check('count limit 300', 1, 0, 7, 200, [31, 5, 0], 17, 100, 300, 'QX1 ', 'sample 01', 'first raw run')
  maxtof(4) = 262100

  ! The data path.
  call unenv('QEV_DATA_PATH')
  call rd(7)
  call check('no data path', 7, 0, 7, 30, [4, 3, 2], 5, 12, 12, 'QX1 ', 'sample', 'fixture run')
  call expect(devfil == '000007' .and. devfii == 7, 'name without a data path')
  call env('QEV_DATA_PATH', 'raw')
  call rd(7)
  call check('no trailing separator', 7, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call env('QEV_DATA_PATH', 'raw/' // repeat('x', 57))
  call rd(7)
  call check('data path over 60 characters', 7, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call expect(devfii == 67 .and. devfil == 'raw/' // repeat('x', 56) // '000007', 'name of 66 characters')
  call env('QEV_DATA_PATH', 'raw/')

  ! The instrument.
  call unenv('QEV_INSTRUMENT')
  call rd(1)
  call check('no instrument configured', 1, -1, 0, 0, [none, none, none], none, 0, none, &
       'QX1 ', 'sample 01', 'first raw run')
  call rd(2)
  call check('blank instrument field, none configured', 2, 0, 7, 30, [4, 3, 2], 5, 12, 12, '    ', 'sample', 'fixture run')
  call env('QEV_INSTRUMENT', 'qx1')
  call rd(7)
  call check('configured name upper-cased', 7, 0, 7, 30, [4, 3, 2], 5, 12, 12, 'QX1 ', 'sample', 'fixture run')
  call env('QEV_INSTRUMENT', 'QX1')
  call rd(2)
  call check('blank instrument field', 2, -1, 0, 0, [none, none, none], none, 0, none, '    ', 'sample', 'fixture run')
  call rd(6)
  call check('another instrument', 6, -1, 0, 0, [none, none, none], none, 0, none, 'QX2 ', 'sample', 'fixture run')

  ! Head of the file.
  call rd(3)
  call check('version 0, short count line, implied decimals', 3, 0, 7, 80, [12, 0, 0], 10, 10, 10, &
       'QX1 ', 'sample', 'fixture run')
  call rd(4)
  call check('version 2', 4, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call rd(5)
  call check('stored run number differs', 5, 0, 7, 30, [4, 3, 2], 5, 12, 12, 'QX1 ', 'sample', 'fixture run')
  call rd(999999)
  call check('run 999999', 999999, 0, 7, 30, [4, 3, 2], 5, 12, 12, 'QX1 ', 'sample', 'fixture run')
  call expect(devfil == 'raw/999999', 'name of run 999999')
  call rd(-1)
  call check('run -1', -1, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call rd(1000000)
  call check('run 1000000', 1000000, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call rd(8)
  call check('missing run', 8, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call rd(25)
  call check('bad run marker', 25, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call rd(26)
  call check('empty file', 26, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call rd(28)
  call check('end after the run marker', 28, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call rd(27)
  call check('end after the run line', 27, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')
  call rd(36)
  call check('no identification line', 36, -1, 0, 0, [none, none, none], none, 0, none, '', '', '')

  ! Counts at the limits.
  call rd(10)
  call check('512 text, 512 reals, 512 integers', 10, 0, 7, 512, [512, 512, 0], 512, 3, 3, 'QX1 ', 'sample', 'fixture run')
  call rd(11)
  call check('513 text characters', 11, -1, 1, 513, [none, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(14)
  call check('513 reals in block 1', 14, -1, 2, 10, [513, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(12)
  call check('513 reals in block 2', 12, -1, 3, 10, [2, 513, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(13)
  call check('513 integer parameters', 13, -1, 5, 10, [2, 2, 2], 513, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(15)
  call check('155 instrument integers', 15, -1, 0, 0, [none, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(16)
  call check('157 instrument integers', 16, -1, 0, 0, [none, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(17)
  call check('262100 counts', 17, 0, 7, 0, [0, 0, 0], 0, 62100, 262100, 'QX1 ', 'sample', 'fixture run')
  call rd(18)
  call check('262101 counts', 18, -1, 7, 0, [0, 0, 0], 0, 62101, 200000, 'QX1 ', 'sample', 'fixture run')

  ! Damaged bodies.
  call rd(20)
  call check('bad instrument-integer marker', 20, -1, 0, 0, [none, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(21)
  call check('bad text marker', 21, -1, 1, 0, [none, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(22)
  call check('bad marker of block 2', 22, -1, 3, 30, [4, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(23)
  call check('bad integer marker', 23, -1, 5, 30, [4, 3, 2], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(24)
  call check('bad data marker', 24, -1, 7, 30, [4, 3, 2], 5, 0, 0, 'QX1 ', 'sample', 'fixture run')
  call rd(29)
  call check('no spectrum', 29, -1, 7, 30, [4, 3, 2], 5, 0, 0, 'QX1 ', 'sample', 'fixture run')
  call rd(32)
  call check('end after a spectrum marker', 32, -1, 7, 30, [4, 3, 2], 5, 0, 0, 'QX1 ', 'sample', 'fixture run')
  call rd(30)
  call check('second spectrum missing', 30, -1, 7, 30, [4, 3, 2], 5, 12, 12, 'QX1 ', 'sample', 'fixture run')
  extra = 10
  call rd(31)
  call check('counts cut short', 31, -1, 7, 30, [4, 3, 2], 5, 25, 12, 'QX1 ', 'sample', 'fixture run')
  extra = 0
  call rd(33)
  call check('negative spectrum count', 33, -1, 7, 30, [4, 3, 2], 5, -5, 12, 'QX1 ', 'sample', 'fixture run')
  call rd(34)
  call check('negative text count', 34, -1, 1, -3, [none, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(35)
  call check('count not a number', 35, -1, 2, 30, [none, none, none], none, 0, none, 'QX1 ', 'sample', 'fixture run')
  call rd(37)
  call check('last line without its line end', 37, 0, 7, 30, [4, 3, 2], 5, 12, 12, 'QX1 ', 'sample', 'fixture run')

  ! A file of the caller's own on the unit is closed by a failing call.
  open(34, file='own.txt', status='replace')
  write(34, '(a)') 'own'
  call rd(0)
  inquire(unit=34, opened=op)
  call expect(.not. op, 'own unit closed by a failing call')
  ! ... and by a good read, which then reads the run and not the caller's file.
  open(34, file='own.txt', status='replace')
  write(34, '(a)') 'own'
  call rd(1)
  call check('own unit closed by a good read', 1, 0, 7, 200, [31, 5, 0], 17, 100, 300, &
       'QX1 ', 'sample 01', 'first raw run')

  ! skipp on a unit the caller opened, then the caller's own READ.
  open(34, file='raw/000001', status='old')
  call skipp(0)
  call skipp(-3)
  read(34, '(a)') mark
  call expect(mark == 'RRRRRRRR', 'skipp of 0 and -3 pass over nothing')
  call skipp(1)
  read(34, '(a)') line
  call expect(line == 'head line one', 'skipp of 1 passes over the run line')
  call skipp(100000)
  read(34, '(a)', iostat=ios) line
  call expect(ios /= 0, 'skipp past the end of the file returns')
  close(34)

  ! intf after the caller has read the head itself.
  do k = 1, 2
    open(34, file='raw/000001', status='old')
    read(34, '(a)') mark
    read(34, '(10i8)') i, nblk, ios
    call skipp(nblk)
    read(34, '(a)') mark
    read(34, '(10i8)') i, nblk
    call skipp(nblk)
    read(34, '(a)') line
    call preset()
    ntext = none
    nlast = none
    ierr = -1
    if (k == 1) then
      nblk = -1
      call intf(ierr, 1, nblk, ntext, text(1), nrp1, rp1(1), nrp2, rp2(1), nrp3, rp3(1), &
           nipar, ipar(1), nlast, ncount, counts(1))
      call expect(nblk == -8, 'intf counts the block limit down')
      call intf_check('intf, whole body', 0, 7, 200, [31, 5, 0], 17, 100, 300)
    else
      nblk = 2
      call intf(ierr, 0, nblk, ntext, text(1), nrp1, rp1(1), nrp2, rp2(1), nrp3, rp3(1), &
           nipar, ipar(1), nlast, ncount, counts(1))
      call expect(nblk == 0, 'intf stops at a limit of 0')
      call intf_check('intf, two blocks traced', 0, 2, 200, [none, none, none], none, none, none)
    end if
  end do

  if (nfail == 0) then
    write(*, '(a)') '0 failed'
  else
    write(*, '(i0,a)') nfail, ' failed'
    stop 1
  end if
contains
  subroutine env(name, value)
    character(len=*), intent(in) :: name, value
    integer(c_int) :: r
    r = c_setenv(name // c_null_char, value // c_null_char, 1_c_int)
  end subroutine

  subroutine unenv(name)
    character(len=*), intent(in) :: name
    integer(c_int) :: r
    r = c_unsetenv(name // c_null_char)
  end subroutine

  ! Sentinels in every cell and guard cell, and in the counts that numrd
  ! leaves as they are.
  subroutine preset()
    text = '#'
    rp1 = -7.0; rp2 = -7.0; rp3 = -7.0
    ipar = -7
    counts = -7
    medpar = -1
    nrp1 = none; nrp2 = none; nrp3 = none; nipar = none; ncount = none
    inst = '@@@@'; id10 = repeat('@', 10); id20 = repeat('@', 20)
  end subroutine

  subroutine rd(numor)
    integer, intent(in) :: numor
    call preset()
    ntext = none
    nlast = none
    ierr = 5
    lim_before = lmminp
    call numrd(ierr, numor, inst, id10, id20, ntext, text(1), nrp1, rp1(1), nrp2, rp2(1), &
         nrp3, rp3(1), nipar, ipar(1), nlast, ncount, counts(1))
  end subroutine

  subroutine expect(ok, what)
    logical, intent(in) :: ok
    character(len=*), intent(in) :: what
    if (ok) then
      write(*, '(a)') 'ok   ' // what
    else
      write(*, '(a)') 'FAIL ' // what
      nfail = nfail + 1
    end if
  end subroutine

  ! Result arguments after a numrd call. nfill: how many body blocks the
  ! reader got to (their cells hold the run's values; the cells of the
  ! others hold what the entry put there).
  subroutine check(what, numor, ierr_w, nfill, ntext_w, nrp_w, nipar_w, nlast_w, ncount_w, &
       inst_w, id10_w, id20_w)
    character(len=*), intent(in) :: what, inst_w, id10_w, id20_w
    integer, intent(in) :: numor, ierr_w, nfill, ntext_w, nrp_w(3), nipar_w, nlast_w, ncount_w
    character(len=200) :: why
    why = ''
    if (ierr /= ierr_w) why = trim(why) // ' ierr'
    if (inst /= inst_w .or. id10 /= id10_w .or. id20 /= id20_w) why = trim(why) // ' identification'
    if (lmminp /= lim_before) why = trim(why) // ' lmminp'
    if (tofofc > 0) then
      inquire(unit=tofofc, opened=op)
      if (op) why = trim(why) // ' unit left open'
    end if
    call body(numor, nfill, ntext_w, nrp_w, nipar_w, nlast_w, ncount_w, why)
    if (why == '') then
      write(*, '(a)') 'ok   ' // what
    else
      write(*, '(a)') 'FAIL ' // what // ':' // trim(why)
      nfail = nfail + 1
    end if
  end subroutine

  subroutine intf_check(what, ierr_w, nfill, ntext_w, nrp_w, nipar_w, nlast_w, ncount_w)
    character(len=*), intent(in) :: what
    integer, intent(in) :: ierr_w, nfill, ntext_w, nrp_w(3), nipar_w, nlast_w, ncount_w
    character(len=200) :: why
    why = ''
    if (ierr /= ierr_w) why = trim(why) // ' ierr'
    inquire(unit=34, opened=op)
    if (op) why = trim(why) // ' unit left open'
    ! intf itself clears nothing: the cells not read keep the sentinels.
    call body(1, nfill, ntext_w, nrp_w, nipar_w, nlast_w, ncount_w, why, .false.)
    if (why == '') then
      write(*, '(a)') 'ok   ' // what
    else
      write(*, '(a)') 'FAIL ' // what // ':' // trim(why)
      nfail = nfail + 1
    end if
  end subroutine

  subroutine body(numor, nfill, ntext_w, nrp_w, nipar_w, nlast_w, ncount_w, why, cleared)
    integer, intent(in) :: numor, nfill, ntext_w, nrp_w(3), nipar_w, nlast_w, ncount_w
    character(len=*), intent(inout) :: why
    logical, intent(in), optional :: cleared
    logical :: clr
    integer :: j, b
    character(len=1) :: cw
    integer :: iw
    clr = .true.
    if (present(cleared)) clr = cleared
    if (ntext /= ntext_w) why = trim(why) // ' ntext'
    if (nrp1 /= nrp_w(1) .or. nrp2 /= nrp_w(2) .or. nrp3 /= nrp_w(3)) why = trim(why) // ' nrp'
    if (nipar /= nipar_w) why = trim(why) // ' nipar'
    if (nlast /= nlast_w) why = trim(why) // ' nlast'
    if (ncount /= ncount_w) why = trim(why) // ' ncount'
    do j = 1, 156
      iw = -1
      if (nfill >= 1) iw = mod(numor, 1000) * 1000 + j
      if (medpar(j) /= iw) then
        why = trim(why) // ' medpar'
        exit
      end if
    end do
    do j = 1 - ng, mt + ng
      cw = '#'
      if (clr .and. j >= 1 .and. j <= maxtof(1)) cw = ' '
      if (nfill >= 2 .and. j >= 1 .and. j <= ntext) cw = achar(32 + mod(j * 7 + numor, 95))
      if (text(j) /= cw) then
        why = trim(why) // ' text'
        exit
      end if
    end do
    do b = 1, 3
      do j = 1 - ng, mt + ng
        if (rpar(b, j) /= rwant(b, j, nfill, clr)) then
          why = trim(why) // ' rpar' // achar(48 + b)
          exit
        end if
      end do
    end do
    do j = 1 - ng, mt + ng
      iw = -7
      if (clr .and. j >= 1 .and. j <= maxtof(2)) iw = 0
      if (nfill >= 6 .and. j >= 1 .and. j <= nipar) iw = mod(numor, 1000) - 3 * j
      if (ipar(j) /= iw) then
        why = trim(why) // ' ipar'
        exit
      end if
    end do
    do j = 1 - ng, mc + ng
      iw = -7
      if (nfill >= 7 .and. j >= 1 .and. j <= ncount + extra) iw = mod(j * 37 + numor, 100000)
      if (counts(j) /= iw) then
        why = trim(why) // ' counts'
        exit
      end if
    end do
  end subroutine

  real function rpar(bb, jj)
    integer, intent(in) :: bb, jj
    select case (bb)
    case (1); rpar = rp1(jj)
    case (2); rpar = rp2(jj)
    case default; rpar = rp3(jj)
    end select
  end function
  real function rwant(bb, jj, nfill, clr)
    integer, intent(in) :: bb, jj, nfill
    logical, intent(in) :: clr
    integer :: nb
    nb = nrp1
    if (bb == 2) nb = nrp2
    if (bb == 3) nb = nrp3
    rwant = -7.0
    if (clr .and. jj >= 1 .and. jj <= maxtof(2)) rwant = 0.0
    if (nfill >= bb + 2 .and. jj >= 1 .and. jj <= nb) then
      rwant = real(bb * 100) + real(jj) * 0.25
      if (mod(jj, 2) == 1) rwant = -rwant
    end if
  end function
end program
