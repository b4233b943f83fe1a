! reducelib: explicit interfaces of every routine of the library.
!
!   use reducelib                 ! the compiler checks every call
!   include 'reducelib.inc'       ! the shared blocks (COMMON), as before
!
! The routines are ordinary external subroutines (gfortran's own names and
! hidden text lengths), so a program may use this module in some units and
! not in others. Arrays are assumed-size where the caller chooses the size
! (the limits of the shared blocks), explicit where the library always uses
! a fixed count. Arguments that are read by one operation and written by
! another (qcurv and detmap: irunx, title, par, npts, ...) carry no INTENT, so a
! literal may still stand where the operation only reads.
! The routines the program may supply itself (userlog, sasas, toup, flusht,
! erase) are not declared here: docs/reference/ gives their sequences.
module reducelib
  use, intrinsic :: iso_fortran_env, only: int32, real32
  implicit none
  private :: int32, real32

  interface

    ! ---- text and clock ----
    subroutine trimmd(txt, ntrim)
      import :: int32
      character(len=*), intent(in) :: txt
      integer(int32), intent(out) :: ntrim
    end subroutine
    subroutine nowstr(stamp)
      character(len=*), intent(out) :: stamp
    end subroutine
    subroutine fldate(fname, fdate)
      character(len=*), intent(in) :: fname
      character(len=*), intent(out) :: fdate
    end subroutine

    ! ---- curve files ----
    subroutine qcurv(ierr, opt, irun, irunx, title, par, npts, xq, sq, esq, prog)
      import :: int32, real32
      integer(int32), intent(out) :: ierr
      character(len=*), intent(in) :: opt
      integer(int32), intent(in) :: irun
      integer(int32) :: irunx
      character(len=*) :: title
      real(real32) :: par(40)
      integer(int32) :: npts
      real(real32) :: xq(*), sq(*), esq(*)
      character(len=*), intent(in) :: prog
    end subroutine

    ! ---- 2-D files ----
    subroutine detmap(ierr, opt, irun, irunx, isize, title, par, data, derr, prog)
      import :: int32, real32
      integer(int32), intent(out) :: ierr
      character(len=*), intent(in) :: opt
      integer(int32), intent(in) :: irun
      integer(int32) :: irunx
      integer(int32) :: isize(6)
      character(len=*) :: title
      real(real32) :: par(*), data(*), derr(*)
      character(len=*), intent(in) :: prog
    end subroutine
    subroutine dnin(ierr, irun, irunx, isize, title, par, data, derr)
      import :: int32, real32
      integer(int32), intent(inout) :: ierr
      integer(int32), intent(in) :: irun, irunx
      integer(int32), intent(inout) :: isize(6)
      character(len=*), intent(inout) :: title
      real(real32), intent(inout) :: par(*), data(*), derr(*)
    end subroutine
    subroutine dnout(ierr, irun, irunx, isize, title, par, data, derr)
      import :: int32, real32
      integer(int32), intent(inout) :: ierr
      integer(int32), intent(in) :: irun
      integer(int32), intent(inout) :: irunx
      integer(int32), intent(in) :: isize(6)
      character(len=*), intent(in) :: title
      real(real32), intent(in) :: par(*), data(*), derr(*)
    end subroutine

    ! ---- raw runs ----
    subroutine numrd(ierr, numor, inst, idnt10, idnt20, ntext, text, &
                     nrp1, rpar1, nrp2, rpar2, nrp3, rpar3, nipar, ipar, &
                     nlast, ncount, counts)
      import :: int32, real32
      integer(int32), intent(out) :: ierr
      integer(int32), intent(in) :: numor
      character(len=*), intent(inout) :: inst, idnt10, idnt20
      integer(int32), intent(inout) :: ntext
      character(len=1), intent(inout) :: text(*)
      integer(int32), intent(inout) :: nrp1, nrp2, nrp3, nipar
      real(real32), intent(inout) :: rpar1(*), rpar2(*), rpar3(*)
      integer(int32), intent(inout) :: ipar(*)
      integer(int32), intent(inout) :: nlast, ncount
      integer(int32), intent(inout) :: counts(*)
    end subroutine
    subroutine intf(ierr, idebug, nblk, ntext, text, nrp1, rpar1, nrp2, rpar2, &
                    nrp3, rpar3, nipar, ipar, nlast, ncount, counts)
      import :: int32, real32
      integer(int32), intent(inout) :: ierr
      integer(int32), intent(in) :: idebug
      integer(int32), intent(inout) :: nblk
      integer(int32), intent(inout) :: ntext
      character(len=1), intent(inout) :: text(*)
      integer(int32), intent(inout) :: nrp1, nrp2, nrp3, nipar
      real(real32), intent(inout) :: rpar1(*), rpar2(*), rpar3(*)
      integer(int32), intent(inout) :: ipar(*)
      integer(int32), intent(inout) :: nlast, ncount
      integer(int32), intent(inout) :: counts(*)
    end subroutine
    subroutine skipp(n)
      import :: int32
      integer(int32), intent(in) :: n
    end subroutine

    ! ---- dialogue ----
    subroutine numpar(ierr)
      import :: int32
      integer(int32), intent(out) :: ierr
    end subroutine
    subroutine wdcd(line, vals, n, ierr)
      import :: int32, real32
      character(len=*), intent(inout) :: line
      real(real32), intent(inout) :: vals(*)
      integer(int32), intent(in) :: n
      integer(int32), intent(out) :: ierr
    end subroutine
    subroutine kbline()
    end subroutine
    subroutine askflt(a, b, c, d, e, f)
      import :: real32
      real(real32), intent(inout) :: a, b, c, d, e, f
    end subroutine
    subroutine askflta(n, vals)
      import :: int32, real32
      integer(int32), intent(in) :: n
      real(real32), intent(inout) :: vals(*)
    end subroutine
    subroutine askint(i, j, k, l)
      import :: int32
      integer(int32), intent(inout) :: i, j, k, l
    end subroutine
    subroutine trapcy()
    end subroutine

    ! ---- plotting ----
    subroutine axlim(smi, sma, dim, tlo, thi, tstep, tpow, iround)
      import :: int32, real32
      real(real32), intent(in) :: smi, sma, dim
      real(real32), intent(out) :: tlo, thi, tstep, tpow
      integer(int32), intent(in) :: iround
    end subroutine
    subroutine srsplt(x, y, xlo, xhi, ylo, yhi, n, itype, isym, ierb, xlab, ylab, title)
      import :: int32, real32
      real(real32), intent(in) :: x(*), y(*), xlo(*), xhi(*), ylo(*), yhi(*)
      integer(int32), intent(in) :: n
      integer(int32) :: itype
      integer(int32), intent(in) :: isym, ierb
      character(len=*), intent(in) :: xlab, ylab, title
    end subroutine
    subroutine rsplt(x, y, dy, n, isym, ierb, xlab, ylab, title)
      import :: int32, real32
      real(real32), intent(in) :: x(*), y(*), dy(*)
      integer(int32), intent(in) :: n, isym, ierb
      character(len=*), intent(in) :: xlab, ylab, title
    end subroutine
    subroutine ptpick()
    end subroutine
    subroutine marcur(itype)
      import :: int32
      integer(int32), intent(in) :: itype
    end subroutine
    subroutine pubess(size, iframe)
      import :: int32, real32
      real(real32), intent(in) :: size
      integer(int32), intent(in) :: iframe
    end subroutine
    subroutine iniwin()
    end subroutine

    ! ---- listings and lists ----
    subroutine lstwr(lsname, iunit)
      import :: int32
      character(len=*), intent(in) :: lsname
      integer(int32), intent(in) :: iunit
    end subroutine
    subroutine lstcl()
    end subroutine
    subroutine catlog(flist, iruns, iexts, nfound, maxl, cmd)
      import :: int32
      character(len=*), intent(inout) :: flist(*)
      integer(int32), intent(inout) :: iruns(*), iexts(*)
      integer(int32), intent(out) :: nfound
      integer(int32), intent(in) :: maxl
      character(len=*), intent(in) :: cmd
    end subroutine
    subroutine vlett(str, iok, ival)
      import :: int32
      character(len=*), intent(in) :: str
      integer(int32), intent(out) :: iok, ival
    end subroutine
    subroutine rrange(imin, imax, ivals, n)
      import :: int32
      integer(int32), intent(out) :: imin, imax
      integer(int32), intent(in) :: ivals(*)
      integer(int32), intent(in) :: n
    end subroutine
    subroutine dircom(dcmd)
      character(len=*), intent(out) :: dcmd
    end subroutine

    ! ---- resolution ----
    subroutine repar(res, raw)
      import :: real32
      real(real32), intent(out) :: res(40)
      real(real32), intent(in) :: raw(*)
    end subroutine
    subroutine reparv(res, raw)
      import :: real32
      real(real32), intent(out) :: res(40)
      real(real32), intent(in) :: raw(*)
    end subroutine

  end interface
end module reducelib
