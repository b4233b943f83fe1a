// 2-D detector file records, both ways, for every face of the 2-D unit.
#include "detector/mapfile.h"

#include <algorithm>
#include <cstring>

#include "text/field.h"

namespace rl::detector {

namespace {

struct Formats {
  const rec::Format& name = rec::format("('t',I6.6,'.',I3.3)");
  const rec::Format& line = rec::format("(A)");
  const rec::Format& key = rec::format("(A4,6X,A3)");
  const rec::Format& counts = rec::format("(8I10)");
  const rec::Format& date = rec::format("(A4,2X,A20,4X,A30)");
  const rec::Format& text = rec::format("(A80)");
  const rec::Format& par_in = rec::format("(F10.4,3x,A30)");
  const rec::Format& par_bad = rec::format("(' Error reading parameter ',i3,2x,a)");
  const rec::Format& extra = rec::format("(5E16.8)");
  const rec::Format& cells_in = rec::format("(8(1x,E10.3))");
  const rec::Format& cells_out = rec::format("(8(1x,1PE10.3))");
  const rec::Format& title = rec::format("(A,I5,' lines+ I(x,y)//errI(x,y)')");
  const rec::Format& key_out = rec::format("('OKR  SANS ',a3,'   ')");
  const rec::Format& par_f4 = rec::format("(F10.4,' ! ',A30)");
  const rec::Format& par_f3 = rec::format("(F10.3,' ! ',A30)");
  const rec::Format& par_f0 = rec::format("(F10.0,' ! ',A30)");
  const rec::Format& read_failure = rec::format("(' ERROR ',A/' Currently reading : ',a)");
  const rec::Format& write_failure = rec::format("(' ERROR ',a/' WRITING', a)");
  const rec::Format& not_found = rec::format("(' No data found for run ',i6,' ext. ',i4)");
};

const Formats& fmt() {
  static const Formats f;
  return f;
}

// One parameter record. A value that the four-decimal field cannot hold
// (-99999 to -10000) is given three decimals, which the reader takes back.
void parameter_record(int i, float v, std::string_view name, std::string& out) {
  const bool whole = i == 9 || i == 10;
  const size_t at = out.size();
  rec::write(whole ? fmt().par_f0 : fmt().par_f4, {rec::R(+v), rec::A(name)}, out);
  if (!whole && out[at] == '*') {
    out.resize(at);
    rec::write(fmt().par_f3, {rec::R(+v), rec::A(name)}, out);
  }
}

// Values bounded for their fields.
float bounded(int i, const float* par) {
  float v = par[i - 1];
  if (i == 9 || i == 10) {
    if (i == 9 && v < 0.0f) v = 0.0f;
    if (i == 10 && v < -9999999.0f) v = 0.0f;
    if (v > 9999999.0f) v = 9999999.0f;
    return v;
  }
  if (v > 99999.0f) v = 99999.99f;
  if (v < -99999.0f) v = -9999.99f;
  return v;
}

int32_t line_count(const Records& m) {
  const int64_t lines = int64_t{m.nt} + m.np + (int64_t{m.ne} + 4) / 5 + 5;
  return static_cast<int32_t>(std::clamp<int64_t>(lines, INT32_MIN, INT32_MAX));
}

std::string edited(const rec::Format& f, std::initializer_list<rec::Out> items) {
  std::string s;
  rec::write(f, items, s);
  return s;
}

}  // namespace

std::string file_name(int32_t irun, int32_t irunx) {
  std::string s = edited(fmt().name, {rec::I(+irun), rec::I(+irunx)});
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string label16(std::string_view s) {
  std::string l(s.substr(0, 16));
  l.resize(16, ' ');
  return l;
}

bool read_head(rec::Source& src, const Places& p, const Limits& lim, const files::Want& want,
               files::Report& r, Head& h) {
  const Formats& f = fmt();
  int32_t* isize = p.isize;

  r.at("Title record");
  Field ttl(p.title, p.title_len);
  ttl.blank();
  Field(p.instrument, 4).blank();
  if (rec::read(f.line, {rec::A(p.title, ttl.len)}, src) != rec::kOk) return false;

  r.at(" Key record");
  char key[4];
  if (rec::read(f.key, {rec::A(key, 4), rec::A(p.instrument, 3)}, src) != rec::kOk ||
      std::memcmp(key, "OKR ", 4) != 0)
    return false;

  r.at("Run/ext...");
  int32_t run[6] = {};
  if (rec::read(f.counts, {rec::Is(run, 6)}, src) != rec::kOk) return false;
  h.run_read = true;
  h.run = run[0];
  h.ext = run[1];
  if (want.given ? run[0] != want.run || run[1] != want.ext
                 : run[0] < 0 || run[0] > 999999 || run[1] < 1 || run[1] > 999)
    return false;

  r.at("Internal structu");
  isize[3] = run[2];
  isize[4] = run[3];
  // A negative dimension comes only from a damaged file: refused with the
  // cell count below, and never taken as the limit.
  const bool negative = run[2] < 0 || run[3] < 0;
  const int64_t nxy = int64_t{run[2]} * run[3];
  if (lim.adopt && *lim.cells <= 0 && !negative && nxy <= INT32_MAX)
    *lim.cells = static_cast<int32_t>(nxy);
  h.cells = nxy;

  r.at("Too much data");
  if (negative || nxy > *lim.cells) return false;
  int32_t ver[6] = {};
  if (rec::read(f.counts, {rec::Is(ver, 6)}, src) != rec::kOk) return false;
  const int32_t nt = ver[1], np = ver[2], ne = ver[3], eflag = ver[5];

  r.at("Data version>prg");
  if (ver[0] > 2) return false;

  r.at("Internal date");
  Field(p.mask, 30).blank();
  if (rec::read(f.date, {rec::A(p.program, 4), rec::A(p.date, 20), rec::A(p.mask, 30)}, src) !=
      rec::kOk)
    return false;
  h.dated = true;

  // Counts above a table's capacity: every record is read, the table keeps
  // what it holds, and isize says how much that is.
  isize[0] = std::min(nt, p.lines_cap);
  isize[1] = np;
  isize[2] = std::min(ne, p.extra_cap);
  isize[5] = eflag;

  // Negative counts come only from damaged files: refused where a count
  // above its limit is.
  if (nt != 0) {
    r.at("Extra text", false);
    if (nt < 0 || nt > lim.text) return false;
    char spare[80];
    for (int i = 0; i < nt; ++i) {
      char* line = i < p.lines_cap ? p.lines[i] : spare;
      if (rec::read(f.text, {rec::A(line, 80)}, src) != rec::kOk) return false;
    }
  }

  r.at("Parameters");
  if (np < 0 || np > lim.npar) return false;
  for (int i = 0; i < np; ++i) {
    char spare[30];
    std::memset(spare, ' ', sizeof spare);
    char* nm = i < p.names_cap ? p.names[i] : spare;
    int st = rec::read(f.par_in, {rec::Rs(&p.par[i], 1), rec::A(nm, 30)}, src);
    if (st == rec::kEnd) return false;
    if (st != rec::kOk) {
      r.say(edited(f.par_bad, {rec::I(i + 1), rec::A(std::string_view(nm, 30))}));
      return false;
    }
  }

  r.at("Extra parameters");
  if (ne < 0 || ne > lim.nextra) return false;
  // Five values a record; what lies past the table is read and dropped.
  for (int64_t at = 0; at < ne; at += 5) {
    float spare[5];
    float* to = at < p.extra_cap ? p.extra + at : spare;
    if (rec::read(f.extra, {rec::Rs(to, static_cast<int>(std::min<int64_t>(5, ne - at)))}, src) !=
        rec::kOk)
      return false;
  }
  return true;
}

bool read_cells(rec::Source& src, int64_t cells, int32_t eflag, float* data, float* derr,
                files::Report& r) {
  const rec::Format& f = fmt().cells_in;
  const int n = static_cast<int>(cells);
  r.at("READING DATA");
  if (cells > 0 && rec::read(f, {rec::Rs(data, n)}, src) != rec::kOk) return false;
  r.at("READING ERRORS");
  if (cells > 0 && eflag > 0 && rec::read(f, {rec::Rs(derr, n)}, src) != rec::kOk) return false;
  return true;
}

void format_first(const Records& m, std::string& out) {
  rec::write(fmt().title, {rec::A(m.title), rec::I(line_count(m))}, out);
}

namespace {

// Cells of "(8(1x,1PE10.3))" edited in slices of whole records (the same
// bytes as one edit of all), out handed on whenever it holds a piece.
constexpr int kSlice = 8 * 1024;
constexpr size_t kRecord = 8 * 11 + 1;  // bytes of a record of 8 cells

bool cell_records(const float* v, int n, std::string& out,
                  const std::function<bool(std::string_view)>& put) {
  int at = 0;
  do {  // once for no values too: the empty record
    const int k = std::min(kSlice, n - at);
    rec::write(fmt().cells_out, {rec::Rs(v + at, k)}, out);
    at += k;
    if (out.size() >= kPiece) {
      if (!put(out)) return false;
      out.clear();
    }
  } while (at < n);
  return true;
}

}  // namespace

bool format_rest(const Records& m, std::string& out,
                 const std::function<bool(std::string_view)>& put) {
  const Formats& f = fmt();
  const int64_t nxy = int64_t{m.nx} * m.ny;
  const int ncell = static_cast<int>(std::clamp<int64_t>(nxy, 0, INT32_MAX));
  // Room for the first piece at once: for a small map, the whole file (no
  // record of it is longer than a record of cells).
  const size_t records = static_cast<size_t>(ncell) / 8 * (m.eflag > 0 ? 2 : 1) +
                         static_cast<size_t>(std::max(0, m.nt) + std::max(0, m.np)) +
                         static_cast<size_t>(std::max(0, m.ne)) / 5 + 8;
  out.reserve(out.size() + std::min(kPiece + kSlice / 8 * kRecord, records * kRecord));
  const int32_t nlines = line_count(m);
  rec::write(f.key_out, {rec::A(m.instrument)}, out);
  const int32_t run[6] = {m.run, m.ext, m.nx, m.ny, nlines - 2, 0};
  const int32_t ver[6] = {2, m.nt, m.np, m.ne, 0, m.eflag};
  rec::write(f.counts, {rec::Is(run, 6)}, out);
  rec::write(f.counts, {rec::Is(ver, 6)}, out);
  rec::write(f.date, {rec::A(m.program), rec::A(m.date), rec::A(m.mask)}, out);
  if (m.nt > 0) rec::write(f.text, {rec::As(m.lines[0], 80, m.nt)}, out);
  static const std::string kBlankName(30, ' ');
  for (int i = 1; i <= m.np; ++i)
    parameter_record(i, bounded(i, m.par),
                     i <= m.names_count ? std::string_view(m.names[i - 1], 30) : kBlankName, out);
  if (m.ne > 0) rec::write(f.extra, {rec::Rs(m.extra, m.ne)}, out);
  if (m.ny > 0 && !cell_records(m.data, ncell, out, put)) return false;
  if (m.eflag > 0 && !cell_records(m.derr, ncell, out, put)) return false;
  return out.empty() || put(out);
}

std::string read_failure(std::string_view label, std::string_view name) {
  return edited(fmt().read_failure, {rec::A(label), rec::A(name)});
}

std::string write_failure(std::string_view label, std::string_view name) {
  return edited(fmt().write_failure, {rec::A(label), rec::A(name)});
}

std::string not_found_line(int32_t run, int32_t ext) {
  return edited(fmt().not_found, {rec::I(+run), rec::I(+ext)});
}

}  // namespace rl::detector
