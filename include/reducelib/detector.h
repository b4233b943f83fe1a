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

/* Unit on which 2-D files are opened (initial 33; 0 means 31). */
typedef struct { int32_t unit; } rsunit_block;
extern rsunit_block rsunit_;

/* Parameter names of 2-D files, 40 texts of 30 characters. */
typedef struct { char name[40][30]; } detmapd_block;
extern detmapd_block detmapd_;

/* Four blanks; not used by the library. */
typedef struct { char text[4]; } prname_block;
extern prname_block prname_;

/* Zero words; not used by the library (128 words are provided). */
typedef struct { int32_t word[128]; } rsab_block;
extern rsab_block rsab_;

/* Limits: extra text lines, parameters, extra parameters, map cells.
   Zero at load; words 1, 2 and 4 get 512, 128 and 102400 on the first
   call of detmap when they are 0 then. */
typedef struct { int32_t ntext, npar, nextra, ncell; } maxarr_block;
extern maxarr_block maxarr_;

/* Above 0: a read stops after the header, the file left connected. */
typedef struct { int32_t header_only; } liminp_block;
extern liminp_block liminp_;

/* 1: the writer leaves the errors out. */
typedef struct { int32_t no_errors; } rserr_block;
extern rserr_block rserr_;

/* Calling program's name, written into each file. */
typedef struct { char text[4]; } prnam_block;
extern prnam_block prnam_;

/* Mask text of the date record. */
typedef struct { char text[30]; } maname_block;
extern maname_block maname_;

/* Raw parameters of a raw run, filled by sasas, read by repar. */
typedef struct { float value[128]; } detmapp_block;
extern detmapp_block detmapp_;

/* Identification texts handed to sasas (characters 1-10 and 11-30). */
typedef struct { char text[30]; } rsx_block;
extern rsx_block rsx_;

/* Text of the last raw run loaded. */
typedef struct { char text[512]; } rsxt_block;
extern rsxt_block rsxt_;

/* Entry point: opt "R"/"W", extension 0 = raw run, 1-999 = 2-D file.
   An option letter other than R, r, W, w, or a write with extension 0,
   ends the program with its stop message on standard error and exit
   status 1.

   Tables and counts:
   - a file read with more extra text lines than qcurvc holds (10), or more
     extra parameters than qcurvp holds (20), is read whole; the tables keep
     the first 10 / 20 and isize words 1 / 3 say how many they hold.
     Parameters past the 40 names of detmapd are read into par; their names
     are dropped.
   - a write with isize word 1 above 10 or word 3 above 20 fails under
     "Key record" before anything is created; parameters past 40 are written
     with blank names.
   - the read clears detmapp and qcurvp only as far as they reach (maxarr
     words 2 and 3 above 128 and 20 clear 128 and 20).
   - parameter values from -99999 to -10000, which the four-decimal field
     cannot hold, are written with three decimals (F10.3); they read back.
   - a run number without six digits (above 999999 or negative) names no
     file: the write fails under "Opening file".
   Files:
   - the header-only read (liminp above 0) leaves the file connected to unit
     rsunit at the first data record, for the program's own READ and CLOSE.
     Every read closes a unit still connected on rsunit first, so it starts
     at record 1.
   - the writer creates the file exclusively and writes it with the system's
     own calls, so that a full disk or a size limit is reported ("Run record"
     for record 1, "Key record" after it) instead of lost; rsunit is left
     closed, as after a write through it. */
void detmap_(int32_t* ierr, const char* opt, const int32_t* irun, int32_t* irunx,
             int32_t* isize, char* title, float* par, float* data, float* derr,
             const char* prog, int opt_len, int title_len, int prog_len);
/* Reader and writer of 2-D files (set up by detmap). */
void dnin_(int32_t* ierr, const int32_t* irun, const int32_t* irunx, int32_t* isize,
           char* title, float* par, float* data, float* derr, int title_len);
void dnout_(int32_t* ierr, const int32_t* irun, int32_t* irunx, int32_t* isize,
            char* title, float* par, float* data, float* derr, int title_len);

/* Raw-run loader, supplied by the linking program; the library's weak
   default loads the run through numrd (QEV_DATA_PATH, QEV_INSTRUMENT and
   QEV_DEBUG apply) and hands back: inst, rsx1, rsx2 from the identification
   line; aux1 the number of text characters; rsxt the text (512 characters);
   aux2 the number of values of real parameter block 1; rawpar = real
   parameter block 1, values 1 to 128, zeros after (the instrument
   parameters repar reads); n and data the counts of all spectra as 32-bit
   integers. A run with more counts than maxarr word 4 is refused with a
   message and ierr -1. Hidden lengths of inst, rsx1, rsx2, rsxt. */
void sasas_(int32_t* ierr, const int32_t* irun, char* inst, char* rsx1, char* rsx2,
            int32_t* aux1, char* rsxt, int32_t* aux2, float* rawpar, int32_t* n,
            float* data, size_t inst_len, size_t rsx1_len, size_t rsx2_len,
            size_t rsxt_len);

#ifdef __cplusplus
}
#endif
