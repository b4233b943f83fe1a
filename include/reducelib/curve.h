/* reducelib: routines and shared blocks of the curve unit. */
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Descriptor-name tables: 40 names of 30 characters, blank padded. */
typedef struct {
  char name[40][30];
} qcurv_names_block;
extern qcurv_names_block qcurvs_; /* SANS names */
extern qcurv_names_block qcurvr_; /* reflectometry names */
extern qcurv_names_block qcurvd_; /* names in force (set at the first call) */

/* Limits and first-call flag (initial 1, 180, 10, 20, 0). */
typedef struct {
  int32_t count;    /* kept at 1 or more; no other meaning to the library */
  int32_t maxpts;   /* most S(Q) points a file may hold to be read */
  int32_t maxtxt;   /* most extra text lines (at most 10) */
  int32_t maxpar;   /* most extra parameters (at most 20) */
  int32_t setup;    /* 0 until the first call has run its set-up */
} qcurvl_block;
extern qcurvl_block qcurvl_;

/* Units (initial 32, 6). */
typedef struct {
  int32_t lun;      /* unit on which curve files are opened */
  int32_t lunout;   /* terminal output unit for callers */
} qcurvy_block;
extern qcurvy_block qcurvy_;

/* Counts of extra text lines and extra parameters. */
typedef struct {
  int32_t ntext;
  int32_t npar;
} qcurvx_block;
extern qcurvx_block qcurvx_;

/* Extra text lines (initial all blanks). */
typedef struct {
  char line[10][80];
} qcurvc_block;
extern qcurvc_block qcurvc_;

/* Extra parameters. */
typedef struct {
  float value[20];
} qcurvp_block;
extern qcurvp_block qcurvp_;

/* Instrument name (initial 4 blanks). */
typedef struct {
  char name[4];
} rginst_block;
extern rginst_block rginst_;

/* Eight words for the calling programs. */
typedef struct {
  int32_t word[8];
} qcurvb_block;
extern qcurvb_block qcurvb_;

/* History: program tag (1-4) and date-time text (5-24). */
typedef struct {
  char text[24];
} qcurvi_block;
extern qcurvi_block qcurvi_;

/* Mask field of the history record. */
typedef struct {
  char text[30];
} mrname_block;
extern mrname_block mrname_;

/* SAS_EXTRA_G command and its used length. */
typedef struct {
  char text[80];
} rgiec_block;
extern rgiec_block rgiec_;
typedef struct {
  int32_t len;
} rgiex_block;
extern rgiex_block rgiex_;

/* PDF section: R1-R10, I1-I8. */
typedef struct {
  float r[10];
  int32_t i[8];
} rgpdh_block;
extern rgpdh_block rgpdh_;

/* Mask file name, mask state ("NEW MASK" / "OLD MASK"), 16 spare bytes. */
typedef struct {
  char text[30];
} mskflc_block;
extern mskflc_block mskflc_;
typedef struct {
  char text[8];
} newmask_block;
extern newmask_block newmask_;
typedef struct {
  int32_t word[4];
} mskfll_block;
extern mskfll_block mskfll_;

/* Version of the data-file unit last set up, in word 2 (index 1). */
typedef struct {
  float word[2];
} version_block;
extern version_block version_;

/* Usage-log switch (0.0: log at the first call) and curve-file unit. */
typedef struct {
  float sw;
  int32_t lun;
} logus_block;
extern logus_block logus_;

/* Reads (opt "R") or writes (opt "W") a 1-D curve file. */
void qcurv_(int32_t* ierr, const char* opt, const int32_t* irun, int32_t* irunx,
            char* title, float* par, int32_t* npts, float* xq, float* sq, float* esq,
            const char* prog, int opt_len, int title_len, int prog_len);

/* Usage log, supplied by the linking program; the library's weak default
   does nothing. Called with lengths 4 and 10. */
void userlog_(const char* tag, const char* name, size_t tag_len, size_t name_len);

#ifdef __cplusplus
}
#endif
