! Title variables of any length through the writers of both file kinds:
! record 1 keeps the title in columns 1-50 and the line count in 51-55, as
! the runtime's own READ of the written file shows, and the file reads back
! with the title it was given.
program title_fields
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  character(len=10) :: t10
  character(len=50) :: t50
  character(len=80) :: t80
  integer :: nfail
  common /tally/ nfail
  nfail = 0
  maxarr(4) = 4  ! the callers' arrays hold 4 cells

  ! 2-D files: a shorter title padded on the right, a longer one cut.
  t10 = 'short'
  call map_case('detmap len 10', 1, t10, 'short', .false.)
  t50 = 'fifty columns, the layout''s own length'
  call map_case('detmap len 50', 2, t50, t50, .false.)
  t80 = repeat('L', 49) // 'Mxyz tail'
  call map_case('detmap len 80', 3, t80, repeat('L', 49) // 'M', .false.)
  call map_case('dnout len 80', 4, t80, repeat('L', 49) // 'M', .true.)
  t10 = 'dn short'
  call map_case('dnout len 10', 5, t10, 'dn short', .true.)

  ! Curves: the variable right-aligned in 50 columns, as their layout says;
  ! cut when longer.
  t10 = 'curve'
  call curve_case('qcurv len 10', 1, t10, repeat(' ', 40) // 'curve')
  call curve_case('qcurv len 80', 2, t80, repeat('L', 49) // 'M')

  write(*, '(i0,a)') nfail, ' failed'
  if (nfail /= 0) stop 1
contains

  ! Record 1 of the file as the runtime reads it: the title columns and the count.
  subroutine record1(what, name, want, count)
    character(len=*), intent(in) :: what, name, want
    integer, intent(in) :: count
    character(len=50) :: got
    integer :: n, ios
    n = -1
    open(40, file=name, status='old', action='read')
    read(40, '(a50,i5)', iostat=ios) got, n
    close(40)
    call check_i(what // ': record 1 readable', ios, 0)
    call check_s(what // ': columns 1-50', got, want)
    call check_i(what // ': line count in 51-55', n, count)
  end subroutine

  ! A map written through detmap, or through dnout directly (direct), and
  ! read back through detmap.
  subroutine map_case(what, run, title, want, direct)
    character(len=*), intent(in) :: what, want
    integer, intent(in) :: run
    character(len=*) :: title
    logical, intent(in) :: direct
    integer :: ierr, irunx, isize(6)
    real :: par(128), data(4), derr(4)
    character(len=50) :: back
    character(len=11) :: name
    isize = (/ 0, 3, 0, 2, 2, 0 /)
    par = 1.0
    data = 2.0
    irunx = 1
    ierr = 0
    if (direct) then
      call dnout(ierr, run, irunx, isize, title, par, data, derr)
    else
      call detmap(ierr, 'W', run, irunx, isize, title, par, data, derr, 'TEST')
    end if
    call check_i(what // ': written', ierr, 0)
    write(name, '(a,i6.6,a,i3.3)') 't', run, '.', irunx
    call record1(what, name, want, 8)
    call detmap(ierr, 'R', run, irunx, isize, back, par, data, derr, 'TEST')
    call check_i(what // ': read back', ierr, 0)
    call check_s(what // ': title read back', back, want)
  end subroutine

  subroutine curve_case(what, run, title, want)
    character(len=*), intent(in) :: what, want
    integer, intent(in) :: run
    character(len=*) :: title
    integer :: ierr, irunx, npts
    real :: par(40), q(2), s(2), e(2)
    character(len=50) :: back
    character(len=11) :: name
    par = 0.0
    q = (/ 0.1, 0.2 /)
    s = 1.0
    e = 0.5
    npts = 2
    irunx = 1
    call qcurv(ierr, 'W', run, irunx, title, par, npts, q, s, e, 'TEST')
    call check_i(what // ': written', ierr, 0)
    write(name, '(a,i6.6,a,i3.3)') 'g', run, '.', irunx
    call record1(what, name, want, 40)
    call qcurv(ierr, 'R', run, irunx, back, par, npts, q, s, e, 'TEST')
    call check_i(what // ': read back', ierr, 0)
    call check_s(what // ': title read back', back, want)
  end subroutine
end program
