! Collects run-number file names as a reduction program does: each input
! line is maxl (columns 1-5) and the listing command (from column 7).
program catlog_caller
  implicit none
  integer, parameter :: mx = 20
  character(len=20) :: flist(mx)
  integer :: iruns(mx), iexts(mx), nfound, maxl, i, ios
  character(len=100) :: cmd
  character(len=120) :: line
  character(len=20) :: d20
  character(len=3) :: d3
  logical :: left

  call dircom(d20)
  call dircom(d3)
  write(6, '(A,A,A,A,A)') 'dircom [', d20, '] [', d3, ']'

  do
    read(5, '(A)', iostat=ios) line
    if (ios /= 0) exit
    read(line(1:5), '(I5)') maxl
    cmd = line(7:)
    if (cmd(1:6) == 'DIRCOM') then
      call dircom(d20)
      cmd = d20(1:len_trim(d20)) // cmd(7:)
    end if
    flist = repeat('#', 20)
    iruns = -9
    iexts = -9
    nfound = -7
    call catlog(flist, iruns, iexts, nfound, maxl, cmd)
    inquire(file='lis.tmp', exist=left)
    write(6, '(A,I3,A,L1)') 'nfound', nfound, ' lis.tmp left ', left
    do i = 1, max(nfound, 0)
      write(6, '(3X,A,A,I7,I4)') flist(i), '|', iruns(i), iexts(i)
    end do
    write(6, '(3X,A)') flist(max(nfound, 0) + 1)
  end do
end program
