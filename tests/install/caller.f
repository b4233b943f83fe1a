C     The same include file in a fixed-form program.
      PROGRAM FIXED
      IMPLICIT NONE
      INCLUDE 'reducelib.inc'
      INTEGER N
      CALL TRIMMD('AB ', N)
      WRITE(*,'(A,I1)') 'trimmd=', N
      END
