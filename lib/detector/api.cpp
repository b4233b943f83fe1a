// The typed face of the 2-D unit: reducelib::read_map and write_map, over
// the records of mapfile.h. No shared block, unit or terminal is used:
// calls on different files may run on several threads at once.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "curve/names.h"
#include "curve/report.h"
#include "curve/typed.h"
#include "curve/words.h"
#include "detector/mapfile.h"
#include "records/file.h"
#include "reducelib/files.hpp"
#include "text/clock.h"
#include "text/field.h"

namespace reducelib {

namespace {

using rl::files::Kept;
using rl::files::padded;
using rl::files::trimmed_text;
namespace dt = rl::detector;

constexpr size_t kStep = 16;  // width of the 2-D unit's stage label
// The limits of the Fortran reader's defaults (maxarr words 1 and 2); the
// extra parameters as many as any writer of the suite writes.
constexpr int kLines = 512, kParameters = 128, kExtras = 20;

// A map's places while it is read.
struct Buffers {
  char title[50], instrument[4], program[4], date[20], mask[30];
  int32_t isize[6] = {};
  char lines[kLines][80];
  float par[kParameters] = {};
  char names[kParameters][30];
  float extra[kExtras] = {};
  Buffers() {
    std::memset(program, ' ', sizeof program);
    std::memset(date, ' ', sizeof date);
    std::memset(lines, ' ', sizeof lines);
    // A parameter record refused shows the name in the table as it stands:
    // the default names of a program start.
    std::memset(names, ' ', sizeof names);
    for (size_t k = 0; k < map_names().size(); ++k) rl::Field(names[k], 30).set(map_names()[k]);
  }
};

Error read_refusal(Kept& r, const std::string& path, const dt::Head* h, bool invalid,
                   int32_t cells) {
  int32_t run, ext;
  rl::files::shown_numbers(path, h && h->run_read, h ? h->run : 0, h ? h->ext : 0, run, ext);
  r.say(invalid ? dt::read_failure(r.step(), path) : dt::not_found_line(run, ext));
  if (!invalid) return rl::files::unopened(path, r.step_text(), r.lines());
  rl::files::Over over;
  if (r.step_text() == "Too much data" && h && h->cells > cells) over = {h->cells, cells};
  return rl::files::refused(rl::files::Kind::Map, path, rl::files::file_head(path), r.step_text(),
                            r.lines(), over);
}

Result<Map> read(const std::string& path, const ReadLimits& limits) {
  Kept r(kStep);
  rl::file::Records src;
  if (path.find('\0') != std::string::npos || !src.open(path))
    return read_refusal(r, path, nullptr, false, limits.cells);

  auto b = std::make_unique<Buffers>();
  const dt::Places p{b->title, 50,     b->instrument, b->isize, b->program,  b->date,  b->mask,
                     b->lines, kLines, b->par,        b->names, kParameters, b->extra, kExtras};
  int32_t cells = limits.cells;
  dt::Head h;
  if (!dt::read_head(src, p, dt::Limits{kLines, kParameters, kExtras, &cells, false},
                     rl::files::Want{false, 0, 0}, r, h))
    return read_refusal(r, path, &h, true, limits.cells);
  // Eight cells a record at most, one record a byte at most of what is
  // left: a count beyond that cannot be there, and no room is made for it.
  const int32_t eflag = b->isize[5];
  const size_t room = static_cast<size_t>(
      std::min<uint64_t>(static_cast<uint64_t>(h.cells), 8 * (src.left() + 1)));
  Map m;
  m.data.resize(room);
  if (eflag > 0) m.errors.resize(room);
  if (!dt::read_cells(src, static_cast<int64_t>(room), eflag, m.data.data(), m.errors.data(), r) ||
      room < static_cast<size_t>(h.cells))
    return read_refusal(r, path, &h, true, limits.cells);

  m.title = rl::files::title_text({b->title, 50});
  m.run = h.run;
  m.ext = h.ext;
  m.instrument = trimmed_text({b->instrument, 3});
  m.nx = b->isize[3];
  m.ny = b->isize[4];
  for (int i = 0; i < b->isize[1]; ++i)
    m.descriptors.push_back({trimmed_text({b->names[i], 30}), b->par[i]});
  m.history = {trimmed_text({b->program, 4}), trimmed_text({b->date, 20}),
               trimmed_text({b->mask, 30})};
  for (int i = 0; i < b->isize[0]; ++i) m.extra_lines.push_back(trimmed_text({b->lines[i], 80}));
  m.extra_params.assign(b->extra, b->extra + b->isize[2]);
  return m;
}

// Why a map cannot be written as it stands ("" when it can).
std::string unfit(const Map& m, const WriteOptions& o) {
  if (auto why = rl::files::unfit_texts(rl::files::title_text(m.title), m.instrument,
                                        m.history.mask, o.program);
      !why.empty())
    return why;
  if (m.nx < 0 || m.ny < 0) return "negative size";
  const int64_t cells = int64_t{m.nx} * m.ny;
  if (cells > INT32_MAX) return "more cells than a file can count";
  if (m.data.size() != static_cast<size_t>(cells)) return "data not of nx * ny cells";
  if (!m.errors.empty() && m.errors.size() != m.data.size())
    return "errors neither empty nor of nx * ny cells";
  return rl::files::unfit_lists(m.descriptors, kParameters, "parameter", m.extra_lines, kLines,
                                m.extra_params.size(), kExtras);
}

Result<std::string> write(const Map& m, const WriteOptions& o) {
  // The dispatcher's own refusals of an extension.
  if (m.ext < 0 || m.ext > 999)
    return rl::files::bad_values("map", m.run, o.directory,
                                 "an extension is 1 to 999, not " + std::to_string(m.ext),
                                 " ? DETMAP-ERROR EXTENSION  0<=>999");
  if (m.ext == 0)
    return rl::files::bad_values("map", m.run, o.directory,
                                 "extension 0 names a raw run; write a map under 1 to 999",
                                 " ? DETMAP-IRUNX=0 ON OUTPUT");
  if (std::string why = unfit(m, o); !why.empty())
    return rl::files::bad_values("map", m.run, o.directory, why);

  Kept r(kStep);
  std::string name, path;
  auto said = [&]() {
    r.say(dt::write_failure(r.step(), path));
    return r.lines();
  };
  r.at("Opening file");
  int32_t ext = m.ext;
  name = dt::file_name(m.run, ext);
  path = rl::files::in_directory(o.directory, name);
  // A run without its six digits has no file name of its own.
  if (name.find('*') != std::string::npos) {
    Error e = rl::files::bad_values("map", m.run, o.directory, "a run is 0 to 999999", said());
    e.step = r.step_text();
    return e;
  }
  rl::file::NewFile file;
  int error = 0;
  const auto claim = rl::files::claim(
      o.directory, [&](int32_t e) { return dt::file_name(m.run, e); }, ext, file, name, path,
      error);
  if (claim == rl::files::Claim::AllUsed)
    return rl::files::used_up(o.directory, path, m.run, r.step_text(), said());
  if (claim == rl::files::Claim::Refused)
    return rl::files::not_created(o.directory, path, error, r.step_text(), said());

  const int32_t nt = static_cast<int32_t>(m.extra_lines.size());
  const int32_t np = static_cast<int32_t>(m.descriptors.size());
  std::vector<char> lines(static_cast<size_t>(std::max(nt, 1)) * 80, ' ');
  for (int32_t i = 0; i < nt; ++i)
    rl::Field(&lines[static_cast<size_t>(i) * 80], 80).set(m.extra_lines[i]);
  std::vector<float> par(static_cast<size_t>(np));
  std::vector<char> names(static_cast<size_t>(std::max(np, 1)) * 30, ' ');
  for (int32_t i = 0; i < np; ++i) {
    par[i] = m.descriptors[i].value;
    rl::Field(&names[static_cast<size_t>(i) * 30], 30).set(m.descriptors[i].name);
  }
  // The title without the blanks around it, left in its 50 columns.
  const std::string title = padded(rl::files::title_text(m.title), 50),
                    instrument = padded(m.instrument, 3),
                    program = padded(o.program, 4), mask = padded(m.history.mask, 30),
                    date = padded(rl::date_text(std::time(nullptr)), 20);
  const dt::Records rec{title,
                        instrument,
                        m.run,
                        ext,
                        m.nx,
                        m.ny,
                        nt,
                        np,
                        static_cast<int32_t>(m.extra_params.size()),
                        m.errors.empty() ? 0 : 1,
                        program,
                        date,
                        mask,
                        reinterpret_cast<const char(*)[80]>(lines.data()),
                        par.data(),
                        reinterpret_cast<const char(*)[30]>(names.data()),
                        np,
                        m.extra_params.data(),
                        m.data.data(),
                        m.errors.data()};
  std::string out;
  dt::format_first(rec, out);
  r.at("Run record");
  errno = 0;
  bool good = file.put(out);
  if (good) {
    r.at("Key record");
    out.clear();
    good = dt::format_rest(rec, out, [&](std::string_view piece) { return file.put(piece); });
  }
  int werr = errno;
  if (!file.close() || !good) {
    if (good) werr = errno;
    // The file is this call's own: a failed write leaves nothing behind.
    rl::files::remove_file(path);
    return rl::files::write_failed(path, werr, r.step_text(), said());
  }
  if (o.run_extra_command) rl::files::run_extra("SAS_EXTRA_T", path);
  Result<std::string> done(path);
  rl::files::finite_notes(path,
                          {{"cell", m.data.data(), m.data.size()},
                           {"error of cell", m.errors.data(), m.errors.size()},
                           {"parameter", par.data(), par.size()},
                           {"extra parameter", m.extra_params.data(), m.extra_params.size()}},
                          done.notes());
  rl::files::size_note(path, m.data.size(), true, done.notes());
  return done;
}

}  // namespace

std::string map_name(int32_t run, int32_t ext) { return dt::file_name(run, ext); }

const std::vector<std::string>& map_names() { return sans_names(); }

Result<Map> read_map(const std::string& path, const ReadLimits& limits) {
  return rl::files::guarded(path, [&] { return read(path, limits); });
}

Result<std::string> write_map(const Map& map, const WriteOptions& options) {
  return rl::files::guarded(options.directory, [&] { return write(map, options); });
}

}  // namespace reducelib
