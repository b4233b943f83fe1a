/* reducelib: routines and shared blocks of the dialogue unit. */
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Line request of kbline and the values numpar decodes (24 words;
   at load 5, 6, 0, 0 and twenty 0.0). */
typedef struct {
  int32_t lunin;   /* input unit of kbline; 0 or less: numpar reads a bad
                      character as a blank and writes no message */
  int32_t lunout;  /* output unit of the prompt and the message */
  int32_t nwant;   /* values wanted from the line (0 or less: none) */
  int32_t lstat;   /* outcome of kbline: 0 line read, -1 none */
  float tval[20];  /* decoded values, slot k the k-th number */
} tin_block;
extern tin_block tin_;

/* The prompt and the typed line (96 characters, zero at load). */
typedef struct {
  char tprompt[4];
  char tline[80];
  char tspare[12];
} tinc_block;
extern tinc_block tinc_;

/* Six spare words beside kbline, zero at load; nothing uses them. */
typedef struct {
  int32_t spare[6];
} kblineb_block;
extern kblineb_block kblineb_;

/* Interrupts counted since trapcy armed the trap. nstop changes in signal
   context: it is volatile so that every test reads it afresh. */
typedef struct {
  volatile int32_t nstop;
  int32_t spare[3];
} stopcy_block;
extern stopcy_block stopcy_;

/* Decodes tinc_.tline into tin_.tval[0..nwant-1] (nwant above 20 is taken
   as 20). ierr: 0, or minus the column of a character not allowed. */
void numpar_(int32_t* ierr);
/* Decodes the first min(len, 400) characters of line into vals[0..n-1];
   commas and tabs in line become blanks. */
void wdcd_(char* line, float* vals, const int32_t* n, int32_t* ierr, int line_len);

/* Prompt tinc_.tprompt, read tinc_.tline, decode tin_.nwant values.
   tin_.lstat -1: interrupt pending, end of input or a read error. */
void kbline_(void);
/* Values from one typed line; outcome in ttyio_.status (0 or -1). Values
   not typed are 0.0 (0), a null or a slash keeps the caller's value. */
void askflt_(float* a, float* b, float* c, float* d, float* e, float* f);
/* vals[0..n-1]; for n above 20 the values not typed are 0.0 as well. */
void askflta_(const int32_t* n, float* vals);
void askint_(int32_t* i, int32_t* j, int32_t* k, int32_t* l);

/* Arms the interrupt trap and clears stopcy_.nstop. */
void trapcy_(void);
/* The SIGINT handler installed by trapcy (no trailing underscore). */
void cattrap(int sig);

#ifdef __cplusplus
}
#endif
