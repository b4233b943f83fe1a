// The raw run reader inside the library: head and body over any record
// source, so the unit path, the whole-file path and the typed face
// (reducelib::read_raw) share one reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "curve/report.h"
#include "records/format.h"
#include "reducelib/raw.h"

namespace rl::raw {

// The caller's result arguments of a raw read (arguments 6 to 18 of numrd),
// and where the instrument integers go.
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
  int32_t* medpar = sasmed_.medpar;  // 156 integers
  // The typed face: counts grows to hold each spectrum (never past room
  // values more than the file can hold), and the spectrum sizes are kept.
  std::vector<int32_t>* grow = nullptr;
  size_t room = 0;
  std::vector<int32_t>* sizes = nullptr;
};

// How numrd reaches the records of the file it opened.
enum class Path {
  Unit,       // record by record through the unit of tofofc
  WholeFile,  // a regular file read in pieces, outside the runtime
};

// numrd with the path chosen by the caller (numrd_ itself takes WholeFile
// where it can). inst, idnt10 and idnt20 receive at most 4, 10 and 20
// characters and never more than their lengths.
void read_run(Path path, int32_t* ierr, int32_t numor, char* inst, int inst_len,
              char* idnt10, int idnt10_len, char* idnt20, int idnt20_len, const Results& r);

// The head, run marker to identification line: the stored run number, and
// the identification texts; the instrument must equal instrument (4
// characters) unless that is null. False on failure (label reported).
bool read_head(rec::Source& src, files::Report& st, const char* instrument, int32_t& stored,
               char* inst, int inst_len, char* idnt10, int idnt10_len, char* idnt20,
               int idnt20_len);

// intf over a record source, under the limits lim (maxtof's four words);
// the caller closes the unit afterwards. True on a normal end (ierr then
// 0); false with the label of the failure reported.
bool read_body(rec::Source& src, int32_t* ierr, int32_t* nblk, const Results& r,
               const int32_t* lim, files::Report& st);

// The two lines of a failure: the label, and the name being read.
std::string failure_lines(std::string_view label, std::string_view name);

// n values under "(10i8)", ten a record (one record for n below 1).
int read_ints(rec::Source& src, int32_t* out, int32_t n);

// Passes over n records; stops quietly at the end of the file or an error.
void skip(rec::Source& src, int32_t n);

}  // namespace rl::raw
