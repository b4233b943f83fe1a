! Typed lines decoded by numpar and wdcd. Each case is a control line read
! by the program itself (kind N numpar, W wdcd, L wdcd on a 500-character
! field; count; input unit for N, bad column for L), then the typed line,
! read by kbline as plain text. Values are shown as their bit patterns,
! one slot more than wanted (preset to 9.0) to show nothing more is written.
program decode_caller
  implicit none
  include 'reducelib_dialogue.inc'
  character(len=1) :: kind
  character(len=80) :: typed, wl
  character(len=500) :: big
  integer :: nw, lu, ios, ierr, k, nshow
  real :: v(21)
  do
    read(5, *, iostat=ios) kind, nw, lu
    if (ios /= 0) exit
    tprompt = ' '
    nwant = 0
    call kbline
    if (kbstat /= 0) stop 'typed line missing'
    typed = tline
    v = 9.0
    tval = 9.0
    select case (kind)
    case ('N')
      nwant = nw
      tinin = lu
      call numpar(ierr)
      tinin = 5
      nshow = min(nw + 1, 20)
      write(6, 1) kind, nw, lu, trim(typed), ierr, trim(tline), (transfer(tval(k), 0), k = 1, nshow)
    case ('W')
      wl = typed
      call wdcd(wl, v, nw, ierr)
      write(6, 1) kind, nw, lu, trim(typed), ierr, trim(wl), (transfer(v(k), 0), k = 1, nw + 1)
    case ('L')
      big = typed
      big(lu:lu) = 'x'
      call wdcd(big, v, nw, ierr)
      write(6, 1) kind, nw, lu, trim(typed), ierr, trim(big(1:80)), (transfer(v(k), 0), k = 1, nw + 1)
    end select
  end do
1 format(a1, i3, i4, ' [', a, '] ierr', i5, ' [', a, ']', 21(1x, z8.8))
end program
