// dnin: reads a 2-D detector file into the caller's arrays and the shared
// blocks. The dispatcher has set ierr to 0, defaulted the limits and
// cleared data and derr.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "detector/mapfile.h"
#include "records/format.h"
#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "text/field.h"

namespace {

namespace rec = rl::rec;
using rl::detector::label16;

// A whole regular file mapped for reading; anything else is left to the
// runtime's own open.
class Mapped {
 public:
  // 0 mapped, 1 not a regular file (use the unit), -1 cannot be opened.
  int map(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return 1;
    }
    size_ = static_cast<size_t>(st.st_size);
    if (size_ > 0) {
      void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (p == MAP_FAILED) {
        ::close(fd);
        size_ = 0;
        return 1;
      }
      p_ = static_cast<const char*>(p);
    }
    ::close(fd);
    return 0;
  }
  std::string_view text() const { return {p_ ? p_ : "", size_}; }
  ~Mapped() {
    if (p_) ::munmap(const_cast<char*>(p_), size_);
  }

 private:
  const char* p_ = nullptr;
  size_t size_ = 0;
};

// Records of a file held in memory, ended as the runtime ends them: by a
// line feed, a carriage return, or both; a last line may lack its end.
class MemorySource : public rec::Source {
 public:
  explicit MemorySource(std::string_view t) : t_(t) {}
  int next(std::string_view& rec) override {
    if (pos_ >= t_.size()) return rec::kEnd;
    const char* b = t_.data() + pos_;
    const size_t left = t_.size() - pos_;
    const char* lf = static_cast<const char*>(std::memchr(b, '\n', left));
    const size_t len = lf ? static_cast<size_t>(lf - b) : left;
    const char* cr = static_cast<const char*>(std::memchr(b, '\r', len));
    if (cr) {
      rec = std::string_view(b, static_cast<size_t>(cr - b));
      pos_ += rec.size() + (cr + 1 == lf ? 2 : 1);
    } else {
      rec = std::string_view(b, len);
      pos_ += len + 1;
    }
    return rec::kOk;
  }

 private:
  std::string_view t_;
  size_t pos_ = 0;
};

// One field as the writer edits it: a blank or a minus, then d.dddE{+|-}dd.
// Its value is the nearest float, as the runtime's READ gives it: the four
// digits and the power of ten (up to 10^10) are exact in single precision,
// so the one division or product rounds once. Anything else is left to the
// record engine.
bool plain_field(const char* f, float& v) {
  if (f[0] != ' ' && f[0] != '-') return false;
  const bool neg = f[0] == '-';
  const char* d = f + 1;
  auto dig = [](char c) { return c >= '0' && c <= '9'; };
  if (!dig(d[0]) || d[1] != '.' || !dig(d[2]) || !dig(d[3]) || !dig(d[4]) || d[5] != 'E' ||
      (d[6] != '+' && d[6] != '-') || !dig(d[7]) || !dig(d[8]))
    return false;
  const int m = (d[0] - '0') * 1000 + (d[2] - '0') * 100 + (d[3] - '0') * 10 + (d[4] - '0');
  int e = (d[7] - '0') * 10 + (d[8] - '0');
  if (d[6] == '-') e = -e;
  e -= 3;
  if (e < -10 || e > 10) return false;
  static constexpr float kPow[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  float x = static_cast<float>(m);
  x = e < 0 ? x / kPow[-e] : x * kPow[e];
  v = neg ? -x : x;
  return true;
}

// The data or error block: n values, eight a record, "(8(1x,E10.3))". A
// record of plain fields is decoded here; any other goes to the engine as
// the one record it is (eight values a record, so the result is the same).
int read_cells(rec::Source& src, float* out, int n) {
  const rec::Format& fmt = rec::format("(8(1x,E10.3))");
  for (int at = 0; at < n; at += 8) {
    const int k = std::min(8, n - at);
    std::string_view line;
    int st = src.next(line);
    if (st != rec::kOk) return st;
    bool done = line.size() >= static_cast<size_t>(11 * k);
    for (int j = 0; done && j < k; ++j)
      done = line[11 * j] == ' ' && plain_field(line.data() + 11 * j + 1, out[at + j]);
    if (!done) {
      rec::RecordSource one(line);
      st = rec::read(fmt, {rec::Rs(out + at, k)}, one);
      if (st != rec::kOk) return st;
    }
  }
  return rec::kOk;
}

bool debug_on() {
  const char* v = std::getenv("SAS_DEBUG");
  return v && v[0] != '\0' && v[0] != ' ';
}

struct Reader {
  int unit;
  bool trace;
  std::string label;

  void stage(const char* l, bool traced = true) {
    label = label16(l);
    if (trace && traced)
      rec::write_unit(6, "(' DNIN - debug reached test for ',a)", {rec::A(label)});
  }
};

}  // namespace

extern "C" void dnin_(int32_t* ierr, const int32_t* irun, const int32_t* irunx, int32_t* isize,
                      char* title, float* par, float* data, float* derr, int title_len) {
  using namespace rl::detector;
  Reader r{rsunit_.unit, debug_on(), label16("")};
  const std::string name = file_name(*irun, *irunx);
  const bool header_only = liminp_.header_only > 0;
  const int out = ttyio_.lunout;

  // The header-only read goes through the runtime's unit so that the caller
  // can go on reading the data block; other reads take the file in one go.
  // Either way the unit ends as the runtime would leave it: closed. A unit
  // still connected (a header-only read not closed) is closed first, so
  // every read starts at record 1.
  if (rl::unit::connected(r.unit)) rl::unit::close(r.unit);
  Mapped whole;
  int how = header_only ? 1 : whole.map(name);
  if (how == 1 && rl::unit::open(r.unit, name, rl::unit::Open::Old) != 0) how = -1;
  if (how < 0) {
    rec::write_unit(out, "(' No data found for run ',i6,' ext. ',i4)",
                    {rec::I(int32_t{*irun}), rec::I(int32_t{*irunx})});
    *ierr = -1;
    rl::unit::close(r.unit);
    return;
  }
  const bool on_unit = how == 1;
  MemorySource mem(whole.text());
  rec::UnitSource file(r.unit);
  rec::Source& src = on_unit ? static_cast<rec::Source&>(file) : mem;

  auto fail = [&]() {
    if (on_unit) rl::unit::close(r.unit);
    rec::write_unit(out, "(' ERROR ',A/' Currently reading : ',a)",
                    {rec::A(r.label), rec::A(name)});
    *ierr = -1;
  };

  r.stage("Title record");
  rl::Field ttl(title, title_len);
  ttl.blank();
  rl::assign(rginst_.name, "");
  if (rec::read("(A)", {rec::A(title, ttl.len)}, src) != rec::kOk) return fail();

  r.stage(" Key record");
  char key[4];
  if (rec::read("(A4,6X,A3)", {rec::A(key, 4), rec::A(rginst_.name, 3)}, src) != rec::kOk ||
      std::memcmp(key, "OKR ", 4) != 0)
    return fail();

  r.stage("Run/ext...");
  int32_t run[6] = {};
  if (rec::read("(8I10)", {rec::Is(run, 6)}, src) != rec::kOk || run[0] != *irun ||
      run[1] != *irunx)
    return fail();

  r.stage("Internal structu");
  isize[3] = run[2];
  isize[4] = run[3];
  const int64_t nxy = int64_t{run[2]} * run[3];
  if (maxarr_.ncell <= 0 && nxy >= INT32_MIN && nxy <= INT32_MAX)
    maxarr_.ncell = static_cast<int32_t>(nxy);

  r.stage("Too much data");
  if (nxy > maxarr_.ncell) return fail();
  int32_t ver[6] = {};
  if (rec::read("(8I10)", {rec::Is(ver, 6)}, src) != rec::kOk) return fail();
  const int32_t nt = ver[1], np = ver[2], ne = ver[3], eflag = ver[5];

  r.stage("Data version>prg");
  if (ver[0] > 2) return fail();

  r.stage("Internal date");
  rl::assign(maname_.text, "");
  char prog[4], date[20];
  if (rec::read("(A4,2X,A20,4X,A30)",
                {rec::A(prog, 4), rec::A(date, 20), rec::A(maname_.text, 30)}, src) != rec::kOk)
    return fail();

  // A new mask set up by the program survives the read; otherwise the
  // file's mask becomes the current one, marked as taken from a file.
  const bool new_mask = rl::view(newmask_.text) == "NEW MASK";
  if (!new_mask) rl::assign(mskflc_.text, rl::view(maname_.text).substr(6, 23));
  if (!rl::is_blank(rl::view(mskflc_.text)) && !new_mask) rl::assign(newmask_.text, "OLD MASK");

  // Counts above a table's capacity: every record is read, the table keeps
  // what it holds, and isize says how much that is.
  isize[0] = std::min(nt, kTextLines);
  isize[1] = np;
  isize[2] = std::min(ne, kExtraPars);
  isize[5] = eflag;

  if (nt > 0) {
    r.stage("Extra text", false);
    if (nt > maxarr_.ntext) return fail();
    char spare[80];
    for (int i = 0; i < nt; ++i) {
      char* line = i < kTextLines ? qcurvc_.line[i] : spare;
      if (rec::read("(A80)", {rec::A(line, 80)}, src) != rec::kOk) return fail();
    }
  }

  r.stage("Parameters");
  if (np > maxarr_.npar) return fail();
  for (int i = 0; i < np; ++i) {
    char spare[30];
    std::memset(spare, ' ', sizeof spare);
    char* nm = i < kNames ? detmapd_.name[i] : spare;
    int st = rec::read("(F10.4,3x,A30)", {rec::Rs(&par[i], 1), rec::A(nm, 30)}, src);
    if (st == rec::kEnd) return fail();
    if (st != rec::kOk) {
      rec::write_unit(out, "(' Error reading parameter ',i3,2x,a)",
                      {rec::I(i + 1), rec::A(std::string_view(nm, 30))});
      return fail();
    }
  }

  r.stage("Extra parameters");
  if (ne > maxarr_.nextra) return fail();
  // Five values a record; what lies past the table is read and dropped.
  for (int64_t at = 0; at < ne; at += 5) {
    float spare[5];
    float* to = at < kExtraPars ? qcurvp_.value + at : spare;
    if (rec::read("(5E16.8)", {rec::Rs(to, static_cast<int>(std::min<int64_t>(5, ne - at)))},
                  src) != rec::kOk)
      return fail();
  }

  if (header_only) {
    // Left connected at the first data record, for the caller's own READ.
    isize[3] = isize[4] = isize[5] = 0;
    return;
  }

  r.stage("READING DATA");
  if (nxy > 0 && read_cells(src, data, static_cast<int>(nxy)) != rec::kOk) return fail();

  r.stage("READING ERRORS");
  if (nxy > 0 && isize[5] > 0 && read_cells(src, derr, static_cast<int>(nxy)) != rec::kOk)
    return fail();

  if (on_unit) rl::unit::close(r.unit);
}
