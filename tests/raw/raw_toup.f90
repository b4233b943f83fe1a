! A program with its own toup: it lower-cases, where the library's default
! upper-cases, and notes the length it was handed.
subroutine toup(txt)
  implicit none
  character(len=*), intent(inout) :: txt
  integer :: i, seen, calls
  common /toupseen/ seen, calls
  seen = len(txt)
  calls = calls + 1
  do i = 1, len(txt)
    if (txt(i:i) >= 'A' .and. txt(i:i) <= 'Z') txt(i:i) = achar(iachar(txt(i:i)) + 32)
  end do
end subroutine

program raw_toup
  use, intrinsic :: iso_c_binding
  implicit none
  interface
    integer(c_int) function c_setenv(name, value, over) bind(c, name='setenv')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: name(*), value(*)
      integer(c_int), value :: over
    end function
  end interface
  integer :: seen, calls
  common /toupseen/ seen, calls
  character(len=1) :: text(512)
  real :: rp1(512), rp2(512), rp3(512)
  integer :: ipar(512), counts(100)
  integer :: ierr, ntext, nrp1, nrp2, nrp3, nipar, nlast, ncount, r
  character(len=4) :: inst
  character(len=10) :: id10
  character(len=20) :: id20
  seen = 0
  calls = 0
  r = c_setenv('QEV_DATA_PATH' // c_null_char, 'raw/' // c_null_char, 1_c_int)
  r = c_setenv('QEV_INSTRUMENT' // c_null_char, 'QX2' // c_null_char, 1_c_int)
  call numrd(ierr, 40, inst, id10, id20, ntext, text, nrp1, rp1, nrp2, rp2, nrp3, rp3, &
       nipar, ipar, nlast, ncount, counts)
  write(*, '(a,i0,a,a,a,i0,a,i0)') 'run 40: ierr ', ierr, ' inst [', inst, '] toup length ', seen, &
       ' calls ', calls
  call numrd(ierr, 6, inst, id10, id20, ntext, text, nrp1, rp1, nrp2, rp2, nrp3, rp3, &
       nipar, ipar, nlast, ncount, counts)
  write(*, '(a,i0,a,a,a,i0)') 'run 6: ierr ', ierr, ' inst [', inst, '] calls ', calls
end program
