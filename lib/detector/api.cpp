// The typed face of the 2-D unit: reducelib::read_map and write_map, over
// the records of mapfile.h. No shared block, unit or terminal is used:
// calls on different files may run on several threads at once.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "curve/names.h"
#include "curve/report.h"
#include "curve/typed.h"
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

Error read_refusal(Kept& r, const std::string& path, const dt::Head* h, bool invalid) {
  int32_t run, ext;
  rl::files::shown_numbers(path, h && h->run_read, h ? h->run : 0, h ? h->ext : 0, run, ext);
  r.say(invalid ? dt::read_failure(r.step(), path) : dt::not_found_line(run, ext));
  return r.error(path);
}

Result<Map> read(const std::string& path, const ReadLimits& limits) {
  Kept r(kStep);
  rl::file::Records src;
  if (path.find('\0') != std::string::npos || !src.open(path))
    return read_refusal(r, path, nullptr, false);

  auto b = std::make_unique<Buffers>();
  const dt::Places p{b->title, 50,     b->instrument, b->isize, b->program,  b->date,  b->mask,
                     b->lines, kLines, b->par,        b->names, kParameters, b->extra, kExtras};
  int32_t cells = limits.cells;
  dt::Head h;
  if (!dt::read_head(src, p, dt::Limits{kLines, kParameters, kExtras, &cells, false},
                     rl::files::Want{false, 0, 0}, r, h))
    return read_refusal(r, path, &h, true);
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
    return read_refusal(r, path, &h, true);

  m.title = trimmed_text({b->title, 50});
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
  if (auto why = rl::files::unfit_texts(m.title, m.instrument, m.history.mask, o.program);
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
  if (m.ext < 0 || m.ext > 999) return Kept::refusal("", " ? DETMAP-ERROR EXTENSION  0<=>999");
  if (m.ext == 0) return Kept::refusal("", " ? DETMAP-IRUNX=0 ON OUTPUT");
  if (std::string why = unfit(m, o); !why.empty()) return Kept::refusal("", "map: " + why);

  Kept r(kStep);
  std::string name, path;
  auto refused = [&]() {
    r.say(dt::write_failure(r.step(), path));
    return r.error(path);
  };
  r.at("Opening file");
  int32_t ext = m.ext;
  name = dt::file_name(m.run, ext);
  path = rl::files::in_directory(o.directory, name);
  // A run without its six digits has no file name of its own.
  if (name.find('*') != std::string::npos) return refused();
  rl::file::NewFile file;
  if (rl::files::claim(
          o.directory, [&](int32_t e) { return dt::file_name(m.run, e); }, ext, file, name, path) !=
      rl::files::Claim::Created)
    return refused();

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
  const std::string title = padded(m.title, 50), instrument = padded(m.instrument, 3),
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
  bool good = file.put(out);
  if (good) {
    r.at("Key record");
    out.clear();
    good = dt::format_rest(rec, out, [&](std::string_view piece) { return file.put(piece); });
  }
  if (!file.close() || !good) {
    // The file is this call's own: a failed write leaves nothing behind.
    rl::files::remove_file(path);
    return refused();
  }
  if (o.run_extra_command) rl::files::run_extra("SAS_EXTRA_T", path);
  return path;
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
