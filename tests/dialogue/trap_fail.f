C     trapcy when SIGINT cannot be trapped (the test's signal refuses
C     it). Fixed form, with the blocks declared from the include file.
      PROGRAM TRPFAL
      IMPLICIT NONE
      INCLUDE 'reducelib_dialogue.inc'
      NSTOP = 5
      CALL TRAPCY
      WRITE(6,'(A,I3)') 'not reached', NSTOP
      END
