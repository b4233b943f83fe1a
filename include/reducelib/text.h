/* reducelib: text and clock helpers. */
#pragma once
#include <stddef.h>
#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#endif

/* Used length of a text field: last non-blank position, 0 when all blank. */
void trimmd_(const char* txt, int32_t* ntrim, int txt_len);
/* Current local date-time text (20 characters), cut or blank padded. */
void nowstr_(char* stamp, int stamp_len);
/* Modification date-time of a file, or all blanks. */
void fldate_(const char* fname, char* fdate, int fname_len, int fdate_len);

/* Supplied by the linking program; the library has weak defaults. */
void flusht_(const int32_t* lun);
void toup_(char* txt, size_t txt_len);

#ifdef __cplusplus
}
#endif
