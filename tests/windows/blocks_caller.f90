! A caller that declares every shared block itself (the include file) and
! brings its own outside routines (own_outside.f90). It prints the blocks'
! program-load values before any library call, then one line per way the
! blocks and routines are shared: the library writes a block and the caller
! reads it, the caller writes one and the library obeys, and each outside
! routine the library calls is the caller's.
program blocks_caller
  implicit none
  include 'reducelib.inc'
  integer :: nuser, ntoup, nflush, nsasas, nerase
  common /owncnt/ nuser, ntoup, nflush, nsasas, nerase
  character(len=1) :: text(512)
  ! The map arrays as large as /maxarr/ lets the 2-D unit fill them.
  real :: rp1(512), rp2(512), rp3(512), par(128), xq(5), sq(5), esq(5)
  real :: data(102400), derr(102400)
  integer :: ipar(512), counts(100), isize(6)
  integer :: ierr, ntext, nrp1, nrp2, nrp3, nipar, nlast, ncount, irunx, npts, n, i
  character(len=4) :: inst
  character(len=10) :: id10
  character(len=20) :: id20
  character(len=80) :: title

  write(*, '(a,4i8)') 'load maxtof', maxtof
  write(*, '(a,i4,i4,i4,i4)') 'load tofofc lmminp ttyio', tofofc, lmminp, ttyin, ttyout
  write(*, '(a,5i6)') 'load qclim', qclim
  write(*, '(2a)') 'load qcsnam(4) ', trim(qcsnam(4))
  write(*, '(2a)') 'load qcrnam(4) ', trim(qcrnam(4))
  write(*, '(a,2i4)') 'load inwinc', winit, inwin2
  nuser = 0; ntoup = 0; nflush = 0; nsasas = 0; nerase = 0

  ! The library writes: the name of the raw file it tried, in /devfil/.
  call numrd(ierr, 4321, inst, id10, id20, ntext, text, nrp1, rp1, nrp2, rp2, nrp3, rp3, &
       nipar, ipar, nlast, ncount, counts)
  write(*, '(a,i3,2a)') 'numrd ierr', ierr, ' devfil ', trim(devfil)

  ! The caller writes: at most 3 points in /qcurvl/, so the 5 points
  ! written are refused when read back.
  par = 0
  title = 'blocks caller'
  do i = 1, 5
    xq(i) = 0.01 * i; sq(i) = 1.0; esq(i) = 0.1
  end do
  irunx = 1
  npts = 5
  call qcurv(ierr, 'W', 1234, irunx, title, par, npts, xq, sq, esq, 'BLK1')
  write(*, '(a,i3,i3)') 'qcurv write 5 points: ierr ext', ierr, irunx
  qclim(2) = 3
  call qcurv(ierr, 'R', 1234, irunx, title, par, npts, xq, sq, esq, 'BLK1')
  write(*, '(a,i3)') 'qcurv read over a limit of 3: ierr', ierr

  ! The dialogue: its prompt goes through the caller's flusht.
  tprompt = 'value'
  nwant = 1
  call kbline
  write(*, '(a,i3,f8.3)') 'kbline', kbstat, tval(1)

  ! The 2-D unit's raw read (extension 0) goes through the caller's sasas.
  isize = 0
  call detmap(ierr, 'R', 42, 0, isize, title, par, data, derr, 'RAWT')
  write(*, '(a,i3)') 'detmap raw read ierr', ierr

  call plot_part(n)
  write(*, '(a,5i3)') 'own userlog toup flusht sasas erase called', nuser, ntoup, nflush, nsasas, &
       n * nerase
end program
