// The records of a curve file, read and written: the one parser and the
// one formatter that qcurv and the typed face (reducelib::read_curve,
// write_curve) share. Each face says where the values go or come from.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "curve/report.h"
#include "records/format.h"
#include "reducelib/curve.h"

namespace rl::curve {

// Where a read puts what it reads, in file order. Every place is written as
// the read goes, so a failed read leaves what it had read (as qcurv does).
struct Places {
  char* title;
  int title_len;
  char* mode;        // 4 characters: columns 6-9 of the key record
  char* instrument;  // 3 characters
  int32_t* ntext;    // record 4, words 2 and 4
  int32_t* npar;
  char* history;      // 24 characters: tag, then date
  char* mask;         // 30 characters
  char (*lines)[80];  // 10 lines, all blanked before the extra text
  float* par;         // 40 values
  char (*names)[30];  // 40 names
  float* extra;       // 20 values
  int32_t* pdf_i;     // 8
  float* pdf_r;       // 10
  int32_t* pdf_pos;   // the file's PDF position, once its step is reached
  int32_t* count;     // raised to 1 before the points; may be null
};

// Most extra lines, extra parameters and points a file may announce.
struct Limits {
  int32_t text, extra, points;
};

// What the records before the data say.
struct Head {
  bool run_read = false;  // record 3 read
  int32_t run = 0, ext = 0;
  int32_t n = 0;   // points
  int32_t nd = 0;  // descriptors
};

// The records up to the data, checked against the request (when not given:
// a run from 1 to 999999 and an extension from 0 to 999) and the limits.
// False on failure, the step in force reported.
bool read_head(rec::Source& src, const Places& p, const Limits& lim, const files::Want& want,
               files::Report& r, Head& h);
// The n data records.
bool read_points(rec::Source& src, int32_t n, float* q, float* i, float* di, files::Report& r);

// What a write puts in the file, record by record.
struct Records {
  std::string_view title;       // written A50: cut, or right-aligned
  bool refx_key;                // " REFX" in the key record, else " SANS"
  bool pdf_section;             // the PDF section is written
  std::string_view instrument;  // 3 characters
  int32_t run, ext, npts;
  int32_t nx, ne;                    // extra lines and parameters, within 0..10, 0..20
  std::string_view tag, date, mask;  // 4, 20 and 30 characters
  const char (*lines)[80];
  const float* par;  // descriptors 1 to 32
  const char (*names)[30];
  const float* extra;
  const rgpdh_block* pdf;
  const float *q, *i, *di;  // npts values each
};

// The PDF position record 3 carries (0 without a PDF section).
int32_t pdf_position(int32_t nx, int32_t ne, bool pdf_section);
// The PDF section of a curve: from its descriptors (32) and point count.
rgpdh_block pdf_of(const float* par, int32_t npts);
// The history tag: "NOOP" under the printable characters of prog (4 at most).
void history_tag(std::string_view prog, char* tag);
// Appends every record, each ended by a line end.
void format(const Records& c, std::string& out);

// The file name: letter, the run as six digits, '.', the extension as three.
std::string file_name(char letter, int32_t run, int32_t ext);
// The lines of a refusal: an empty line, then the invalid line with the
// step and the name; and the not-found line that ends every refusal.
std::string invalid_lines(std::string_view step, std::string_view name);
std::string not_found_line(int32_t run, int32_t ext);

}  // namespace rl::curve
