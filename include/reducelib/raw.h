// reducelib: routines and shared blocks of the raw unit (raw instrument
// runs read by run number).
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Unit number on which a raw file is opened, read and closed (34). */
typedef struct {
  int32_t unit;
} tofofc_block;
extern tofofc_block tofofc_;

/* Limits (512, 512, 20, 262100): (1) text characters, (2) values of one
   real or integer parameter block, (3) not used by the reader, (4) count
   values of all spectra together. */
typedef struct {
  int32_t lim[4];
} maxtof_block;
extern maxtof_block maxtof_;

/* Number of body blocks to read (-1: all; above 6 also means all). */
typedef struct {
  int32_t nblk;
} lmminp_block;
extern lmminp_block lmminp_;

/* One word kept for callers; not used by the reader (0). */
typedef struct {
  int32_t word;
} tofofb_block;
extern tofofb_block tofofb_;

/* Name of the raw file last built by numrd, blank padded. */
typedef struct {
  char name[66];
} devfil_block;
extern devfil_block devfil_;

/* Used length of the directory prefix; prefix length + 7 once the name is
   built (the characters of devfil printed in the failure message). */
typedef struct {
  int32_t len;
} devfii_block;
extern devfii_block devfii_;

/* The 156 instrument integers (medpar) of the last raw file read. */
typedef struct {
  int32_t medpar[156];
} sasmed_block;
extern sasmed_block sasmed_;

/* Passes over n lines of the raw file on the unit of tofofc (none for n
   below 1); stops quietly at the end of the file or a read error. */
void skipp_(const int32_t* n);

/* Reads the body of a raw file open on the unit of tofofc, just after the
   identification line, and closes the unit. text holds one-character cells
   (its hidden length is that of one cell). The arrays are filled within
   the limits of maxtof whatever the file announces: a spectrum whose count
   is negative fails under "spectrum data" (it would move the fill position
   of counts below its first cell); a negative text or parameter count
   comes only from a damaged file and fails under the step of its limit
   ("too much text", "real parametersk", "intg parameters1"). */
void intf_(int32_t* ierr, const int32_t* idebug, int32_t* nblk,
           int32_t* ntext, char* text,
           int32_t* nrp1, float* rpar1, int32_t* nrp2, float* rpar2,
           int32_t* nrp3, float* rpar3, int32_t* nipar, int32_t* ipar,
           int32_t* nlast, int32_t* ncount, int32_t* counts, int text_len);

/* Reads raw run numor from the QEV_DATA_PATH directory; ierr 0 or -1.
   inst, idnt10 and idnt20 receive 4, 10 and 20 characters (columns 1-4,
   5-14 and 15-34 of the identification line) whatever their lengths: the
   characters beyond are left as they are, and a shorter argument receives
   only as many as it holds. A failure closes the unit of tofofc, unless its
   number is not positive (such a unit is the caller's runtime's own). */
void numrd_(int32_t* ierr, const int32_t* numor, char* inst, char* idnt10,
            char* idnt20, int32_t* ntext, char* text,
            int32_t* nrp1, float* rpar1, int32_t* nrp2, float* rpar2,
            int32_t* nrp3, float* rpar3, int32_t* nipar, int32_t* ipar,
            int32_t* nlast, int32_t* ncount, int32_t* counts,
            int inst_len, int idnt10_len, int idnt20_len, int text_len);

#ifdef __cplusplus
}
#endif
