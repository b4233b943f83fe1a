// The typed face of the curve unit: reducelib::read_curve and write_curve,
// over the records of curvefile.h. No shared block, unit or terminal is
// used: calls on different files may run on several threads at once.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "curve/curvefile.h"
#include "curve/names.h"
#include "curve/report.h"
#include "curve/typed.h"
#include "curve/words.h"
#include "records/file.h"
#include "reducelib/files.hpp"
#include "text/clock.h"
#include "text/field.h"

namespace reducelib {

namespace {

using rl::files::Kept;
using rl::files::padded;
using rl::files::trimmed_text;
namespace cv = rl::curve;

constexpr size_t kStep = 20;  // width of the curve unit's step text

// The result has 40 entries, as many descriptors as the reader accepts: the 32 built-in names,
// then eight empty strings.
std::vector<std::string> table(const char* const (&names)[32]) {
  std::vector<std::string> t(names, names + 32);
  t.resize(40);
  return t;
}

// A curve's places while it is read.
struct Buffers {
  // Fixed-width fields without a terminating NUL, so whatever uses them must pass the length. The
  // sizes are the ones cv::Places asks for: 10 lines, 40 descriptors, 20 extra parameters.
  char title[50], mode[4], instrument[3], history[24], mask[30];
  int32_t ntext = 0, npar = 0, pdf_pos = 0;
  char lines[10][80];
  float par[40] = {};
  char names[40][30];
  float extra[20] = {};
  int32_t pdf_i[8] = {};
  float pdf_r[10] = {};
  Buffers() {
    std::memset(title, ' ', sizeof title);
    std::memset(mode, ' ', sizeof mode);
    std::memset(instrument, ' ', sizeof instrument);
    std::memset(history, ' ', sizeof history);
    std::memset(mask, ' ', sizeof mask);
    std::memset(lines, ' ', sizeof lines);
    std::memset(names, ' ', sizeof names);
  }
};

// The refusal of a read: the invalid line (when a record was at fault) and
// the not-found line with the run and extension of the name, else of the
// file's record 3 when it was read; in words, what is wrong with the file.
Error read_refusal(Kept& r, const std::string& path, const cv::Head* h, bool invalid,
                   const ReadLimits& limits) {
  int32_t run, ext;
  // h is null when the file could not be opened. Otherwise run_read tells whether record 3 was
  // reached, since before that h->run and h->ext are still 0.
  rl::files::shown_numbers(path, h && h->run_read, h ? h->run : 0, h ? h->ext : 0, run, ext);
  if (invalid) r.say(cv::invalid_lines(r.step(), path));
  r.say(cv::not_found_line(run, ext));
  if (!invalid) return rl::files::unopened(path, r.step_text(), r.lines());
  rl::files::Over over;
  // Only the refusal of a count above the limit carries the two numbers. The text must match the
  // step set in read_head letter for letter, and a negative count is left out because it is no
  // excess.
  if (r.step_text() == "TOO MANY S(Q) DATA" && h && h->n >= 0) over = {h->n, limits.points};
  return rl::files::refused(rl::files::Kind::Curve, path, rl::files::file_head(path), r.step_text(),
                            r.lines(), over);
}

Result<Curve> read(const std::string& path, const ReadLimits& limits) {
  Kept r(kStep);
  r.at(" opening file");
  rl::file::Records src;
  // A name holding a NUL would end early in a C file call and could open another file, so it is
  // refused as unopened before open is tried.
  if (path.find('\0') != std::string::npos || !src.open(path))
    return read_refusal(r, path, nullptr, false, limits);

  Buffers b;
  // The last place is null because there is no shared point count here to raise to 1.
  const cv::Places p{b.title, 50,    b.mode,  b.instrument, &b.ntext, &b.npar, b.history,  b.mask,
                     b.lines, b.par, b.names, b.extra,      b.pdf_i,  b.pdf_r, &b.pdf_pos, nullptr};
  cv::Head h;
  // The 10 and 20 are the sizes of b.lines and b.extra, so only the number of points is the
  // caller's to limit. With Want not given, any run and extension in range will do.
  if (!cv::read_head(src, p, cv::Limits{10, 20, limits.points}, rl::files::Want{false, 0, 0}, r, h))
    return read_refusal(r, path, &h, true, limits);
  // What is left of the file holds at most one record a byte: a count
  // beyond that cannot be there, and no room is made for it.
  const size_t room = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(h.n), src.left() + 1));
  // For a count of 1000000 with 500 bytes left, room is 501 and the vectors stay small. When the
  // count is plausible, room equals h.n. read_head has already refused a negative count, so the
  // cast above keeps the value.
  Curve c;
  c.q.resize(room);
  c.i.resize(room);
  c.di.resize(room);
  // The points are read before room is compared, so both failures are reported under the step that
  // read_points sets. The comparison refuses a file whose announced count was cut down to room.
  if (!cv::read_points(src, static_cast<int32_t>(room), c.q.data(), c.i.data(), c.di.data(), r) ||
      room < static_cast<size_t>(h.n))
    return read_refusal(r, path, &h, true, limits);

  c.title = rl::files::title_text({b.title, 50});
  c.run = h.run;
  c.ext = h.ext;
  c.reflectometry = std::string_view(b.mode, 4) == "REFX";
  c.instrument = trimmed_text({b.instrument, 3});
  // read_head has held nd to 1..40, ntext to 0..10 and npar to 0..20, which keeps this loop and
  // the copies below inside their buffers.
  for (int k = 0; k < h.nd; ++k)
    c.descriptors.push_back({trimmed_text({b.names[k], 30}), b.par[k]});
  // The 24 history characters are the tag in the first 4 and the date in the other 20.
  c.history = {trimmed_text({b.history, 4}), trimmed_text({b.history + 4, 20}),
               trimmed_text({b.mask, 30})};
  for (int i = 0; i < b.ntext; ++i) c.extra_lines.push_back(trimmed_text({b.lines[i], 80}));
  c.extra_params.assign(b.extra, b.extra + b.npar);
  return c;
}

// Why a curve cannot be written as it stands ("" when it can).
std::string unfit(const Curve& c, const WriteOptions& o) {
  if (auto why = rl::files::unfit_texts(rl::files::title_text(c.title), c.instrument,
                                        c.history.mask, o.program);
      !why.empty())
    return why;
  if (auto why = rl::files::unfit_lists(c.descriptors, 40, "descriptor", c.extra_lines, 10,
                                        c.extra_params.size(), 20);
      !why.empty())
    return why;
  if (c.i.size() != c.q.size() || c.di.size() != c.q.size())
    return "q, i and di of different lengths";
  if (c.q.size() > static_cast<size_t>(INT32_MAX)) return "too many points";
  return "";
}

Result<std::string> write(const Curve& c, const WriteOptions& o) {
  Kept r(kStep);
  int32_t ext = c.ext;
  // Captures ext by reference, so the not-found line shows the extension as it stands when the
  // refusal is made, not as it was on entry.
  auto said = [&](const std::string& name) {
    r.say(cv::invalid_lines(r.step(), name));
    r.say(cv::not_found_line(c.run, ext));
    return r.lines();
  };
  r.at("run or extension");
  // The file name has six digits for the run and three for the extension, which sets these ranges.
  if (c.run <= 0 || c.run > 999999 || c.ext < 0 || c.ext > 999) {
    // No name is built yet, so the message shows 11 blanks, the width of a name: letter, six
    // digits, point, three digits.
    Error e = rl::files::bad_values("curve", c.run, o.directory,
                                    "a run is 1 to 999999 and an extension 0 to 999, not run " +
                                        std::to_string(c.run) + " extension " +
                                        std::to_string(c.ext),
                                    said(std::string(11, ' ')));
    e.step = r.step_text();
    return e;
  }
  if (std::string why = unfit(c, o); !why.empty())
    return rl::files::bad_values("curve", c.run, o.directory, why);

  // Set before the claim so that a used-up refusal carries it. Kept cuts a step to 20 columns, so
  // the text in force is "EXTENSIONS 1-999 USE".
  r.at("EXTENSIONS 1-999 USED UP");
  const char letter = c.reflectometry ? 'r' : 'g';
  rl::file::NewFile file;
  std::string name, path;
  int error = 0;
  // The lambda gives the file name for a candidate extension, with run and letter fixed.
  const auto claim = rl::files::claim(
      o.directory, [&](int32_t e) { return cv::file_name(letter, c.run, e); }, ext, file, name,
      path, error);
  if (claim == rl::files::Claim::AllUsed)
    return rl::files::used_up(o.directory, path, c.run, r.step_text(), said(path));
  if (claim == rl::files::Claim::Refused) {
    r.at("OPENING OUTPUT");
    return rl::files::not_created(o.directory, path, error, r.step_text(), said(path));
  }
  r.at("WRITING FILE");

  char tag[4];
  // tag gets exactly 4 characters and no NUL. The program name is padded first, so a short one
  // ends in blanks rather than in letters of the default tag.
  cv::history_tag(padded(o.program, 4), tag);
  const std::string date = padded(rl::date_text(std::time(nullptr)), 20);
  char lines[10][80];
  std::memset(lines, ' ', sizeof lines);
  for (size_t i = 0; i < c.extra_lines.size(); ++i) rl::Field(lines[i], 80).set(c.extra_lines[i]);
  float par[32] = {};
  char names[32][30];
  const auto& mode_names = c.reflectometry ? cv::kReflNames : cv::kSansNames;
  // A written curve always has 32 descriptors. With 5 given, places 6 to 32 get the value 0 and
  // the standard name for the kind of curve.
  for (size_t k = 0; k < 32; ++k) {
    const bool given = k < c.descriptors.size();
    par[k] = given ? c.descriptors[k].value : 0.0f;
    rl::Field(names[k], 30).set(given ? c.descriptors[k].name : mode_names[k]);
  }
  const int32_t n = static_cast<int32_t>(c.q.size());
  // Must follow the loop above: pdf_of reads places up to par[20], which the caller may not have
  // given.
  const rgpdh_block pdf = cv::pdf_of(par, n);
  // The title without the blanks around it, left in its 50 columns.
  const std::string title = padded(rl::files::title_text(c.title), 50),
                    instrument = padded(c.instrument, 3),
                    mask = padded(c.history.mask, 30);
  std::string out;
  // Records holds views and pointers only, so the strings and arrays above must live until format
  // returns. The PDF section goes with SANS curves alone; for reflectometry &pdf is passed but not
  // read.
  cv::format(cv::Records{title,
                         c.reflectometry,
                         !c.reflectometry,
                         instrument,
                         c.run,
                         ext,
                         n,
                         static_cast<int32_t>(c.extra_lines.size()),
                         static_cast<int32_t>(c.extra_params.size()),
                         {tag, 4},
                         date,
                         mask,
                         lines,
                         par,
                         names,
                         c.extra_params.data(),
                         &pdf,
                         c.q.data(),
                         c.i.data(),
                         c.di.data()},
             out);
  // Cleared so that a failed put which sets no errno does not report one left by an earlier call.
  errno = 0;
  const bool good = file.put(out);
  // Saved before close, which may change errno. The close runs even after a failed put, and its
  // own errno is taken only when the put had succeeded.
  int werr = errno;
  if (!file.close() || !good) {
    if (good) werr = errno;
    // The file is this call's own: a failed write leaves nothing behind.
    rl::files::remove_file(path);
    return rl::files::write_failed(path, werr, r.step_text(), said(path));
  }
  // Runs after the close, when the file is complete on disk.
  if (o.run_extra_command) rl::files::run_extra("SAS_EXTRA_G", path);
  // From here on the write has succeeded; what follows only adds notes to the result. The
  // descriptors are checked as the 32 values in par, filled places included.
  Result<std::string> done(path);
  rl::files::finite_notes(path,
                          {{"Q of point", c.q.data(), c.q.size()},
                           {"I of point", c.i.data(), c.i.size()},
                           {"dI of point", c.di.data(), c.di.size()},
                           {"descriptor", par, 32},
                           {"extra parameter", c.extra_params.data(), c.extra_params.size()}},
                          done.notes());
  rl::files::size_note(path, c.q.size(), false, done.notes());
  return done;
}

}  // namespace

std::string curve_name(int32_t run, int32_t ext, bool reflectometry) {
  return cv::file_name(reflectometry ? 'r' : 'g', run, ext);
}

// The table is built on the first call, which the language makes safe across threads, and the
// reference stays valid until the program ends.
const std::vector<std::string>& sans_names() {
  static const std::vector<std::string> t = table(cv::kSansNames);
  return t;
}

const std::vector<std::string>& reflectometry_names() {
  static const std::vector<std::string> t = table(cv::kReflNames);
  return t;
}

Result<Curve> read_curve(const std::string& path, const ReadLimits& limits) {
  return rl::files::guarded(path, [&] { return read(path, limits); });
}

// On success the result is the path of the file written, whose extension is the one claimed.
Result<std::string> write_curve(const Curve& curve, const WriteOptions& options) {
  return rl::files::guarded(options.directory, [&] { return write(curve, options); });
}

}  // namespace reducelib
