! Checks shared by the test callers; failures are counted in /tally/.
subroutine tally_fail()
  integer :: nfail
  common /tally/ nfail
  nfail = nfail + 1
end subroutine

subroutine check_i(what, got, want)
  character(len=*), intent(in) :: what
  integer, intent(in) :: got, want
  if (got /= want) then
    write(*, '(a,a,a,i0,a,i0)') 'FAIL ', what, ': got ', got, ' want ', want
    call tally_fail()
  end if
end subroutine

subroutine check_r(what, got, want)
  character(len=*), intent(in) :: what
  real, intent(in) :: got, want
  if (got /= want) then
    write(*, '(a,a,a,es16.8,a,es16.8)') 'FAIL ', what, ': got ', got, ' want ', want
    call tally_fail()
  end if
end subroutine

subroutine check_s(what, got, want)
  character(len=*), intent(in) :: what, got, want
  if (got /= want) then
    write(*, '(a,a,a,a,a,a,a)') 'FAIL ', what, ': got [', got, '] want [', want, ']'
    call tally_fail()
  end if
end subroutine

subroutine check_l(what, ok)
  character(len=*), intent(in) :: what
  logical, intent(in) :: ok
  if (.not. ok) then
    write(*, '(a,a)') 'FAIL ', what
    call tally_fail()
  end if
end subroutine
