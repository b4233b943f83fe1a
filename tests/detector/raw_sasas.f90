! The program's own raw loader: it replaces the library's default and
! records what the dispatcher handed it.
subroutine sasas(ierr, irun, inst, rsx1, rsx2, i1, rsxt, i2, rawp, n, data)
  implicit none
  integer :: ierr, irun, i1, i2, n
  character(len=*) :: inst, rsx1, rsx2
  character(len=*) :: rsxt(*)
  real :: rawp(128)
  integer :: data(*)
  integer :: nset, istat, lens(4), ncalls, same, k
  character(len=80) :: txt
  common /tstraw/ nset, istat, lens, ncalls, same
  ncalls = ncalls + 1
  lens = (/ len(inst), len(rsx1), len(rsx2), len(rsxt(1)) /)
  ierr = istat
  if (istat /= 0) return
  inst = 'SA2 '
  rsx1 = 'OTHER'
  if (same /= 0) rsx1 = 'USERNAME01'
  rsx2 = 'second id text'
  txt = 'USERNAME01' // 'sample text of thirty chars..' // 'x' // &
        'middle twenty chars.' // '21-Dec-2026 10:00:00'
  do k = 1, 80
    rsxt(k) = txt(k:k)
  end do
  do k = 1, 128
    rawp(k) = 10 * k
  end do
  n = nset
  do k = 1, nset
    data(k) = k - 3
  end do
end subroutine
