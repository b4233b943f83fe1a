! Real drawing through giza: a program opens PNG devices with PGPLOT's own
! calls and plots a scattering curve with the library's curve plots.
program render
  implicit none
  include 'reducelib_plot.inc'
  integer, parameter :: n = 40
  real :: q(n), s(n), qlo(n), qhi(n), slo(n), shi(n), lq(n), ls(n), lslo(n), lshi(n)
  real :: m(n), xr(2), yr(2), r(n), dr(n)
  integer :: i, itype
  integer :: pgopen

  do i = 1, n
    q(i) = 0.005 * i
    s(i) = 100.0 / (1.0 + (q(i) * 40.0)**2) + 2.0
    m(i) = s(i) * 1.05
    qlo(i) = q(i) - 0.002; qhi(i) = q(i) + 0.002
    slo(i) = s(i) * 0.9; shi(i) = s(i) * 1.1
    lq(i) = log10(q(i)); ls(i) = log10(s(i))
    lslo(i) = log10(slo(i)); lshi(i) = log10(shi(i))
    r(i) = sin(q(i) * 40.0) * 3.0
    dr(i) = 0.4
  end do

  ! Linear axes, points with both error bars, a model line on top.
  if (pgopen('lin.png/PNG') <= 0) stop 1
  itype = 1
  call srsplt(q, s, qlo, qhi, slo, shi, n, itype, 17, 3, 'Q (1/A)', 'I(Q) (1/cm)', 'linear')
  call srsplt(q, m, q, q, m, m, n, itype, -200, 0, ' ', ' ', ' ')
  call pgclos

  ! Both axes logarithmic, logs passed in; stored picks marked again.
  if (pgopen('log.png/PNG') <= 0) stop 1
  itype = 4
  call srsplt(lq, ls, lq, lq, lslo, lshi, n, itype, 4, 1, 'Q (1/A)', 'I(Q)', 'log-log')
  npick = 2
  xpick(1) = q(10); ypick(1) = s(10)
  xpick(2) = q(30); ypick(2) = s(30)
  call marcur(4)
  call pgclos

  ! rsplt through zero with vertical bars, in a custom viewport: no emblem.
  if (pgopen('rsplt.png/PNG') <= 0) stop 1
  vpx1 = 0.1; vpx2 = 0.95; vpy1 = 0.3; vpy2 = 0.95
  call rsplt(q, r, dr, n, 9, 1, 'Q', 'R', 'custom viewport')
  call pgclos

  ! The emblem alone, large, with the enclosing circle.
  vpx1 = 0.0; vpx2 = 0.0
  if (pgopen('emblem.png/PNG') <= 0) stop 1
  call pgsvp(0.1, 0.9, 0.1, 0.9)
  call pgwnad(0.0, 30.0, 0.0, 30.0)
  call pubess(30.0, 1)
  call pgclos

  ! A frame with labels switched off.
  lblflg = 2.0
  if (pgopen('nolabel.png/PNG') <= 0) stop 1
  xr = (/ 0.0, 10.0 /); yr = (/ 1.0, 5.0 /)
  itype = 1
  call srsplt(xr, yr, xr, xr, yr, yr, 2, itype, 0, 0, 'x', 'y', 'title')
  call pgclos
end program
