// reducelib: the suite's files as typed C++ values (C++20).
//
// A curve (1-D file, "g" or "r"), a map (2-D file, "t") and a raw run, read
// by path and written under the first free extension, never over an existing
// file. The same record engine and the same readers and writers as the
// Fortran routines (qcurv, detmap, numrd) make and read the bytes, so a file
// written here is byte for byte the file those routines write for the same
// values.
//
// Nothing here throws, writes on the terminal or touches the shared blocks
// of the Fortran routines: failures come back as an Error that says in plain
// words what is wrong with which file, and keeps the library's own message
// lines beside. Calls on different files may run on different threads at
// once.
//
//   #include <reducelib/files.hpp>
//   auto c = reducelib::read_curve("g001234.001");
//   if (!c) { std::cerr << c.error().message << '\n'; return 1; }
//   for (size_t k = 0; k < c->q.size(); ++k) use(c->q[k], c->i[k], c->di[k]);
//   auto path = reducelib::write_curve(*c, {.directory = "out"});  // "out/g001234.002"
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace reducelib {

// What kind of failure an Error is.
enum class Problem {
  Other,              // no failure, or one the converter names in its message
  NotFound,           // no file of that name
  NotAFile,           // a folder, a pipe or a device, not a regular file
  Unreadable,         // there, but cannot be read (permissions)
  Empty,              // a file of no bytes
  NotSuiteFile,       // not a curve, 2-D or raw run file of the suite
  WrongKind,          // a suite file of another kind (a 2-D map given as a curve, ...)
  Damaged,            // a file of the kind asked for whose records are wrong
  OverLimit,          // more points, cells or counts than the read's limits
  NoFolder,           // the folder to write into does not exist, or is not a folder
  FolderNotWritable,  // the folder exists but no file can be made in it
  ExtensionsUsedUp,   // every extension of the run is taken
  FileExists,         // the file to make exists already and is never overwritten
  WriteFailed,        // writing the new file failed (disk full, size limit, ...)
  BadValues,          // values no file can hold; nothing was made
  OutOfMemory,
};

// Why a call failed.
struct Error {
  std::string path;     // the file concerned ("" when none)
  std::string step;     // the step text of the reader or writer, trailing blanks
                        // removed ("READING S(Q) DATA", "Parameters"); "" when none
  std::string message;  // in plain words: the file, what is wrong with it and
                        // what to do, on one line
  std::string lines = "";  // the library's message lines as a Fortran caller
                           // would see them on the terminal, joined by '\n',
                           // without the final line end ("" when a Fortran
                           // routine says nothing)
  Problem problem = Problem::Other;
};

// A value or an Error, with the notes of a call that succeeded: what the
// caller should know about the file made (values that are not finite, more
// points than the Fortran reader takes by default), one line each, naming
// the file.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }
  const std::vector<std::string>& notes() const { return notes_; }
  std::vector<std::string>& notes() { return notes_; }

 private:
  std::variant<T, Error> v_;
  std::vector<std::string> notes_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error error) : e_(std::move(error)), ok_(false) {}
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { return e_; }

 private:
  Error e_;
  bool ok_ = true;
};

// A named real value. Names are kept as the file has them, trailing blanks
// removed (at most 30 characters are written).
struct Descriptor {
  std::string name;
  float value = 0.0f;
};

// The history (date) record: program tag, date and time of writing, mask text.
struct History {
  std::string program;  // 4 characters at most
  std::string date;     // " 5-Mar-2009 14:03:22" (20 characters), set by the writer
  std::string mask;     // mask text, 30 characters at most
};

// A reduced 1-D curve.
struct Curve {
  std::string title;        // 50 characters at most; read and written without the
                            // blanks a file's layout puts around it (a curve's
                            // title may stand right-aligned in its 50 columns)
  int32_t run = 1;          // 1 to 999999
  int32_t ext = 1;          // 0 to 999; the first extension a write tries (the
                            // path it returns names the extension written)
  bool reflectometry = false;  // "r" file, key "REFX"; else "g" file, key "SANS"
  std::string instrument;   // 3 characters at most (key record)
  std::vector<Descriptor> descriptors;  // a file holds 32; a write takes at most 40
                                        // and writes the first 32 (fewer: zeros
                                        // under the names in force for the mode)
  History history;
  std::vector<std::string> extra_lines;  // at most 10, 80 characters each
  std::vector<float> extra_params;       // at most 20
  std::vector<float> q, i, di;           // the points, equal lengths
};

// A reduced 2-D map: cell (x, y), both from 0, is element x + y * nx (x runs
// fastest, as in the file).
struct Map {
  std::string title;        // 50 characters at most, as a curve's
  int32_t run = 1;          // 0 to 999999
  int32_t ext = 1;          // 1 to 999; the first extension a write tries
  std::string instrument;   // 3 characters at most
  int32_t nx = 0, ny = 0;
  std::vector<float> data;    // nx * ny cells
  std::vector<float> errors;  // nx * ny cells, or empty: the file has no errors
  std::vector<Descriptor> descriptors;  // the parameters, with their names;
                                        // at most 128 (the reader's limit)
  History history;          // program, date and the mask text of the date record
  std::vector<std::string> extra_lines;  // at most 512, 80 characters each; all
                                         // a file holds (qcurvc keeps 10)
  std::vector<float> extra_params;       // at most 20
};

// A raw instrument run (read with the limits of numrd's text and parameter
// blocks, 512 each; any instrument; the whole body).
struct RawRun {
  int32_t run = 0;          // the run number as stored in the file
  std::string instrument;   // columns 1-4 of the identification line (the
                            // texts here: trailing blanks removed)
  std::string id10, id20;   // columns 5-14 and 15-34
  std::vector<int32_t> medpar;        // the 156 instrument integers
  std::string text;                   // the free text, its count of characters
  std::vector<float> rpar[3];         // real parameter blocks 1 to 3
  std::vector<int32_t> ipar;          // integer parameters
  std::vector<int32_t> counts;        // every spectrum, one after the other
  std::vector<int32_t> spectrum_sizes;  // count values of each spectrum
};

// Limits of a read: a file beyond them is refused with the reader's message.
// The defaults are the limits the Fortran readers start with, raised where a
// typed value has room for more. A limit of 0 admits nothing (it is not
// taken from the file, as maxarr word 4 is by the Fortran reader).
struct ReadLimits {
  int32_t points = INT32_MAX;  // curve points: by default any count the file
                               // holds (room is made only for what the rest
                               // of the file can hold, one point a line)
  int32_t cells = 16777216;   // map cells
  int32_t counts = 16777216;  // raw count values of all spectra together
};

// Where the name of a written file comes from.
struct WriteOptions {
  std::string directory = ".";  // the file goes here
  std::string program = "CPP ";  // history tag (4 characters)
  bool run_extra_command = false;  // run SAS_EXTRA_G / SAS_EXTRA_T on the new file
};

// The name a curve or map file has: "g001234.001" ("r..." for
// reflectometry, "t..." for a map).
std::string curve_name(int32_t run, int32_t ext, bool reflectometry);
std::string map_name(int32_t run, int32_t ext);

// The SANS and reflectometry descriptor names (40 each, trailing blanks
// removed) and the 2-D parameter names (40).
const std::vector<std::string>& sans_names();
const std::vector<std::string>& reflectometry_names();
const std::vector<std::string>& map_names();

// Reads a file by path (a regular file, directories in the path allowed);
// run, extension and a curve's mode come from the file's own records. A
// refusal says what is wrong: no such file, not a file, not readable,
// empty, not a suite file, a file of another kind (a 2-D map given to
// read_curve names read_map), damaged (which record), or over a limit
// (which one to raise). Its lines are the reader's: for a curve the invalid
// line (after its empty line) and the not-found line, for a map the
// " ERROR " lines, for a raw run the " NUMRD: Error - invalid - " lines.
// The run and extension of a not-found line come from the file name when
// it has the suite's form (g001234.005), else from the file's run record
// when it was read, else they are 0; the name shown is the path as given.
Result<Curve> read_curve(const std::string& path, const ReadLimits& limits = {});
Result<Map> read_map(const std::string& path, const ReadLimits& limits = {});
Result<RawRun> read_raw(const std::string& path, const ReadLimits& limits = {});

// Writes under the first free extension at or after curve.ext (999 wraps
// to 1) in options.directory; returns the path written (the bare name when
// the directory is "" or "."). The file is created only when its name is
// free; a name another writer takes meanwhile counts as used, and a write
// that fails part-way removes its own partial file. The history date is the
// time of writing, the tag options.program ("NOOP" under its printable
// characters, as qcurv makes it); a curve's mode comes from
// curve.reflectometry, never from SAS_MODE; the title goes in without the
// blanks around it, left in its 50 columns. Values no file can hold (a text
// longer than its field or holding a line end, more descriptors, lines or
// parameters than the file has room for, arrays of different lengths) are
// refused before anything is made, in words and with no step. A refusal
// names the folder missing or not writable, or every extension taken. The
// result's notes() name values that are not finite and more points (cells)
// than the Fortran reader takes by default (180 points, 102400 cells).
// With options.run_extra_command the command of SAS_EXTRA_G (a curve) or
// SAS_EXTRA_T (a map), read at the call, runs on the new file's path (quoted
// when it holds more than letters, digits and "._/-"), as the Fortran
// writers run it.
Result<std::string> write_curve(const Curve& curve, const WriteOptions& options = {});
Result<std::string> write_map(const Map& map, const WriteOptions& options = {});

}  // namespace reducelib
