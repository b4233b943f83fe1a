// Curve file records, both ways, for every face of the curve unit.
#include "curve/curvefile.h"

#include <algorithm>
#include <cstring>

#include "text/field.h"

namespace rl::curve {

namespace {

// The formats of the unit, parsed once.
struct Formats {
  // The format for reading and the one for writing a record must agree column by column, or the
  // files written here no longer read back.
  const rec::Format& line = rec::format("(A)");
  const rec::Format& key = rec::format("(A4,1X,A4,1X,A3)");
  const rec::Format& counts = rec::format("(8I10)");
  const rec::Format& history = rec::format("(A4,2X,A20,4X,A30)");
  // Tag in columns 1-4, date in 7-26, mask in 31-60.
  const rec::Format& descriptor = rec::format("(F10.4,3X,A30)");
  const rec::Format& extra = rec::format("(5E16.8)");
  const rec::Format& pdf_i = rec::format("(8(I9,1X))");
  const rec::Format& pdf_r = rec::format("(5(E14.6,1X))");
  const rec::Format& data = rec::format("(3(1PE14.6,1X))");
  const rec::Format& title = rec::format("(A50,I5,' lines+(Q, I(Q), errI(Q))' )");
  // Puts SANS or REFX in columns 6-9 and the instrument in 11-13, where the key format above reads
  // them.
  const rec::Format& key_sans = rec::format("(A4,' SANS',1X,A3,'  ')");
  const rec::Format& key_refx = rec::format("(A4,' REFX',1X,A3,'  ')");
  const rec::Format& f10_4 = rec::format("(F10.4)");
  const rec::Format& f10_0 = rec::format("(F10.0)");
  const rec::Format& f11_4 = rec::format("(F11.4)");
  const rec::Format& e10_3 = rec::format("(1PE10.3)");
  // Run 123 with extension 4 and letter g gives g000123.004.
  const rec::Format& name = rec::format("(A1,I6.6,'.',I3.3)");
  const rec::Format& invalid = rec::format(
      "(/' QCURV: ERROR - INVALID - ',A,/"
      "                           ' CURRENTLY READING/WRITING : ',A)");
  const rec::Format& not_found = rec::format("(' No data found for run' ,i6,'  ext.',i4)");
};

// One instance built on first use; a function-local static is initialised once even when several
// threads arrive together.
const Formats& fmt() {
  static const Formats f;
  return f;
}

rec::In get_i(int32_t& v) { return rec::Is(&v, 1); }
rec::In get_r(float& v) { return rec::Rs(&v, 1); }
rec::Out put_i(int32_t v) { return rec::I(+v); }

// Drops the line end the engine puts after a record.
void edit_field(const rec::Format& f, float v, std::string& out) {
  out.clear();
  rec::write(f, {rec::R(+v)}, out);
  if (!out.empty() && out.back() == '\n') out.pop_back();
}

// The 10 columns of descriptor k (from 1), read back as F10.4. Values that
// overflow their field after the replacements are written in a form that
// fits and reads back to the same value:
// - F10.4 fields (only -99999.0 .. -9999.99995 can overflow): the F11.4
//   digits without the point, which the reader takes with 4 implied
//   decimals ("-123456789" is -12345.6789);
// - F10.0 fields (only 1.0e9 and -1.0e8 can overflow): 1PE10.3.
void descriptor_field(int k, float v, std::string& field) {
  const bool counts = k == 9 || k == 10;
  edit_field(counts ? fmt().f10_0 : fmt().f10_4, v, field);
  // A number too wide for its field is edited as a row of asterisks, so the first character is
  // enough to tell.
  if (field.empty() || field[0] != '*') return;
  if (!counts) {
    std::string wide;
    // For -10000.0, F10.4 needs 11 columns and overflows. F11.4 gives "-10000.0000", and without
    // the point "-100000000" fills the 10 columns and reads back as -10000.0.
    edit_field(fmt().f11_4, v, wide);
    wide.erase(std::remove(wide.begin(), wide.end(), '.'), wide.end());
    if (wide.size() <= 10 && wide.find('*') == std::string::npos) {
      field.assign(10 - wide.size(), ' ');
      field += wide;
      return;
    }
  }
  // 1.0e9 as F10.0 would need 11 columns with its point; here it becomes " 1.000E+09", which fits
  // in 10.
  edit_field(fmt().e10_3, v, field);
}

// Replacements for values that cannot stand in their columns.
float clamp_descriptor(int k, float v) {
  if (k == 9) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0e9f) return 1.0e9f;
  } else if (k == 10) {
    if (v < -1.0e8f) return 0.0f;
    if (v > 1.0e9f) return 1.0e9f;
  } else {
    if (v > 99999.0f) return 99999.99f;
    if (v < -99999.0f) return -9999.99f;
  }
  return v;
}

}  // namespace

bool read_head(rec::Source& src, const Places& p, const Limits& lim, const files::Want& want,
               files::Report& r, Head& h) {
  using rec::kOk;
  const Formats& f = fmt();

  // Each step is set before its record is read or its value checked, so on a false return the step
  // in force names what failed. Moving an at() call changes the messages.
  r.at("TITLE RECORD");
  if (rec::read(f.line, {rec::A(p.title, p.title_len)}, src) != kOk) return false;

  r.at(" KEY RECORD", false);
  char key[4];
  // key is filled only by a successful read, so the read must stay on the left of the comparison.
  // The blank after OKR is part of the match.
  if (rec::read(f.key, {rec::A(key, 4), rec::A(p.mode, 4), rec::A(p.instrument, 3)}, src) != kOk ||
      std::string_view(key, 4) != "OKR ")
    return false;

  r.at("RUN/EXT RECORD");
  int32_t r3[6] = {};
  if (rec::read(f.counts, {rec::Is(r3, 6)}, src) != kOk) return false;
  // Set before the check below, so a refusal for the wrong run can still name the run found in the
  // file.
  h.run_read = true;
  h.run = r3[0];
  h.ext = r3[1];
  if (want.given ? r3[0] != want.run || r3[1] != want.ext
                 : r3[0] < 1 || r3[0] > 999999 || r3[1] < 0 || r3[1] > 999)
    return false;
  // The point count is not checked until the end of the header, so a fault in an earlier record is
  // reported first. Words 4 and 5 are read but not used.
  const int32_t n = r3[2], pdf = r3[5];

  r.at(" DESCRIPTORS");
  int32_t version = 0, ignored[2];
  if (rec::read(f.counts,
                {get_i(version), get_i(*p.ntext), get_i(h.nd), get_i(*p.npar), rec::Is(ignored, 2)},
                src) != kOk)
    return false;

  r.at(" VERSION");
  if (version > 1) return false;

  r.at("HISTORY RECORD");
  if (rec::read(f.history, {rec::A(p.history, 4), rec::A(p.history + 4, 20), rec::A(p.mask, 30)},
                src) != kOk)
    return false;

  // Done even when the file has no extra text, so that lines of an earlier file do not remain in
  // the caller's places.
  for (int i = 0; i < 10; ++i) Field(p.lines[i], 80).blank();
  if (*p.ntext != 0) {
    r.at("TOO MUCH EXTRA TEXT");
    // A negative count comes only from a damaged file.
    if (*p.ntext < 0 || *p.ntext > lim.text) return false;
    for (int i = 0; i < *p.ntext; ++i) {
      r.at("EXTRA TEXT");
      if (rec::read(f.line, {rec::A(p.lines[i], 80)}, src) != kOk) return false;
    }
  }

  r.at("PARAMETERS");
  // The name table and the values hold 40 descriptors: a file that
  // announces more is refused here.
  if (h.nd < 1 || h.nd > 40) return false;
  for (int k = 0; k < h.nd; ++k)
    if (rec::read(f.descriptor, {get_r(p.par[k]), rec::A(p.names[k], 30)}, src) != kOk)
      return false;

  r.at("TOO MANY EXTRA PARAMETERS");
  if (*p.npar < 0) return false;
  if (*p.npar > 0) {
    // The limit is tested before the read, which would otherwise store past p.extra. The format
    // takes five values a record, so 12 parameters span three records.
    if (*p.npar > lim.extra || rec::read(f.extra, {rec::Rs(p.extra, *p.npar)}, src) != kOk)
      return false;
  }

  *p.pdf_pos = pdf;
  // A file without the section carries 0 here, and the smallest position the writer gives is 34.
  // The section is three records: one of 8 integers and two of 5 reals.
  if (pdf > 2) {
    r.at("PDF SECTION");
    if (rec::read(f.pdf_i, {rec::Is(p.pdf_i, 8)}, src) != kOk ||
        rec::read(f.pdf_r, {rec::Rs(p.pdf_r, 10)}, src) != kOk)
      return false;
  }

  r.at("TOO MANY S(Q) DATA");
  if (p.count && *p.count < 1) *p.count = 1;
  h.n = n;  // also when refused: the count a message names
  // A count of 0 passes: a header without points is a valid curve.
  if (n < 0 || n > lim.points) return false;
  return true;
}

bool read_points(rec::Source& src, int32_t n, float* q, float* i, float* di, files::Report& r) {
  r.at("READING S(Q) DATA");
  const rec::Format& f = fmt().data;
  // Points stored before a failing record stay in the arrays; with n at 0 nothing is read and the
  // result is true.
  for (int32_t k = 0; k < n; ++k)
    if (rec::read(f, {get_r(q[k]), get_r(i[k]), get_r(di[k])}, src) != rec::kOk) return false;
  return true;
}

int32_t pdf_position(int32_t nx, int32_t ne, bool pdf_section) {
  // Counts the records between record 3 and the PDF section: record 4 and the history record (the
  // 2), the extra lines, 32 descriptors, and the parameters at five a record, rounded up. Two
  // lines and 7 parameters give 2 + 2 + 32 + 2 = 38.
  return pdf_section ? 2 + nx + 32 + (ne + 4) / 5 : 0;
}

rgpdh_block pdf_of(const float* par, int32_t npts) {
  // The braces zero the words not set below. par must hold at least 21 values, as par[20] is read.
  rgpdh_block b{};
  b.i[0] = npts;
  b.i[7] = 6;
  b.r[0] = par[7];
  b.r[1] = 100.0f * par[4];
  b.r[3] = 1.0f;
  b.r[4] = 0.1f * par[5];
  b.r[5] = par[20];
  return b;
}

void history_tag(std::string_view prog, char* tag) {
  std::memcpy(tag, "NOOP", 4);
  for (size_t i = 0; i < 4 && i < prog.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(prog[i]);
    // A character outside 32..122 leaves the default letter in its place: "AB", a tab and "D" give
    // "ABOD". A blank is inside the range and does replace it.
    if (ch >= 32 && ch <= 122) tag[i] = static_cast<char>(ch);
  }
}

void format(const Records& c, std::string& out) {
  using rec::A;
  const Formats& f = fmt();
  const int32_t nlx = (c.ne + 4) / 5;
  const int32_t npl = c.pdf_section ? 3 : 0;
  // Header records, title included: five fixed ones, the extra lines, 32 descriptors, the
  // parameter records and the PDF section. Two lines, 7 parameters and a PDF section give 5 + 2 +
  // 32 + 2 + 3 = 44. Any new header record must be counted here and in the reader.
  const int32_t h = 5 + c.nx + 32 + nlx + npl;
  const int32_t n = c.npts;
  // Room for 80 columns and a line end per header record, and 3 * 15 + 1 = 46 characters per
  // point. It only spares regrowth. The max keeps a negative count from turning into a huge size.
  out.reserve(out.size() + static_cast<size_t>(h + 1) * 82 +
              static_cast<size_t>(std::max(n, 0)) * 46);
  rec::write(f.title, {A(c.title), put_i(h)}, out);
  rec::write(c.refx_key ? f.key_refx : f.key_sans, {A("OKR "), A(c.instrument)}, out);
  rec::write(f.counts,
             {put_i(c.run), put_i(c.ext), put_i(n), put_i(1), put_i(h - 2),
              put_i(pdf_position(c.nx, c.ne, c.pdf_section))},
             out);
  // Word 1 is the version, which the reader accepts up to 1. The last two words are the ones it
  // ignores.
  rec::write(f.counts, {put_i(1), put_i(c.nx), put_i(32), put_i(c.ne), put_i(npl), put_i(1)}, out);
  rec::write(f.history, {A(c.tag), A(c.date), A(c.mask)}, out);
  for (int i = 0; i < c.nx; ++i) rec::write(f.line, {A(std::string_view(c.lines[i], 80))}, out);
  std::string field;
  for (int k = 1; k <= 32; ++k) {
    // The clamp comes first because descriptor_field can only fit the overflows that remain after
    // it. The record is then put together by hand, since the field may come from any of four
    // formats; " ! " fills the three columns the reader skips.
    descriptor_field(k, clamp_descriptor(k, c.par[k - 1]), field);
    out += field;
    out += " ! ";
    out.append(c.names[k - 1], 30);
    out += '\n';
  }
  // Without parameters no record is written, in step with the reader, which reads none for a count
  // of 0.
  if (c.ne > 0) rec::write(f.extra, {rec::Rs(c.extra, c.ne)}, out);
  if (npl > 0) {
    rec::write(f.pdf_i, {rec::Is(c.pdf->i, 8)}, out);
    rec::write(f.pdf_r, {rec::Rs(c.pdf->r, 10)}, out);
  }
  for (int32_t k = 0; k < n; ++k)
    rec::write(f.data, {rec::R(c.q[k]), rec::R(c.i[k]), rec::R(c.di[k])}, out);
}

std::string file_name(char letter, int32_t run, int32_t ext) {
  std::string out;
  rec::write(fmt().name, {rec::A(std::string_view(&letter, 1)), put_i(run), put_i(ext)}, out);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string invalid_lines(std::string_view step, std::string_view name) {
  std::string out;
  rec::write(fmt().invalid, {rec::A(step), rec::A(name)}, out);
  // The line ends stay on, unlike in file_name, because say() expects each line to have one.
  return out;
}

std::string not_found_line(int32_t run, int32_t ext) {
  std::string out;
  rec::write(fmt().not_found, {put_i(run), put_i(ext)}, out);
  return out;
}

}  // namespace rl::curve
