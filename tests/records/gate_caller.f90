! Caller and library share unit 5 and unit 6: lines are taken in order and
! messages come out in program order.
program gate_caller
  implicit none
  character(len=40) :: line
  integer :: ios, i
  read(5, '(a)') line
  write(6, '(a,a)') 'caller read: ', trim(line)
  do i = 1, 3
    call libread(line, ios)
    call libwrite('library read: ' // trim(line))
    read(5, '(a)') line
    write(6, '(a,a)') 'caller read: ', trim(line)
  end do
  call libprompt(' prompt>')
  call flusht(5)
  call libread(line, ios)
  write(6, '(a)') trim(line)
  call libread(line, ios)
  write(6, '(a,i0)') 'end of input: ', ios
end program
