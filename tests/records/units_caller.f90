! The engine on real units, beside the caller's own WRITE and READ: the
! library's file layouts written by both must be the same bytes, a prompt
! left open by the engine is continued by the caller, and records of unit 5
! are taken in turn by the caller and the engine.
program units_caller
  implicit none
  character(len=50) :: title
  character(len=30) :: names(32), mask
  character(len=20) :: stamp
  real :: par(32), ex(7), q(3), s(3), e(3), pr(10), x
  integer :: ip(8), i, j, k, ios
  title = 'Water 10 mm, 6 m, 6 A'
  stamp = '21-Dec-2026 09:30:00'
  mask = 'mask_d22.msk'
  do i = 1, 32
    write(names(i), '(A,I2)') 'descriptor number ', i
    par(i) = (-1.0)**i * 10.0**(mod(i, 9) - 4) * 1.2345
  end do
  do i = 1, 7
    ex(i) = 1.0 / real(i) - 0.3
  end do
  do i = 1, 10
    pr(i) = real(i) * 1.0e3 / 7.0
  end do
  do i = 1, 8
    ip(i) = 1000 * i - 4321
  end do
  do i = 1, 3
    q(i) = 0.01 * i
    s(i) = 1.0e4 / (i * i)
    e(i) = -0.5e-6 * i
  end do

  open(20, file='runtime.txt', status='replace')
  write(20, "(A50,I5,' lines+(Q, I(Q), errI(Q))' )") title, 52
  write(20, "(A4,' SANS',1X,A3,'  ')") 'OKR ', 'SA2'
  write(20, '(8I10)') 1234, 5, 3, 1, 50, 44
  write(20, '(A4,2X,A20,4X,A30)') 'PROG', stamp, mask
  write(20, "(8(F10.4,' ! ',A/),2(F10.0,' ! ',A/),(F10.4,' ! ',A))") (par(k), names(k), k = 1, 32)
  write(20, '(5E16.8)') ex
  write(20, '(8(I9,1X))') ip
  write(20, '(5(E14.6,1X))') pr
  do i = 1, 3
    write(20, '(3(1PE14.6,1X))') q(i), s(i), e(i)
  end do
  close(20)

  open(21, file='engine.txt', status='replace')
  call engine_layouts(21, title, names, stamp, mask, par, ex, ip, pr, q, s, e)
  close(21)

  ! A prompt left open by the engine; the caller ends the line.
  call engine_prompt(6, 'Q   ')
  write(6, '(A)') 'typed'
  ! Unit 5 in turn: engine, caller, engine (list-directed), caller.
  call engine_read_ints(5, i, j, ios)
  write(6, '(A,2I6,I3)') ' engine read', i, j, ios
  read(5, '(E10.3)') x
  write(6, '(A,F8.3)') ' caller read', x
  call engine_read_list(5, x, ios)
  write(6, '(A,F8.3,I3)') ' engine list', x, ios
  read(5, '(A)') title
  write(6, '(A,A)') ' caller read ', trim(title)
  call engine_read_ints(5, i, j, ios)
  write(6, '(A,I3)') ' engine at end', ios

  ! A regular file on a unit, its last record without its line end: a
  ! number it holds whole is read, one it ends inside is refused (the
  ! runtime's own READ takes it padded with blanks, as 0 here).
  do k = 1, 2
    open(22, file='cut.txt', status='replace', access='stream', form='unformatted')
    if (k == 1) write(22) '   12   34' // achar(10) // '   56    7'
    if (k == 2) write(22) '   12   34' // achar(10) // '   56    '
    close(22)
    open(22, file='cut.txt', status='old')
    call engine_read_ints(22, i, j, ios)
    call engine_read_ints(22, i, j, ios)
    write(6, '(A,I2,2I6,I3)') ' engine last record', k, i, j, ios
    rewind(22)
    read(22, '(2I5)') i, j
    read(22, '(2I5)', iostat=ios) i, j
    write(6, '(A,I2,2I6,I3)') ' caller last record', k, i, j, ios
    close(22)
  end do
end program
