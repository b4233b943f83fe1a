// The records of a 2-D detector file, read and written: the one parser and
// the one formatter that dnin / dnout and the typed face (reducelib::
// read_map, write_map) share. Each face says where the values go or come
// from.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "curve/report.h"
#include "records/format.h"

namespace rl::detector {

// "t", the run as six digits, ".", the extension as three digits. A run or
// extension that does not fit its digits gives asterisks, as the edit does.
std::string file_name(int32_t irun, int32_t irunx);

// A stage label, blank padded to 16 characters.
std::string label16(std::string_view s);

// Capacities of the tables the 2-D unit fills (curve unit blocks included).
constexpr int kTextLines = 10;  // qcurvc
constexpr int kExtraPars = 20;  // qcurvp
constexpr int kNames = 40;      // detmapd
constexpr int kRawPars = 128;   // detmapp

// Where a read puts what it reads, in file order. Lines, names and extra
// parameters past a table's capacity are read and dropped.
struct Places {
  char* title;
  int title_len;     // blanked, then columns 1-50 of record 1
  char* instrument;  // 4 characters: blanked, then columns 11-13 of record 2
  int32_t* isize;    // the six counts
  char* program;     // record 5: 4, 20 and 30 characters
  char* date;
  char* mask;
  char (*lines)[80];
  int lines_cap;
  float* par;
  char (*names)[30];
  int names_cap;
  float* extra;
  int extra_cap;
};

// Most lines, parameters, extra parameters and cells a file may announce.
// With adopt, a cell limit of 0 or below is taken from the file read
// (dnin's rule for maxarr word 4).
struct Limits {
  int32_t text, npar, nextra;
  int32_t* cells;
  bool adopt;
};

struct Head {
  bool run_read = false;  // record 3 read
  int32_t run = 0, ext = 0;
  bool dated = false;  // record 5 read
  int64_t cells = 0;   // nx * ny
};

// The records before the data, checked against the request (when not
// given: a run from 0 to 999999 and an extension from 1 to 999) and the
// limits; false on failure (stage reported).
bool read_head(rec::Source& src, const Places& p, const Limits& lim, const files::Want& want,
               files::Report& r, Head& h);
// The data block, then the error block when the error flag asks for it.
bool read_cells(rec::Source& src, int64_t cells, int32_t eflag, float* data, float* derr,
                files::Report& r);

// What a write puts in the file.
struct Records {
  std::string_view title;       // written as it stands (A): 50 characters
  std::string_view instrument;  // 3 characters
  int32_t run, ext, nx, ny, nt, np, ne, eflag;
  std::string_view program, date, mask;  // 4, 20 and 30 characters
  const char (*lines)[80];               // nt lines
  const float* par;                      // np values
  const char (*names)[30];               // names_count names; blank past them
  int names_count;
  const float* extra;        // ne values
  const float *data, *derr;  // nx * ny values each
};

// Record 1, then records 2 to the end: a failed write of the first is
// reported under another label than the rest. The rest is handed to put in
// pieces of whole records, in order, as out fills (about kPiece bytes, out
// cleared after each), so that a map of any size is written from a buffer
// that stays in the cache and is not made anew for each file; false as soon
// as put is.
constexpr size_t kPiece = size_t{1} << 20;
void format_first(const Records& m, std::string& out);
bool format_rest(const Records& m, std::string& out,
                 const std::function<bool(std::string_view)>& put);

// Messages: a refusal of a read, of a write, and the not-found line.
std::string read_failure(std::string_view label, std::string_view name);
std::string write_failure(std::string_view label, std::string_view name);
std::string not_found_line(int32_t run, int32_t ext);

}  // namespace rl::detector
