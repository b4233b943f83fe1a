// The raw run reader inside the library: head and body over any record
// source, so the unit path and the whole-file path share one reader.
#pragma once
#include <cstdint>

#include "records/format.h"

namespace rl::raw {

// The caller's result arguments of a raw read (arguments 6 to 18 of numrd).
struct Results {
  int32_t* ntext;
  char* text;  // one-character cells
  int32_t* nrp[3];
  float* rpar[3];
  int32_t* nipar;
  int32_t* ipar;
  int32_t* nlast;
  int32_t* ncount;
  int32_t* counts;
};

// How numrd reaches the records of the file it opened.
enum class Path {
  Unit,       // record by record through the unit of tofofc
  WholeFile,  // the file read into memory at once (regular files)
};

// numrd with the path chosen by the caller (numrd_ itself takes WholeFile
// where it can). inst, idnt10 and idnt20 receive at most 4, 10 and 20
// characters and never more than their lengths.
void read_run(Path path, int32_t* ierr, int32_t numor, char* inst, int inst_len,
              char* idnt10, int idnt10_len, char* idnt20, int idnt20_len, const Results& r);

// intf over a record source; the caller closes the unit afterwards.
// Returns true on a normal end (ierr then 0).
bool read_body(rec::Source& src, int32_t* ierr, bool trace, int32_t* nblk, const Results& r);

// n values under "(10i8)", ten a record (one record for n below 1).
int read_ints(rec::Source& src, int32_t* out, int32_t n);

// Passes over n records; stops quietly at the end of the file or an error.
void skip(rec::Source& src, int32_t n);

}  // namespace rl::raw
