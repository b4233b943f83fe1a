// What the typed faces of the curve and detector units share: texts as
// file fields, file names inside a directory, the exclusive creation under
// the first free extension and the command run after a write. Nothing here
// touches a shared block or a unit of the Fortran runtime.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "records/file.h"
#include "reducelib/files.hpp"

namespace rl::files {

// A text blank padded (or cut) to n characters, as a Fortran assignment.
std::string padded(std::string_view s, size_t n);
// A field's text without its trailing blanks.
std::string trimmed_text(std::string_view s);
// A title as the typed faces give it: without the blanks the file layout
// puts before (a curve's right-aligned title) or after it.
std::string title_text(std::string_view s);
// True when s can stand in a field of n columns of one record: n characters
// at most and no line end inside.
bool fits(std::string_view s, size_t n);

// Why the values of a curve or map cannot be written as they stand ("" when
// they can): the texts of every file, then the lists (noun names the
// descriptors: "descriptor" or "parameter").
std::string unfit_texts(const std::string& title, const std::string& instrument,
                        const std::string& mask, const std::string& program);
std::string unfit_lists(const std::vector<reducelib::Descriptor>& d, size_t most, const char* noun,
                        const std::vector<std::string>& lines, size_t most_lines, size_t extras,
                        size_t most_extras);

// The run and extension a read's not-found line shows: those of the file
// name when it has the suite's form, else those of the run record when it
// was read, else 0.
void shown_numbers(std::string_view path, bool run_read, int32_t run, int32_t ext,
                   int32_t& shown_run, int32_t& shown_ext);

// The name inside a directory: the bare name for "" and ".".
std::string in_directory(const std::string& dir, const std::string& name);
// The run and extension of a file name of the suite's form (a letter, six
// digits, '.', three digits), directories before it allowed.
bool name_numbers(std::string_view path, int32_t& run, int32_t& ext);

// The new file of a write: created under the first extension at or after
// ext (999 wraps to 1) whose name is free in dir, at most 1000 names tried.
// A name taken between the test and the creation (another writer) counts
// as used. On return name and path are the last tried and ext the extension
// of the file made (Created) or as far as the search advanced (AllUsed);
// error the system's error of a refused creation.
enum class Claim { Created, AllUsed, Refused };
Claim claim(const std::string& dir, const std::function<std::string(int32_t)>& name_of,
            int32_t& ext, file::NewFile& file, std::string& name, std::string& path,
            int& error);

// The notes of a file written: values that are not finite, and more points
// (or cells) than the Fortran reader takes by default, as sasconv gives them.
struct Values {
  const char* what;  // "Q", "I", "a descriptor", ...
  const float* v;
  size_t n;
};
void finite_notes(const std::string& path, std::initializer_list<Values> arrays,
                  std::vector<std::string>& notes);
void size_note(const std::string& path, size_t n, bool map, std::vector<std::string>& notes);

// Removes a file this call made (a write that failed part-way).
void remove_file(const std::string& path);

// Runs the command of the environment variable var (its first 80
// characters, trailing blanks dropped) with the file's path appended, as the
// Fortran writers run it; nothing when the variable is unset or blank.
void run_extra(const char* var, const std::string& path);

// The result of f(), or the Error "out of memory": nothing is thrown out
// of the library.
template <class F>
auto guarded(const std::string& path, F f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return reducelib::Error{path, "", (path.empty() ? "" : path + ": ") + "out of memory", "",
                            reducelib::Problem::OutOfMemory};
  }
}

}  // namespace rl::files
