! The caller's own outside routines: each counts its calls in /owncnt/, so
! the caller sees whether the library called them or its defaults.
subroutine userlog(tag, file)
  implicit none
  character(len=*) :: tag, file
  integer :: nuser, ntoup, nflush, nsasas, nerase
  common /owncnt/ nuser, ntoup, nflush, nsasas, nerase
  nuser = nuser + 1
end subroutine

subroutine toup(txt)
  implicit none
  character(len=*) :: txt
  integer :: nuser, ntoup, nflush, nsasas, nerase
  common /owncnt/ nuser, ntoup, nflush, nsasas, nerase
  ntoup = ntoup + 1
end subroutine

subroutine flusht(lun)
  implicit none
  integer :: lun
  integer :: nuser, ntoup, nflush, nsasas, nerase
  common /owncnt/ nuser, ntoup, nflush, nsasas, nerase
  nflush = nflush + 1
end subroutine

subroutine sasas(ierr, irun, inst, rsx1, rsx2, i1, rsxt, i2, rawp, n, data)
  implicit none
  integer :: ierr, irun, i1, i2, n
  character(len=*) :: inst, rsx1, rsx2
  character(len=*) :: rsxt(*)
  real :: rawp(128)
  integer :: data(*)
  integer :: nuser, ntoup, nflush, nsasas, nerase
  common /owncnt/ nuser, ntoup, nflush, nsasas, nerase
  nsasas = nsasas + 1
  ierr = -7
end subroutine

subroutine erase()
  implicit none
  integer :: nuser, ntoup, nflush, nsasas, nerase
  common /owncnt/ nuser, ntoup, nflush, nsasas, nerase
  nerase = nerase + 1
end subroutine
