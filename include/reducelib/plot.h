// reducelib: routines and shared blocks of the plot unit.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Plot settings: switches and custom viewport set by the caller, limits of
   the last frame written by the curve plots. 32 reals, all 0.0 at load. */
typedef struct {
  float curflg;      /*  1 not 0.0: cursor picking after the data are drawn */
  float vpx1;        /*  2 custom viewport, left edge (0 to 1) */
  float vpy1;        /*  3 custom viewport, bottom edge */
  float pxmin;       /*  4 smallest x of the last frame */
  float pxmax;       /*  5 largest x of the last frame */
  float pymin;       /*  6 smallest y of the last frame */
  float pymax;       /*  7 largest y of the last frame */
  float pxinv;       /*  8 1 / (pxmax - pxmin) */
  float pyinv;       /*  9 1 / (pymax - pymin) */
  float spare10;     /* 10 */
  float vpx2;        /* 11 custom viewport, right edge */
  float vpy2;        /* 12 custom viewport, top edge */
  float spare13[3];  /* 13-15 */
  float lblflg;      /* 16 exactly 2.0: no title and no axis labels */
  float spare17[16]; /* 17-32 */
} spltc_block;
extern spltc_block spltc_;

/* Four words each, zero at load; kept for the calling programs. */
typedef struct { float w[4]; } spltb_block;
typedef struct { float w[4]; } coord_block;
extern spltb_block spltb_;
extern coord_block coord_;

/* Stored cursor picks, world coordinates of the plot they were picked on. */
typedef struct {
  float xpick[100];
  float ypick[100];
  int32_t npick;     /* 0 to 100; only grows, a caller resets it to 0 */
} cursorc_block;
extern cursorc_block cursorc_;

/* Eight words, zero at load; kept for the calling programs. */
typedef struct { int32_t w[8]; } cursed_block;
extern cursed_block cursed_;

/* Window mark: winit 0 at load, set to 1 by iniwin; word 2 is 1 at load. */
typedef struct {
  int32_t winit;
  int32_t word2;
} inwinc_block;
extern inwinc_block inwinc_;

/* Four words, zero at load; kept for the calling programs. */
typedef struct { int32_t w[4]; } winb_block;
extern winb_block winb_;

/* Range and step of one axis. The data value v is shown as v / 10**tpow.
   Stops the program (code 66) unless sma > smi and dim > 0. With iround > 0
   the range is widened to dim whole steps of a table multiplier; where no
   multiplier fits (a small dim across zero, dim = 1.0 across zero, a range
   tiny beside its ends) the data limits come back unrounded, as with
   iround <= 0. dim = 1.0 otherwise takes the same steps as any other. */
void axlim_(const float* smi, const float* sma, const float* dim, float* tlo,
            float* thi, float* tstep, float* tpow, const int32_t* iround);

/* Curve plot with linear or logarithmic axes (itype 1..4, written back as 1
   when outside) and error bars given by their ends. */
void srsplt_(const float* x, const float* y, const float* xlo, const float* xhi,
             const float* ylo, const float* yhi, const int32_t* n, int32_t* itype,
             const int32_t* isym, const int32_t* ierb, const char* xlab,
             const char* ylab, const char* title, int xlab_len, int ylab_len,
             int title_len);

/* Curve plot with linear axes through zero and vertical error bars y +- dy. */
void rsplt_(const float* x, const float* y, const float* dy, const int32_t* n,
            const int32_t* isym, const int32_t* ierb, const char* xlab,
            const char* ylab, const char* title, int xlab_len, int ylab_len,
            int title_len);

/* Cursor picking on the open plot; picks are marked, labelled and stored.
   The cursor starts at the centre of the plot (the window's centre). */
void ptpick_(void);
/* Draws the stored picks again; itype as in srsplt. On a logarithmic axis
   both the marker and the label go to the base-10 logarithm of the stored
   value, where that point lies on a plot of logarithms. */
void marcur_(const int32_t* itype);
/* The emblem, size world units wide, at the window origin; iframe 1 adds
   the enclosing circle. Leaves fill-area style 2 and colour index 1. */
void pubess_(const float* size, const int32_t* iframe);
/* Sets winit to 1 unless it is already positive. */
void iniwin_(void);

/* Supplied by the linking program; the library's weak default starts a new
   PGPLOT page. Called first in every new frame. */
void erase_(void);

#ifdef __cplusplus
}
#endif
