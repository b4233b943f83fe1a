// catlog, vlett, rrange, dircom: run-number file names found by a listing
// command, the value of a text of digits, the range of a list.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "records/unit.h"
#include "reducelib/listing.h"
#include "text/field.h"

namespace {

constexpr int kListUnit = 1;
constexpr std::string_view kListFile = "lis.tmp";

// Value of a text of digits. A digit that would take the value past the
// largest integer counts as the end of the digits, so a long digit text
// never reads as a wrapped value.
bool digits(std::string_view s, int32_t& val) {
  val = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    int d = c - '0';
    if (val > (INT32_MAX - d) / 10) return false;
    val = val * 10 + d;
  }
  return true;
}

}  // namespace

extern "C" void vlett_(const char* str, int32_t* iok, int32_t* ival, int str_len) {
  int32_t v = 0;
  *iok = digits(rl::text(str, str_len), v) ? 1 : 0;
  *ival = v;
}

// The range is that of the values themselves, whatever their size.
extern "C" void rrange_(int32_t* imin, int32_t* imax, const int32_t* ivals, const int32_t* n) {
  *imin = 0;
  *imax = 0;
  if (*n <= 0) return;
  int32_t lo = ivals[0], hi = ivals[0];
  for (int32_t i = 1; i < *n; ++i) {
    if (ivals[i] < lo) lo = ivals[i];
    if (ivals[i] > hi) hi = ivals[i];
  }
  *imin = lo;
  *imax = hi;
}

extern "C" void dircom_(char* dcmd, int dcmd_len) {
  rl::Field(dcmd, dcmd_len).set(rl::platform::dir_command());
}

extern "C" void catlog_(char* flist, int32_t* iruns, int32_t* iexts, int32_t* nfound,
                        const int32_t* maxl, const char* cmd, int flist_len, int cmd_len) {
  const std::string_view command = rl::text(cmd, cmd_len);
  // The caller's command is the job: it runs as given.
  rl::unit::shell(command);

  if (rl::unit::open(kListUnit, kListFile, rl::unit::Open::Unknown) != 0) {
    rl::unit::write(6, "error using local temporary file lis.tmp");
    rl::unit::close(kListUnit, true);
    return;
  }

  // The lead letter of lettered names: the character before the first '?'.
  char lead = ' ';
  size_t q = command.find('?');
  if (q != std::string_view::npos && q >= 1) lead = command[q - 1];
  const bool lettered = lead != ' ';

  const int width = flist_len < 0 ? 0 : flist_len;
  int32_t found = 0;
  std::string rec;
  for (int32_t i = 0; i < *maxl; ++i) {
    if (rl::unit::read(kListUnit, rec) != 0) break;
    char line[20];
    rl::assign(line, rec);
    const std::string_view l(line, 20);
    int32_t run = 0, ext = 0;
    size_t keep = 0;
    if (lettered && line[0] == lead) {
      if (digits(l.substr(1, 6), run) && digits(l.substr(8, 3), ext)) keep = 11;
    } else if (digits(l.substr(0, 6), run)) {
      keep = 6;
    }
    if (keep == 0) continue;
    rl::Field(flist + static_cast<size_t>(found) * static_cast<size_t>(width), width)
        .set(l.substr(0, keep));
    iruns[found] = run;
    iexts[found] = keep == 6 ? 0 : ext;
    ++found;
  }
  *nfound = found;
  rl::unit::close(kListUnit, true);
}
