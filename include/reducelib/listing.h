// reducelib: routines and shared blocks of the listing unit.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Running number of the open listing (1 to 999); 0 while none is open. */
typedef struct {
  int32_t num;
} lstwrc_block;
extern lstwrc_block lstwrc_;

/* File name of the open listing, or of the last one after lstcl. */
typedef struct {
  char name[11];
} lstwrch_block;
extern lstwrch_block lstwrch_;

/* Unit on which the listing is open. */
typedef struct {
  int32_t unit;
} lstwrcc_block;
extern lstwrcc_block lstwrcc_;

/* One word, not used by the listing routines. */
typedef struct {
  int32_t word;
} lstwrb_block;
extern lstwrb_block lstwrb_;

/* Opens a new numbered listing (prefix from the first four characters of
   lsname) on unit iunit; the caller then writes its lines to that unit.
   Neither lstwr nor lstcl ends the program. When "sequ.seq" cannot be
   written, lstwr says " Cannot update listing number file sequ.seq" and
   goes on. When the listing cannot be opened, it says " Cannot open listing
   file NAME", leaves lstwrc at 0 and connects iunit to the null device, so
   the caller's WRITEs go nowhere; lstcl then closes that unit and says
   " Listing file NAME was not written". */
void lstwr_(const char* lsname, const int32_t* iunit, int lsname_len);
/* Closes the open listing and prints it when SAS_AUTO_PRINT_CMD is set. */
void lstcl_(void);

/* Runs cmd (which writes file names to lis.tmp) and keeps the run-number
   file names found among at most maxl lines. flist holds 20-character texts. */
void catlog_(char* flist, int32_t* iruns, int32_t* iexts, int32_t* nfound,
             const int32_t* maxl, const char* cmd, int flist_len, int cmd_len);
/* Decimal value of a text of digits; iok 1 when every character is a digit. */
void vlett_(const char* str, int32_t* iok, int32_t* ival, int str_len);
/* Smallest and largest of n values; 0 and 0 when n < 1. */
void rrange_(int32_t* imin, int32_t* imax, const int32_t* ivals, const int32_t* n);
/* The command that lists a directory one name per line ("ls -1"). */
void dircom_(char* dcmd, int dcmd_len);

#ifdef __cplusplus
}
#endif
