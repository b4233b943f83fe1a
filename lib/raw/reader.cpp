// numrd, intf, skipp: raw instrument runs read by run number.
#include "raw/reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "records/file.h"
#include "records/unit.h"
#include "reducelib/raw.h"
#include "reducelib/text.h"
#include "text/field.h"

namespace rl::raw {
namespace {

constexpr int kTerminal = 6;

struct Formats {
  const rec::Format& marker = rec::format("(a)");
  const rec::Format& ints = rec::format("(10i8)");
  const rec::Format& chars = rec::format("(80a1)");
  const rec::Format& reals = rec::format("(5e16.8)");
  const rec::Format& ident = rec::format("(3a)");
  const rec::Format& trace = rec::format("(a,a)");
  const rec::Format& failure = rec::format("(a,a/a,a)");
};
const Formats& fmt() {
  static const Formats f;
  return f;
}

// The Fortran face's report: the step label traced on unit 6, the failure
// message with the first devfii characters of the name in devfil.
class Steps final : public files::Report {
 public:
  explicit Steps(bool trace) : trace_(trace) { std::memset(label_, ' ', sizeof label_); }

  void at(std::string_view label, bool traced) override {
    assign(label_, label);
    if (traced && trace_) {
      const rec::Out line[] = {rec::A(" NUMRD - debug reached test for "), rec::A(view(label_))};
      rec::write_unit(kTerminal, fmt().trace, line);
    }
  }
  void say(std::string_view lines) override {
    if (!lines.empty() && lines.back() == '\n') lines.remove_suffix(1);
    unit::write(kTerminal, lines);
  }

  void fail() {
    int n = std::clamp(devfii_.len, 0, static_cast<int>(sizeof devfil_.name));
    say(failure_lines(view(label_), std::string_view(devfil_.name, static_cast<size_t>(n))));
  }

 private:
  bool trace_;
  char label_[16];
};

// Reads a marker line; true when it starts with the wanted eight columns.
bool marker_is(rec::Source& src, const char* want) {
  char m[8];
  if (rec::read(fmt().marker, {rec::A(m, 8)}, src) != rec::kOk) return false;
  return std::memcmp(m, want, 8) == 0;
}

// Count line: a count and a skip count.
bool count_line(rec::Source& src, int32_t& count, int32_t& nskip) {
  return rec::read(fmt().ints, {rec::I(count), rec::I(nskip)}, src) == rec::kOk;
}

// One block done: true when the block limit has just reached 0. The
// decrement wraps as the caller's integer would.
bool limit_reached(int32_t* nblk) {
  *nblk = static_cast<int32_t>(static_cast<uint32_t>(*nblk) - 1u);
  return *nblk == 0;
}

// Step 1 of numrd: the outputs that every call blanks or zeroes.
void clear_outputs(char* inst, int inst_len, char* idnt10, int idnt10_len, char* idnt20,
                   int idnt20_len, const Results& r) {
  Field(inst, std::min(inst_len, 4)).blank();
  Field(idnt10, std::min(idnt10_len, 10)).blank();
  Field(idnt20, std::min(idnt20_len, 20)).blank();
  *r.ntext = 0;
  *r.nlast = 0;
  int npar = maxtof_.lim[1];
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < npar; ++i) r.rpar[k][i] = 0.0f;
  for (int i = 0; i < npar; ++i) r.ipar[i] = 0;
  if (maxtof_.lim[0] > 0) std::memset(r.text, ' ', static_cast<size_t>(maxtof_.lim[0]));
}

// An environment variable as a Fortran text of n characters.
void env_field(const char* name, char* out, int n) {
  const char* v = std::getenv(name);
  Field(out, n).set(v ? std::string_view(v) : std::string_view());
}

// Head of the file, then the body; returns after the unit of tofofc is
// closed on every path.
void read_file(rec::Source& src, int32_t* ierr, Steps& st, int32_t* nblk,
               const char (&instrument)[4], char* inst, int inst_len, char* idnt10,
               int idnt10_len, char* idnt20, int idnt20_len, const Results& r) {
  int32_t stored = 0;
  if (!read_head(src, st, instrument, stored, inst, inst_len, idnt10, idnt10_len, idnt20,
                 idnt20_len) ||
      !read_body(src, ierr, nblk, r, maxtof_.lim, st))
    st.fail();
  unit::close(tofofc_.unit);
}

}  // namespace

std::string failure_lines(std::string_view label, std::string_view name) {
  std::string out;
  const rec::Out lines[] = {rec::A(" NUMRD: Error - invalid - "), rec::A(label),
                            rec::A(" Currently reading : "), rec::A(name)};
  rec::write(fmt().failure, lines, out);
  return out;
}

bool read_head(rec::Source& src, files::Report& st, const char* instrument, int32_t& stored,
               char* inst, int inst_len, char* idnt10, int idnt10_len, char* idnt20,
               int idnt20_len) {
  st.at("record 1", false);
  if (!marker_is(src, "RRRRRRRR")) return false;

  st.at("numor", true);
  int32_t k1 = 0, version = 0;
  if (rec::read(fmt().ints, {rec::I(stored), rec::I(k1), rec::I(version)}, src) != rec::kOk)
    return false;

  st.at("version", true);
  if (version > 1) return false;
  skip(src, k1);

  st.at("header text", true);
  char line[8];
  int32_t unused = 0, k2 = 0;
  if (rec::read(fmt().marker, {rec::A(line, 8)}, src) != rec::kOk) return false;
  if (!count_line(src, unused, k2)) return false;
  skip(src, k2);
  char id4[4], id10[10], id20[20];
  if (rec::read(fmt().ident, {rec::A(id4, 4), rec::A(id10, 10), rec::A(id20, 20)}, src) !=
      rec::kOk)
    return false;
  Field(inst, std::min(inst_len, 4)).set(view(id4));
  Field(idnt10, std::min(idnt10_len, 10)).set(view(id10));
  Field(idnt20, std::min(idnt20_len, 20)).set(view(id20));

  st.at("inst", true);
  return !instrument || std::memcmp(id4, instrument, 4) == 0;
}

int read_ints(rec::Source& src, int32_t* out, int32_t n) {
  return rec::read(fmt().ints, {rec::Is(out, n)}, src);
}

void skip(rec::Source& src, int32_t n) {
  std::string_view rec;
  for (int32_t i = 0; i < n; ++i)
    if (src.next(rec) != rec::kOk) return;
}

bool read_body(rec::Source& src, int32_t* ierr, int32_t* nblk, const Results& r,
               const int32_t* lim, files::Report& st) {
  auto done = [&] {
    *ierr = 0;
    return true;
  };
  int32_t count = 0, nskip = 0;

  st.at("medpar array", true);
  if (!marker_is(src, "IIIIIIII")) return false;
  if (!count_line(src, count, nskip) || count != 156) return false;
  skip(src, nskip);
  if (read_ints(src, r.medpar, 156) != rec::kOk) return false;
  if (limit_reached(nblk)) return done();

  st.at("text array", true);
  if (!marker_is(src, "AAAAAAAA")) return false;
  if (!count_line(src, *r.ntext, nskip)) return false;
  skip(src, nskip);
  st.at("too much text", true);
  // Negative counts come only from damaged files: refused with the check
  // of their limit.
  if (*r.ntext < 0 || *r.ntext > lim[0]) return false;
  if (rec::read(fmt().chars, {rec::As(r.text, 1, *r.ntext)}, src) != rec::kOk) return false;
  if (limit_reached(nblk)) return done();

  static constexpr const char* kReal[3] = {"real parameters1", "real parameters2",
                                           "real parameters3"};
  for (int k = 0; k < 3; ++k) {
    st.at(kReal[k], true);
    if (!marker_is(src, "FFFFFFFF")) return false;
    if (!count_line(src, *r.nrp[k], nskip) || *r.nrp[k] < 0 || *r.nrp[k] > lim[1]) return false;
    skip(src, nskip);
    if (rec::read(fmt().reals, {rec::Rs(r.rpar[k], *r.nrp[k])}, src) != rec::kOk) return false;
    if (limit_reached(nblk)) return done();
  }

  st.at("intg parameters1", true);
  if (!marker_is(src, "IIIIIIII")) return false;
  if (!count_line(src, *r.nipar, nskip) || *r.nipar < 0 || *r.nipar > lim[1]) return false;
  skip(src, nskip);
  if (read_ints(src, r.ipar, *r.nipar) != rec::kOk) return false;
  if (limit_reached(nblk)) return done();

  *r.ncount = 0;
  if (limit_reached(nblk)) return done();

  for (;;) {
    // Lines before a spectrum marker are passed over; the end of the file
    // here fails under the label of the block read last.
    for (;;) {
      char m[8];
      if (rec::read(fmt().marker, {rec::A(m, 8)}, src) != rec::kOk) return false;
      if (std::memcmp(m, "SSSSSSSS", 8) == 0) break;
    }

    st.at("spectrum header", true);
    int32_t head[5] = {};
    if (rec::read(fmt().ints, {rec::Is(head, 5)}, src) != rec::kOk) return false;
    skip(src, head[4]);

    st.at("spectrum data", true);
    if (!marker_is(src, "IIIIIIII")) return false;
    if (!count_line(src, *r.nlast, nskip)) return false;
    // A negative count would move the fill position below counts(1).
    if (*r.nlast < 0) return false;
    skip(src, nskip);

    st.at("too many data", true);
    // Summed wide: a huge count must fail here, not wrap round and pass.
    if (int64_t{*r.ncount} + *r.nlast > lim[3]) return false;

    st.at("counts data", false);
    int32_t* to;
    if (r.grow) {
      // Ten values a record: no more can be stored than the file has room for.
      r.grow->resize(static_cast<size_t>(*r.ncount) +
                     std::min(static_cast<size_t>(*r.nlast), r.room));
      to = r.grow->data() + *r.ncount;
    } else {
      to = r.counts + *r.ncount;
    }
    if (read_ints(src, to, *r.nlast) != rec::kOk) return false;
    *r.ncount += *r.nlast;
    if (r.sizes) r.sizes->push_back(*r.nlast);
    if (head[1] == 0) return done();
  }
}

void read_run(Path path, int32_t* ierr, int32_t numor, char* inst, int inst_len, char* idnt10,
              int idnt10_len, char* idnt20, int idnt20_len, const Results& r) {
  clear_outputs(inst, inst_len, idnt10, idnt10_len, idnt20, idnt20_len, r);
  int32_t nblk = lmminp_.nblk;
  if (nblk > 6) nblk = -1;
  *ierr = -1;

  char prefix[60], instrument[4], debug[20];
  env_field("QEV_DATA_PATH", prefix, 60);
  env_field("QEV_INSTRUMENT", instrument, 4);
  env_field("QEV_DEBUG", debug, 20);
  trimmd_(prefix, &devfii_.len, 60);
  toup_(instrument, sizeof instrument);
  const bool trace = debug[0] != ' ';
  Field(devfil_.name).blank();

  Steps st(trace);
  const int unit = tofofc_.unit;
  // A unit number below 1 is never closed: it can only name a unit that the
  // caller's runtime numbered itself.
  auto fail = [&] {
    st.fail();
    if (unit > 0) unit::close(unit);
  };

  st.at("numor", true);
  if (numor < 1 || numor > 999999) return fail();

  std::string digits;
  rec::write("(i6.6)", {rec::I(int32_t{numor})}, digits);
  if (!digits.empty() && digits.back() == '\n') digits.pop_back();
  st.at("unit", false);
  if (unit <= 0) return fail();

  std::string name(prefix, static_cast<size_t>(devfii_.len));
  name += digits;
  assign(devfil_.name, name);
  devfii_.len += 7;
  name = trimmed(view(devfil_.name));

  st.at("opening file", true);
  // On the terminal unit the messages of a failure meet the file itself:
  // that case keeps the record-by-record path, whose outcome it defines.
  // A file that is not a regular file (missing, a directory, a pipe)
  // takes that path too, and fails or is read there as before.
  file::Records whole;
  if (path == Path::WholeFile && unit != kTerminal && whole.open(name)) {
    // The unit ends as an open of the file and the close after the read
    // leave it: read_file closes it (a file of the caller's on it too, as
    // the open would), so the runtime's open is not needed.
    read_file(whole, ierr, st, &nblk, instrument, inst, inst_len, idnt10, idnt10_len,
              idnt20, idnt20_len, r);
    return;
  }
  if (unit::open(unit, name, unit::Open::Old) != 0) return fail();
  rec::UnitSource src(unit, true);
  read_file(src, ierr, st, &nblk, instrument, inst, inst_len, idnt10, idnt10_len, idnt20,
            idnt20_len, r);
}

}  // namespace rl::raw

namespace {
rl::raw::Results results(int32_t* ntext, char* text, int32_t* nrp1, float* rpar1, int32_t* nrp2,
                         float* rpar2, int32_t* nrp3, float* rpar3, int32_t* nipar,
                         int32_t* ipar, int32_t* nlast, int32_t* ncount, int32_t* counts) {
  return rl::raw::Results{ntext, text,  {nrp1, nrp2, nrp3}, {rpar1, rpar2, rpar3},
                          nipar, ipar,  nlast,              ncount,
                          counts};
}
}  // namespace

extern "C" void skipp_(const int32_t* n) {
  rl::rec::UnitSource src(tofofc_.unit);
  rl::raw::skip(src, *n);
}

extern "C" void intf_(int32_t* ierr, const int32_t* idebug, int32_t* nblk, int32_t* ntext,
                      char* text, int32_t* nrp1, float* rpar1, int32_t* nrp2, float* rpar2,
                      int32_t* nrp3, float* rpar3, int32_t* nipar, int32_t* ipar,
                      int32_t* nlast, int32_t* ncount, int32_t* counts, int) {
  rl::rec::UnitSource src(tofofc_.unit, true);
  rl::raw::Steps st(*idebug != 1);
  if (!rl::raw::read_body(src, ierr, nblk,
                          results(ntext, text, nrp1, rpar1, nrp2, rpar2, nrp3, rpar3, nipar,
                                  ipar, nlast, ncount, counts),
                          maxtof_.lim, st))
    st.fail();
  rl::unit::close(tofofc_.unit);
}

extern "C" void numrd_(int32_t* ierr, const int32_t* numor, char* inst, char* idnt10,
                       char* idnt20, int32_t* ntext, char* text, int32_t* nrp1, float* rpar1,
                       int32_t* nrp2, float* rpar2, int32_t* nrp3, float* rpar3, int32_t* nipar,
                       int32_t* ipar, int32_t* nlast, int32_t* ncount, int32_t* counts,
                       int inst_len, int idnt10_len, int idnt20_len, int) {
  rl::raw::read_run(rl::raw::Path::WholeFile, ierr, *numor, inst, inst_len, idnt10, idnt10_len,
                    idnt20, idnt20_len,
                    results(ntext, text, nrp1, rpar1, nrp2, rpar2, nrp3, rpar3, nipar, ipar,
                            nlast, ncount, counts));
}
