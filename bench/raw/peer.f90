! The same raw read done by the Fortran runtime alone: same unit, same
! formats, same checks, record by record.
subroutine peerrd(ierr, fname, inst, idnt10, idnt20, ntext, text, nrp1, rpar1, nrp2, rpar2, &
     nrp3, rpar3, nipar, ipar, nlast, ncount, counts)
  implicit none
  integer :: ierr, ntext, nrp1, nrp2, nrp3, nipar, nlast, ncount
  character(len=*) :: fname
  character(len=4) :: inst
  character(len=10) :: idnt10
  character(len=20) :: idnt20
  character(len=1) :: text(*)
  real :: rpar1(*), rpar2(*), rpar3(*)
  integer :: ipar(*), counts(*)
  integer :: medpar(156)
  common /peermd/ medpar
  character(len=8) :: mark
  integer :: i, n, nskip, nrun, nver, h(5), ios
  inst = ' '
  idnt10 = ' '
  idnt20 = ' '
  ntext = 0
  nlast = 0
  do i = 1, 512
    rpar1(i) = 0.0
    rpar2(i) = 0.0
    rpar3(i) = 0.0
    ipar(i) = 0
    text(i) = ' '
  end do
  ierr = -1
  open(34, file=fname, status='old', form='formatted', access='sequential', action='read', iostat=ios)
  if (ios /= 0) return
  read(34, '(a)', iostat=ios) mark
  if (ios /= 0 .or. mark /= 'RRRRRRRR') goto 90
  read(34, '(10i8)', iostat=ios) nrun, nskip, nver
  if (ios /= 0 .or. nver > 1) goto 90
  call pskip(nskip)
  read(34, '(a)', iostat=ios) mark
  if (ios /= 0) goto 90
  read(34, '(10i8)', iostat=ios) n, nskip
  if (ios /= 0) goto 90
  call pskip(nskip)
  read(34, '(3a)', iostat=ios) inst, idnt10, idnt20
  if (ios /= 0 .or. inst /= 'QX1 ') goto 90

  read(34, '(a)', iostat=ios) mark
  if (ios /= 0 .or. mark /= 'IIIIIIII') goto 90
  read(34, '(10i8)', iostat=ios) n, nskip
  if (ios /= 0 .or. n /= 156) goto 90
  call pskip(nskip)
  read(34, '(10i8)', iostat=ios) (medpar(i), i = 1, 156)
  if (ios /= 0) goto 90
  read(34, '(a)', iostat=ios) mark
  if (ios /= 0 .or. mark /= 'AAAAAAAA') goto 90
  read(34, '(10i8)', iostat=ios) ntext, nskip
  if (ios /= 0) goto 90
  call pskip(nskip)
  if (ntext > 512) goto 90
  read(34, '(80a1)', iostat=ios) (text(i), i = 1, ntext)
  if (ios /= 0) goto 90
  call preals(nrp1, rpar1)
  if (ios /= 0) goto 90
  call preals(nrp2, rpar2)
  if (ios /= 0) goto 90
  call preals(nrp3, rpar3)
  if (ios /= 0) goto 90
  read(34, '(a)', iostat=ios) mark
  if (ios /= 0 .or. mark /= 'IIIIIIII') goto 90
  read(34, '(10i8)', iostat=ios) nipar, nskip
  if (ios /= 0 .or. nipar > 512) goto 90
  call pskip(nskip)
  read(34, '(10i8)', iostat=ios) (ipar(i), i = 1, nipar)
  if (ios /= 0) goto 90

  ncount = 0
  do
    do
      read(34, '(a)', iostat=ios) mark
      if (ios /= 0) goto 90
      if (mark == 'SSSSSSSS') exit
    end do
    read(34, '(10i8)', iostat=ios) h
    if (ios /= 0) goto 90
    call pskip(h(5))
    read(34, '(a)', iostat=ios) mark
    if (ios /= 0 .or. mark /= 'IIIIIIII') goto 90
    read(34, '(10i8)', iostat=ios) nlast, nskip
    if (ios /= 0 .or. nlast < 0) goto 90
    call pskip(nskip)
    if (ncount + nlast > 262144) goto 90
    read(34, '(10i8)', iostat=ios) (counts(ncount + i), i = 1, nlast)
    if (ios /= 0) goto 90
    ncount = ncount + nlast
    if (h(2) == 0) exit
  end do
  ierr = 0
90 close(34)
contains
  subroutine pskip(k)
    integer, intent(in) :: k
    integer :: j, is
    do j = 1, k
      read(34, '(1x)', iostat=is)
      if (is /= 0) return
    end do
  end subroutine
  subroutine preals(nr, rp)
    integer :: nr
    real :: rp(*)
    integer :: j
    read(34, '(a)', iostat=ios) mark
    if (ios /= 0) return
    if (mark /= 'FFFFFFFF') then
      ios = 1
      return
    end if
    read(34, '(10i8)', iostat=ios) nr, nskip
    if (ios /= 0) return
    if (nr > 512) then
      ios = 1
      return
    end if
    call pskip(nskip)
    read(34, '(5e16.8)', iostat=ios) (rp(j), j = 1, nr)
  end subroutine
end subroutine
