! A fixed-form caller driven by its input, one command a line:
!   R run ext        read a curve
!   W run ext n nx ne  write n points with nx text lines, ne params
!   X run ext        an unknown operation letter
!   L npts ntxt npar set the limits of qcurvl
!   Z                a write past the file size limit fails, not ends
! After each call it prints the letter, ierr, irunx and npts.
! It brings no userlog of its own: the library's default serves.
      program driver
      implicit none
      include 'reducelib_curve.inc'
      character*1 cmd
      character*80 title, line
      integer a, b, c, d, e, ierr, irunx, npts, i, ios
      real par(40), xq(1000), sq(1000), esq(1000)
      do 10 i = 1, 40
        par(i) = 0.5 * i
   10 continue
   20 continue
      a = 0
      b = 0
      c = 0
      d = 0
      e = 0
      read(5, '(a)', iostat=ios) line
      if (ios .ne. 0) stop
!     Missing numbers stay 0: the internal read ends at the record end.
      read(line, *, iostat=ios) cmd, a, b, c, d, e
      irunx = b
      npts = -1
      if (cmd .eq. 'L') then
        qclim(2) = a
        qclim(3) = b
        qclim(4) = c
        goto 20
      else if (cmd .eq. 'Z') then
        call nofsz
        goto 20
      else if (cmd .eq. 'W') then
        npts = c
        qcxcnt(1) = d
        qcxcnt(2) = e
        do 30 i = 1, npts
          xq(i) = 0.002 * i
          sq(i) = 100.0 / i
          esq(i) = 0.1 * i
   30   continue
        title = 'driver curve'
      end if
      call qcurv(ierr, cmd, a, irunx, title, par, npts, xq, sq, esq,
     &  'DRV1')
      write(6, '(1x,a1,3i8)') cmd, ierr, irunx, npts
      goto 20
      end
