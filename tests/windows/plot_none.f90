! The DLL carries no plotting unit in the test build: erase is not asked.
subroutine plot_part(n)
  implicit none
  integer :: n
  n = 0
end subroutine
