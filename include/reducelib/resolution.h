// reducelib: routines and shared blocks of the resolution unit.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The 40 descriptor values of a map taken from a raw run's parameter block
   (raw: at least 74 values, not changed). */
void repar_(float* res, const float* raw);

/* The viewer form: as repar, then the values of SAS_RESOLUTION (read at its
   first call; message on unit 16) replace the resolution entries. A program
   selects it by calling reparv instead of repar. */
void reparv_(float* res, const float* raw);

#ifdef __cplusplus
}
#endif
