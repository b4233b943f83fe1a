// reducelib: the suite's curves and maps in the standard formats of the
// field, both ways (C++20). The converter program sasconv and the Python
// module are this code.
//
//   NXcanSAS (HDF5, ".h5")        curves and maps out, curves and maps in
//   canSAS 1-D XML 1.1 (".xml")   curves out; 1.0 and 1.1 in
//   ORSO reflectivity (".ort")    curves out and in
//   plain columns (".txt")        curves out and in; Qx Qy I dI tables in as maps
//   PDH (laboratory SAXS cameras) curves in
//
// Descriptors with a place in a standard go there (with unit conversion);
// every descriptor, the extra lines and parameters and the history also go
// into the standard's free-form places, so that a curve converted to any of
// these formats and back gives the same data and descriptor records.
// Nothing throws or writes on the terminal; an existing file is never
// overwritten and a failed write leaves no file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib {

enum class Format { Nxcansas, Cansas, Orso, Columns, Pdh, Curve, Map, Raw, Unknown };

// The kind of a file, from its content (not its name).
Format detect(const std::string& path);

// The name an export gets: the input name with the format's suffix added.
std::string export_suffix(Format to);  // ".h5", ".xml", ".ort", ".txt"

// Exports to a new file at path. I is stated in the unit the curve or map
// records among its extra lines ("I unit: 1/cm", as an import or
// ConvertOptions::intensity_unit puts it there), else as "arbitrary": a
// suite curve does not say whether it is on an absolute scale. A
// reflectivity is dimensionless (NXcanSAS, whose list has no such unit,
// says "arbitrary").
Result<void> write_nxcansas(const Curve& curve, const std::string& path);
Result<void> write_nxcansas(const Map& map, const std::string& path);
Result<void> write_cansas(const Curve& curve, const std::string& path);
Result<void> write_orso(const Curve& curve, const std::string& path);
Result<void> write_columns(const Curve& curve, const std::string& path);

// True for the units an export may state for I (NXcanSAS's list: "1/cm",
// "1/m", "m2/g", "cm2/g", "arbitrary").
bool is_intensity_unit(std::string_view unit);
// True for a unit of Q the importers know (1/A, 1/nm, 1/m in their spellings).
bool is_q_unit(std::string_view unit);

// Imports: one curve per entry (SASentry / SASdata, ORSO dataset). Notes
// (missing errors written as 0, dropped non-finite points, ...) are added
// to notes when it is given.
Result<std::vector<Curve>> read_nxcansas(const std::string& path,
                                         std::vector<std::string>* notes = nullptr);
Result<std::vector<Curve>> read_cansas(const std::string& path,
                                       std::vector<std::string>* notes = nullptr);
Result<std::vector<Curve>> read_orso(const std::string& path,
                                     std::vector<std::string>* notes = nullptr);
Result<std::vector<Curve>> read_columns(const std::string& path,
                                        std::vector<std::string>* notes = nullptr);
// The same, with the unit of Q of a file whose header states none (the
// header's own unit wins; without either, Q is taken as 1/A, said in a note).
Result<std::vector<Curve>> read_columns(const std::string& path, std::string_view q_unit,
                                        std::vector<std::string>* notes);
// A PDH file: Q in the unit its XML part states (1/nm when it states none,
// with a note), I as the file gives it unless its unit is a cross-section
// per volume; the distance, wavelength, temperature and concentration of
// the XML part as descriptors 5, 6, 21 and 8; the keywords line and the
// intensity unit ("I unit: u_m^-2") as extra lines; no run.
Result<std::vector<Curve>> read_pdh(const std::string& path,
                                    std::vector<std::string>* notes = nullptr);

// Imports of 2-D data as suite maps: one per 2-D SASdata group of an
// NXcanSAS file, and the one map of a Qx Qy I [dI] column table. I and its
// errors are the cells (element [y][x] of I is cell x + y nx); the geometry
// descriptors (2, 3, 18, 19, 5, 6) come from the file's standard places, or,
// where it gives them incompletely, are derived from its Qx-Qy grid, with a
// note; a grid no flat detector gives is refused, saying why. Masked cells
// keep their values and errors (a suite map has no mask); a note counts them.
Result<std::vector<Map>> read_nxcansas_maps(const std::string& path,
                                            std::vector<std::string>* notes = nullptr);
Result<std::vector<Map>> read_columns_map(const std::string& path,
                                          std::vector<std::string>* notes = nullptr);
// The same, with the unit of Qx, Qy of a table (its header states none):
// without one, 1/A, said in a note.
Result<std::vector<Map>> read_columns_map(const std::string& path, std::string_view q_unit,
                                          std::vector<std::string>* notes);

// Q resolution (sigma, 1/A) of each point from the pinhole geometry held in
// the descriptors; empty when the geometry is not there.
std::vector<float> pinhole_qdev(const Curve& curve);

// What sasconv does for one input file.
struct ConvertOptions {
  Format to = Format::Nxcansas;  // Nxcansas, Cansas, Orso, Columns, or Curve or Map (import)
  std::string output;   // "" : beside the input (export) or "." (import); a
                        // directory; or, for one export, the file itself
  int32_t run = 0;      // import: run of the curves or maps written (0: the file's own)
  int32_t ext = 1;      // import: first extension tried
  std::string intensity_unit;  // export: the unit of I (see write_nxcansas); "" as there
  std::string q_unit;          // import: the unit of Q of a column file that states none
  int jobs = 1;         // convert_all: files converted at once, each in a worker
                        // process (0: as many as the cores this process may use)
};

// Converts one file; returns the paths written (several for an import with
// several entries) and adds notes as for the readers.
Result<std::vector<std::string>> convert(const std::string& path, const ConvertOptions& options,
                                         std::vector<std::string>* notes = nullptr);

// One file's outcome in convert_all.
struct Converted {
  Result<std::vector<std::string>> written = std::vector<std::string>{};
  std::vector<std::string> notes;
};

// Converts every file as convert() does, options.jobs of them at once in
// worker processes; done(k, outcome) is called for each file in the order of
// paths, on the calling thread, with what one job would give (imports are
// written in that order too, so that their extensions are the same).
void convert_all(const std::vector<std::string>& paths, const ConvertOptions& options,
                 const std::function<void(size_t, const Converted&)>& done);

// The cores this process may run on (at least 1).
int usable_cores();

}  // namespace reducelib
