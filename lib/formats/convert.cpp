// What sasconv does for one file: recognise it by its content, export a
// suite curve or map to a standard format, or import a standard file as
// suite curves or maps.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <type_traits>

#include "formats/convert.h"
#include "formats/nxcansas.h"
#include "formats/publish.h"
#include "formats/text.h"
#include "formats/units.h"
#include "platform/platform.h"
#include "reducelib/formats.hpp"

namespace reducelib {

namespace {

using formats::file_error;

// Returns at most the first n bytes. A shorter file gives a shorter string, and a file that cannot
// be opened gives an empty one, because gcount() is then 0.
std::string head_of(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  // Without this cut a short file would hand its tail of NUL bytes to the format tests in
  // detect().
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

std::string base_name(const std::string& p) {
  const size_t s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Each phrase completes a message that already says "is ", so it must read on from there. Unknown
// leaves the switch and takes the last return.
const char* kind_name(Format f) {
  switch (f) {
    case Format::Nxcansas: return "an NXcanSAS file";
    case Format::Cansas: return "a canSAS XML file";
    case Format::Orso: return "an ORSO file";
    case Format::Columns: return "a column file";
    case Format::Pdh: return "a PDH file";
    case Format::Curve: return "a suite curve file";
    case Format::Map: return "a suite 2-D file";
    case Format::Raw: return "a raw run file";
    case Format::Unknown: break;
  }
  return "of no kind sasconv knows";
}

// The default catches the kinds for which export_suffix() is empty. convert() turns those away
// earlier, so the two switches must list the same formats.
Result<void> export_curve(const Curve& c, Format to, const std::string& target) {
  switch (to) {
    case Format::Nxcansas: return write_nxcansas(c, target);
    case Format::Cansas: return write_cansas(c, target);
    case Format::Orso: return write_orso(c, target);
    case Format::Columns: return write_columns(c, target);
    default: return file_error(target, "is not an export format");
  }
}

// Settles the target before it reads anything. For runs/a.dat to NXcanSAS, no output gives
// runs/a.dat.h5, the existing directory out gives out/a.dat.h5, and any other name is taken as it
// stands, with no suffix added. A success returns exactly one path.
Result<std::vector<std::string>> export_file(const std::string& path, Format kind,
                                             const ConvertOptions& o) {
  std::string target;
  const std::string name = base_name(path) + export_suffix(o.to);
  // The empty case has to come first: back() two branches down is undefined on an empty string.
  if (o.output.empty()) target = path + export_suffix(o.to);
  else if (rl::platform::is_directory(o.output)) target = join(o.output, name);
  else if (o.output.back() == '/') return file_error(o.output, "is not a directory");
  else target = o.output;
  if (::access(target.c_str(), F_OK) == 0) {
    Error e = file_error(target, "exists already and is never overwritten; move it away or give "
                                 "another --output");
    // Marks this error apart from the others, so that a caller can recognise an existing target
    // without reading the message.
    e.problem = Problem::FileExists;
    return e;
  }
  if (kind == Format::Map) {
    if (o.to != Format::Nxcansas)
      return file_error(path, "is a 2-D map; maps go only to NXcanSAS (--to nxcansas)");
    auto m = read_map(path);
    if (!m) return m.error();
    // The unit is put into the map in memory, so only the exported file carries it. The call comes
    // last in the condition and is skipped when no unit was asked for.
    if (!o.intensity_unit.empty() &&
        !formats::set_intensity_line(m->extra_lines, o.intensity_unit, 512))
      return file_error(path, "has 512 extra lines: no room for the intensity unit");
    auto w = write_nxcansas(*m, target);
    if (!w) return w.error();
    return std::vector<std::string>{target};
  }
  auto c = read_curve(path);
  if (!c) return c.error();
  // Tested before the unit is set, so a reflectivity gets this message even when its extra lines
  // are full.
  if (!o.intensity_unit.empty() && c->reflectometry)
    return file_error(path, "is a reflectivity, which is dimensionless: --intensity-unit is for "
                            "SANS curves");
  // The unit asked for goes where an imported curve keeps its own.
  if (!o.intensity_unit.empty() && !formats::set_intensity_line(c->extra_lines, o.intensity_unit, 10))
    return file_error(path, "has 10 extra lines: no room for the intensity unit");
  auto w = export_curve(*c, o.to, target);
  if (!w) return w.error();
  return std::vector<std::string>{target};
}

// Reads by the detected kind. The readers add their notes to found, and only the column reader is
// told the q unit from the options. Every case either assigns curves or returns an error, so the
// empty list it starts with is not passed on for a listed kind.
Result<std::vector<Curve>> read_import(const std::string& path, Format kind,
                                       const ConvertOptions& o, std::vector<std::string>& found) {
  Result<std::vector<Curve>> curves = std::vector<Curve>{};
  switch (kind) {
    case Format::Nxcansas: curves = read_nxcansas(path, &found); break;
    case Format::Cansas: curves = read_cansas(path, &found); break;
    case Format::Orso: curves = read_orso(path, &found); break;
    case Format::Columns: curves = read_columns(path, o.q_unit, &found); break;
    case Format::Pdh: curves = read_pdh(path, &found); break;
    case Format::Curve:
    case Format::Map:
    case Format::Raw:
      return file_error(path, std::string("is ") + kind_name(kind) + "; nothing to import");
    case Format::Unknown:
      return file_error(path, "is not NXcanSAS, canSAS XML, ORSO, PDH or columns");
  }
  return curves;
}

// The 2-D counterpart of read_import(). Only two kinds can hold a map, so a canSAS XML, ORSO or
// PDH file that imports well as curves is refused here.
Result<std::vector<Map>> read_map_import(const std::string& path, Format kind,
                                         const ConvertOptions& o, std::vector<std::string>& found) {
  switch (kind) {
    case Format::Nxcansas: return read_nxcansas_maps(path, &found);
    case Format::Columns: return read_columns_map(path, o.q_unit, &found);
    case Format::Unknown: return file_error(path, "is not NXcanSAS or columns");
    default:
      return file_error(path, std::string("is ") + kind_name(kind) +
                                  "; only NXcanSAS 2-D data and Qx Qy I dI column tables become "
                                  "maps");
  }
}

// The run an import writes: --run, else the file's own; 0 when neither is
// a run from 1 to 999999.
int32_t run_of(int32_t own, const ConvertOptions& o) {
  // A nonzero --run wins even when it is out of range: --run 1000000 on a file with run 123 gives
  // 0, not 123, and the import stops instead of quietly using the other number.
  const int32_t r = o.run != 0 ? o.run : own;
  return r >= 1 && r <= 999999 ? r : 0;
}

const char kNoRun[] = "has no run number from 1 to 999999 of its own; give one with --run";

// Written into the current directory: named as the writers name it.
std::string shown(const std::string& p, const ConvertOptions& o) {
  // With no --output the directory is ".", so ./a.dat is shown as a.dat. With --output given, a
  // leading ./ is the user's own and stays.
  return o.output.empty() && p.rfind("./", 0) == 0 ? p.substr(2) : p;
}

// What stops one curve or map of an import from being written.
std::optional<Error> unfit(const Curve& c, const std::string& path, const ConvertOptions&) {
  // The two overloads of unfit() and of write_one() let the one template write_import() serve
  // curves and maps. A new type needs one of each.
  if (c.q.empty()) return file_error(path, "holds a curve without points");
  return std::nullopt;
}
std::optional<Error> unfit(const Map&, const std::string& path, const ConvertOptions& o) {
  if (o.ext == 0) return file_error(path, "a 2-D file has no extension 0 (--ext 1 to 999)");
  return std::nullopt;
}

Result<std::string> write_one(const Curve& c, const WriteOptions& w) { return write_curve(c, w); }
Result<std::string> write_one(const Map& m, const WriteOptions& w) { return write_map(m, w); }


// Writes the curves or maps an import read, with the notes of the read
// (found); a failure removes the files already written.
template <class T>
Result<std::vector<std::string>> write_import(const std::string& path, std::vector<T> read,
                                              const ConvertOptions& o,
                                              std::vector<std::string> found,
                                              std::vector<std::string>* notes) {
  // Unlike an export, an import takes --output only as an existing directory, since one file may
  // bring in several curves.
  const std::string dir = o.output.empty() ? "." : o.output;
  if (!rl::platform::is_directory(dir)) return file_error(dir, "is not a directory");
  if (read.empty())
    return file_error(path, std::is_same_v<T, Map> ? "holds no map" : "holds no curve");
  // Everything is checked before the first file is written.
  for (auto& x : read) {
    // The run and extension go into the item itself, which is what the writer receives. All items
    // of one import get the same extension, while the run may differ from item to item unless
    // --run is given.
    x.run = run_of(x.run, o);
    if (x.run == 0) return file_error(path, kNoRun);
    if (auto e = unfit(x, path, o)) return *e;
    x.ext = o.ext;
  }
  std::vector<std::string> written;
  for (const auto& x : read) {
    WriteOptions w;
    w.directory = dir;
    // The program tag of the history the file carried, else the converter's.
    w.program = x.history.program.empty() ? "CONV" : x.history.program;
    auto r = write_one(x, w);
    if (!r) {
      // The names in written may have lost their leading ./ but still point into the current
      // directory, so removing them by these names works.
      for (const auto& p : written) std::remove(p.c_str());
      return file_error(path, "not imported: " + r.error().message);
    }
    // The writer's notes: values not finite, more points or cells than the
    // Fortran reader takes by default.
    found.insert(found.end(), r.notes().begin(), r.notes().end());
    written.push_back(shown(*r, o));
  }
  // Reached only when every item was written, so a failed import adds nothing to the caller's
  // notes. Notes of the read come first, then the writer's in the order of the files. A null notes
  // drops them.
  if (notes) notes->insert(notes->end(), found.begin(), found.end());
  return written;
}

Result<std::vector<std::string>> import_file(const std::string& path, Format kind,
                                             const ConvertOptions& o,
                                             std::vector<std::string>* notes) {
  std::vector<std::string> found;
  // The target decides how the file is read, not its content: the same NXcanSAS file is searched
  // for maps with --to map and for curves otherwise.
  if (o.to == Format::Map) {
    auto maps = read_map_import(path, kind, o, found);
    if (!maps) return maps.error();
    return write_import(path, std::move(*maps), o, std::move(found), notes);
  }
  auto curves = read_import(path, kind, o, found);
  if (!curves) return curves.error();
  return write_import(path, std::move(*curves), o, std::move(found), notes);
}

}  // namespace

namespace formats {

// The kind is detected here, but o.to is not looked at: the caller chooses between this and
// import_maps().
Result<std::vector<Curve>> import_curves(const std::string& path, const ConvertOptions& o,
                                         std::vector<std::string>& found) {
  // detect() would report an irregular file merely as Unknown. Asking first keeps the specific
  // error.
  if (auto e = refuse_irregular(path)) return *e;
  if (::access(path.c_str(), R_OK) != 0) return file_error(path, "cannot be read");
  return read_import(path, detect(path), o, found);
}

// The directory, run and point checks are all made here, in the second step, so a successful
// import_curves() does not yet mean that the curves can be written.
Result<std::vector<std::string>> write_imported(const std::string& path,
                                                std::vector<Curve> curves,
                                                const ConvertOptions& o,
                                                std::vector<std::string> found,
                                                std::vector<std::string>* notes) {
  return write_import(path, std::move(curves), o, std::move(found), notes);
}

Result<std::vector<Map>> import_maps(const std::string& path, const ConvertOptions& o,
                                     std::vector<std::string>& found) {
  if (auto e = refuse_irregular(path)) return *e;
  if (::access(path.c_str(), R_OK) != 0) return file_error(path, "cannot be read");
  return read_map_import(path, detect(path), o, found);
}

Result<std::vector<std::string>> write_imported(const std::string& path, std::vector<Map> maps,
                                                const ConvertOptions& o,
                                                std::vector<std::string> found,
                                                std::vector<std::string>* notes) {
  return write_import(path, std::move(maps), o, std::move(found), notes);
}

}  // namespace formats

// Goes by content alone, not by the file name, and the first test that matches wins, so the order
// of the tests is part of the result. The text formats are judged on the first 4096 bytes.
Format detect(const std::string& path) {
  if (formats::refuse_irregular(path)) return Format::Unknown;
  const std::string head = head_of(path, 4096);
  if (formats::has_hdf5_signature(head)) return Format::Nxcansas;
  // HDF5 also allows a user block of 512, 1024, ... bytes before the signature.
  for (size_t off = 512; off <= 65536; off *= 2) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(off));
    char sig[8] = {};
    // Fewer than 8 bytes at this offset means the file ends here, and the larger offsets would
    // fail too.
    if (!in.read(sig, 8)) break;
    if (formats::has_hdf5_signature(std::string(sig, 8))) return Format::Nxcansas;
  }
  if (formats::is_orso(head)) return Format::Orso;
  const auto lines = formats::text_lines(head);
  // The size test guards lines[3] below. The match on the first four characters also guarantees
  // that substr(4, 5) starts within the line, as it would throw otherwise.
  if (lines.size() >= 4 && lines[1].substr(0, 4) == "OKR " &&
      (lines[1].substr(4, 5) == " SANS" || lines[1].substr(4, 5) == " REFX")) {
    // The number is taken from the first ten characters of the fourth line, and text there counts
    // as 0. Either sign is enough for a map: version 2, or the marker in the first line whatever
    // the version.
    const int version = std::atoi(std::string(lines[3].substr(0, 10)).c_str());
    if (version == 2 || lines[0].find("lines+ I(x,y)") != std::string_view::npos)
      return Format::Map;
    return Format::Curve;
  }
  if (!lines.empty() && lines[0].substr(0, 8) == "RRRRRRRR") return Format::Raw;
  if (formats::is_cansas(head)) return Format::Cansas;
  // Last: a suite file also holds lines of numbers, and so does a PDH file.
  if (formats::is_pdh(head)) return Format::Pdh;
  if (formats::is_columns(head)) return Format::Columns;
  return Format::Unknown;
}

// An empty suffix also means "not an export format", and convert() relies on that. A new export
// format needs its entry here and in export_curve().
std::string export_suffix(Format to) {
  switch (to) {
    case Format::Nxcansas: return ".h5";
    case Format::Cansas: return ".xml";
    case Format::Orso: return ".ort";
    case Format::Columns: return ".txt";
    default: return "";
  }
}

Result<std::vector<std::string>> convert(const std::string& path, const ConvertOptions& options,
                                         std::vector<std::string>* notes) {
  // A FIFO, a device or a socket is refused at once: opening one to look
  // at it could wait for ever.
  if (auto e = formats::refuse_irregular(path)) return *e;
  if (::access(path.c_str(), R_OK) != 0) return file_error(path, "cannot be read");
  const Format kind = detect(path);
  // Imports leave before the checks below, which concern exports only. The import readers refuse
  // unsuitable kinds with messages of their own.
  if (options.to == Format::Curve || options.to == Format::Map)
    return import_file(path, kind, options, notes);
  if (export_suffix(options.to).empty())
    return file_error(path, "the target is not a format sasconv writes");
  // export_file() treats whatever is not a map as a suite curve, so other kinds must be stopped
  // here.
  if (kind != Format::Curve && kind != Format::Map)
    return file_error(path, std::string("is ") + kind_name(kind) +
                                ", not a suite curve or 2-D file to export");
  return export_file(path, kind, options);
}

}  // namespace reducelib
