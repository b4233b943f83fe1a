// The plain words of the typed faces' failures: which file, what is wrong
// with it and what to do. The library's own lines go beside them in the
// Error, for those who want what a Fortran caller sees.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "reducelib/files.hpp"

namespace rl::files {

// The kinds of suite file, as their first records show them.
enum class Kind { Curve, Map, Raw };

// The kind of suite file the bytes begin like; false when they are like
// none (or empty).
bool kind_of(std::string_view bytes, Kind& kind);

// The Error of a file that could not be read at all: not there, not a
// regular file, or not readable. step and lines: the reader's for it.
reducelib::Error unopened(const std::string& path, std::string step, std::string lines);

// The Error of a read whose records were refused at step (trailing blanks
// removed) of the reader of kind want. over: the count that passed the
// read's limit (points, cells or counts), with the limit, when the step is
// the limit's check; -1 when none.
struct Over {
  int64_t count = -1, limit = 0;
};
// The first 4 kB of a regular file (what refused() looks at), else "".
std::string file_head(const std::string& path);

reducelib::Error refused(Kind want, const std::string& path, std::string_view bytes,
                         const std::string& step, std::string lines, Over over = {});

// The Error of a write that could not make its file in dir: errno_value is
// the error of the creation (0 when unknown).
reducelib::Error not_created(const std::string& dir, const std::string& path, int errno_value,
                             std::string step, std::string lines);
// Every extension of the run taken in dir.
reducelib::Error used_up(const std::string& dir, const std::string& path, int32_t run,
                         std::string step, std::string lines);
// Writing or closing the new file failed; the partial file is removed.
reducelib::Error write_failed(const std::string& path, int errno_value, std::string step,
                              std::string lines);
// Values no file can hold: what (a "curve" or "map") of run not written
// into dir, and why.
reducelib::Error bad_values(const char* what, int32_t run, const std::string& dir,
                            const std::string& why, std::string lines = "");

// The folder as a message names it: "." for the current one.
std::string folder_shown(const std::string& dir);

}  // namespace rl::files
