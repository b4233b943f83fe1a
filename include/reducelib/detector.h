// reducelib: routines and shared blocks of the detector unit.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Terminal units of the whole library (initial 5, 6, 0). */
typedef struct {
  int32_t lunin;   /* terminal input unit */
  int32_t lunout;  /* terminal output unit */
  int32_t status;  /* status of the prompted-input routines: 0 or -1 */
} ttyio_block;
extern ttyio_block ttyio_;

#ifdef __cplusplus
}
#endif
