! The data block of a 2-D file as the runtime's own READ takes it: values of
! every magnitude and sign as the writer edits them, and records edited by
! hand in the other forms the field allows; detmap must give the same bits.
program cells_caller
  implicit none
  include 'reducelib_curve.inc'
  include 'reducelib_detector.inc'
  integer, parameter :: nx = 40, ny = 101, n = nx * ny, ngen = 4000
  real :: data(102400), derr(102400), want(n), par(128), x
  integer :: ierr, isize(6), i, k, nbad
  integer(8) :: seed
  character(len=50) :: title
  character(len=88) :: special(5)
  special(1) = '       1234  1.234e+02  1.234D+02   1.234+02  1.2 4E+02  123.45678' // &
               '             -0.000E+00'
  special(2) = '  9.999E+38  1.175E-38  1.401E-45 -9.999E-11  5.000E-11  1.000E+07' // &
               '  9.999E+13 -1.000E-10'
  special(3) = '  1.000E+00  2.000E+00  3.000E+00'
  special(4) = ' +1.234E+02  1.234E+2   1.23E+02  -1.234E-02 12.345E+01  0.001E+03' // &
               '   .500E+00 -5.000E+00'
  special(5) = '  9.999E+09  9.999E+10 -1.000E+13  1.000E-07 -1.001E-07  0.000E+00' // &
               '  5.555E+05 -7.777E+07'
  seed = 12345
  do i = 1, ngen
    seed = mod(seed * 1103515245_8 + 12345_8, 2147483647_8)
    ! Every other record keeps to the exponents of counts and errors.
    if (mod((i - 1) / 8, 2) == 0) then
      x = real(mod(seed, 100000_8)) / 10000.0 * 10.0 ** int(mod(seed / 7, 21_8) - 7)
    else
      x = real(mod(seed, 100000_8)) / 10000.0 * 10.0 ** int(mod(seed / 7, 61_8) - 30)
    end if
    if (mod(seed / 3, 2_8) == 1) x = -x
    want(i) = x
  end do
  open(40, file='t000055.001', status='replace')
  write(40, "(A,I5,' lines+ I(x,y)//errI(x,y)')") 'Cells', 5
  write(40, "('OKR  SANS ',a3,'   ')") 'SA2'
  write(40, '(8I10)') 55, 1, nx, ny, 3, 0
  write(40, '(8I10)') 2, 0, 0, 0, 0, 0
  write(40, '(A4,2X,A20,4X,A30)') 'CELL', ' 1-Jan-2026 00:00:00', ' '
  write(40, '(8(1x,1PE10.3))') want(1:ngen)
  do k = 1, 5
    write(40, '(a)') trim(special(k))
  end do
  close(40)
  open(40, file='t000055.001', status='old')
  do k = 1, 5
    read(40, *)
  end do
  read(40, '(8(1x,E10.3))') want
  close(40)

  call detmap(ierr, 'R', 55, 1, isize, title, par, data, derr, 'CELL')
  nbad = 0
  do i = 1, n
    if (transfer(data(i), 0) /= transfer(want(i), 0)) then
      nbad = nbad + 1
      if (nbad <= 10) write(*, '(a,i0,2(1x,es16.8))') 'FAIL cell ', i, data(i), want(i)
    end if
  end do
  if (ierr /= 0 .or. isize(4) /= nx .or. isize(5) /= ny) then
    write(*, '(a,i0)') 'FAIL read ierr=', ierr
    nbad = nbad + 1
  end if
  write(*, '(i0,a)') nbad, ' failed'
  if (nbad /= 0) stop 1
end program
