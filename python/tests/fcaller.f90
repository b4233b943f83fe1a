! A reduction program that writes and reads the suite's files through qcurv
! and detmap, for the Python tests. Its first input line says what to do:
!   write-curve, write-map: then the title, the program tag, the instrument,
!     the mask file name (blank: no mask), then list-directed
!     "run ext n ny ntext npar haserr", the extra text lines, the extra
!     parameters, the 32 descriptor values and the points (q, i, di of each)
!     or the cells (data, then the errors when haserr is 1);
!     prints "ierr ext".
!   read-curve, read-map: then "run ext"; prints every field, reals as the
!     hexadecimal of their bits (only "ierr -1" after a failure).
!   read-raw: then the run; numrd's messages and "ierr N".
program fcaller
  implicit none
  include 'reducelib.inc'
  integer, parameter :: ncap = 102400
  character(len=16) :: what
  character(len=50) :: title
  character(len=4) :: prog, inst
  character(len=30) :: maskfile
  integer :: irun, irunx, n, ny, ntx, npx, haserr, ierr, k, isize(6)
  real :: par(128), q(ncap), s(ncap), e(ncap)

  title = ' '
  read(5, '(a)') what
  select case (trim(what))
  case ('write-curve', 'write-map')
    read(5, '(a)') title
    read(5, '(a)') prog
    read(5, '(a)') inst
    read(5, '(a)') maskfile
    read(5, *) irun, irunx, n, ny, ntx, npx, haserr
    do k = 1, ntx
      read(5, '(a)') qctext(k)
    end do
    if (npx > 0) read(5, *) qcpar(1:npx)
    par = 0.0
    read(5, *) par(1:32)
    rginam = inst
    if (trim(what) == 'write-curve') then
      read(5, *) (q(k), s(k), e(k), k = 1, n)
      qcxcnt(1) = ntx
      qcxcnt(2) = npx
      mskstt = ' '
      if (maskfile /= ' ') then
        mskstt = 'OLD MASK'
        mskfil = maskfile
      end if
      call qcurv(ierr, 'W', irun, irunx, title, par, n, q, s, e, prog)
    else
      read(5, *) q(1:n * ny)
      if (haserr == 1) read(5, *) e(1:n * ny)
      mskstt = ' '
      if (maskfile /= ' ') then
        mskstt = 'NEW MASK'
        mskfil = maskfile
      end if
      isize = (/ ntx, 32, npx, n, ny, haserr /)
      maxarr(3) = 20
      call detmap(ierr, 'W', irun, irunx, isize, title, par, q, e, prog)
    end if
    write(6, '(i0,1x,i0)') ierr, irunx
  case ('read-curve')
    read(5, *) irun, irunx
    qclim(2) = ncap
    call qcurv(ierr, 'R', irun, irunx, title, par, n, q, s, e, 'FRD ')
    write(6, '(a,i0)') 'ierr ', ierr
    if (ierr /= 0) stop
    write(6, '(a,a)') 'title ', trim(title)
    write(6, '(a,a)') 'inst ', trim(rginam)
    write(6, '(a,a)') 'hist ', trim(qchist)
    write(6, '(a,a)') 'mask ', trim(mrnam)
    call print_extra(qcxcnt(1), qcxcnt(2), 32, par, qcdnam)
    do k = 1, n
      write(6, '(a,3(z8.8,1x))') 'pt ', transfer(q(k), 0), transfer(s(k), 0), transfer(e(k), 0)
    end do
  case ('read-map')
    read(5, *) irun, irunx
    maxarr(3) = 20
    call detmap(ierr, 'R', irun, irunx, isize, title, par, q, e, 'FRD ')
    write(6, '(a,i0)') 'ierr ', ierr
    if (ierr /= 0) stop
    write(6, '(a,a)') 'title ', trim(title)
    write(6, '(a,a)') 'inst ', trim(rginam)
    write(6, '(a,a)') 'mask ', trim(maname)
    write(6, '(a,6(i0,1x))') 'isize ', isize
    call print_extra(isize(1), isize(3), isize(2), par, detmapd)
    do k = 1, isize(4) * isize(5)
      write(6, '(a,z8.8)') 'd ', transfer(q(k), 0)
    end do
    if (isize(6) > 0) then
      do k = 1, isize(4) * isize(5)
        write(6, '(a,z8.8)') 'e ', transfer(e(k), 0)
      end do
    end if
  case ('read-raw')
    read(5, *) irun
    call read_raw(irun)
  case default
    write(6, '(a)') 'unknown request'
    stop 2
  end select
end program

subroutine read_raw(irun)
  implicit none
  integer, intent(in) :: irun
  character(len=4) :: inst
  character(len=10) :: id10
  character(len=20) :: id20
  character(len=1) :: text(512)
  real :: rpar1(512), rpar2(512), rpar3(512)
  integer :: ipar(512), counts(262100)
  integer :: ierr, ntext, nrp1, nrp2, nrp3, nipar, nlast, ncount
  ncount = 0
  call numrd(ierr, irun, inst, id10, id20, ntext, text, nrp1, rpar1, nrp2, rpar2, nrp3, rpar3, &
             nipar, ipar, nlast, ncount, counts)
  write(6, '(a,i0)') 'ierr ', ierr
end subroutine

! The extra text and parameters of the last file read, and its descriptors.
subroutine print_extra(ntx, npx, npar, par, names)
  implicit none
  include 'reducelib_curve.inc'
  integer, intent(in) :: ntx, npx, npar
  real, intent(in) :: par(*)
  character(len=30), intent(in) :: names(*)
  integer :: k
  do k = 1, ntx
    write(6, '(a,a)') 'text ', trim(qctext(k))
  end do
  do k = 1, npx
    write(6, '(a,z8.8)') 'xpar ', transfer(qcpar(k), 0)
  end do
  do k = 1, npar
    write(6, '(a,z8.8,1x,a)') 'par ', transfer(par(k), 0), trim(names(k))
  end do
end subroutine
