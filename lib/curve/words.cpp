/*
 * Turns a failed read or write into an Error whose message says what is wrong and, in most cases,
 * what to do. For a file that could not be opened, unopened asks the file system why. For refused
 * records, refused lets kind_of judge the first bytes, which a caller can get from file_head, and
 * looks the reader's step up in one of three tables. The remaining builders serve the stages of a
 * write, and all of them fill the Error through make. The disk is examined after the failure, so
 * its state may have changed since.
 */
#include "curve/words.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace rl::files {

namespace {

using reducelib::Error;
using reducelib::Problem;

// step has to equal the reader's label letter for letter, case included, once the outer blanks are
// off. words completes the sentence that refused begins with "but damaged: ".
struct StepWords {
  const char* step;
  const char* words;
};

// What each refusing step of a reader means, in the reader's step texts.
constexpr StepWords kCurveSteps[] = {
    {"TITLE RECORD", "its title record (record 1) is missing"},
    {"KEY RECORD", "record 2 is not the key of a curve"},
    {"RUN/EXT RECORD", "record 3 (run, extension, points) is unreadable or names no valid run"},
    {"DESCRIPTORS", "record 4 (the counts of its sections) is unreadable"},
    {"VERSION", "it is of a format version this library does not read"},
    {"HISTORY RECORD", "record 5 (the history) is missing or unreadable"},
    {"TOO MUCH EXTRA TEXT", "it announces more extra text lines than a curve holds (10), or a negative number"},
    {"EXTRA TEXT", "an extra text line is missing"},
    {"PARAMETERS", "a descriptor line is unreadable, or it announces no descriptors or more than 40"},
    {"TOO MANY EXTRA PARAM", "its extra parameters are unreadable, more than 20 or a negative number"},
    {"PDF SECTION", "its PDF section is unreadable"},
    {"TOO MANY S(Q) DATA", "its number of points is negative"},
    {"READING S(Q) DATA", "a point is unreadable or missing (a file cut short?)"},
};
// The 2-D unit's label is 16 columns wide, and "Data version>prg" and "Extra parameters" fill it
// exactly; a row has to keep within that width.
constexpr StepWords kMapSteps[] = {
    {"Title record", "its title record (record 1) is missing"},
    {"Key record", "record 2 is not the key of a 2-D file"},
    {"Run/ext...", "record 3 (run, extension, size) is unreadable or names no valid run"},
    {"Too much data", "its size is negative, or record 4 (the counts of its sections) is unreadable"},
    {"Data version>prg", "it is of a format version this library does not read"},
    {"Internal date", "record 5 (the date) is missing or unreadable"},
    {"Extra text", "its extra text lines are missing or more than 512"},
    {"Parameters", "a parameter line is unreadable, or it announces more than 128"},
    {"Extra parameters", "its extra parameters are unreadable or more than 20"},
    {"READING DATA", "a line of cells is unreadable or missing (a file cut short?)"},
    {"READING ERRORS", "a line of errors is unreadable or missing (a file cut short?)"},
};
constexpr StepWords kRawSteps[] = {
    {"record 1", "its first record is not \"RRRRRRRR\""},
    {"numor", "its run number record is unreadable"},
    {"version", "it is of a format version this library does not read"},
    {"header text", "its header text or identification is unreadable"},
    {"medpar array", "its block of 156 instrument integers is missing or unreadable"},
    {"text array", "its text block is missing or unreadable"},
    {"too much text", "its text block is unreadable, longer than 512 characters or of a negative length"},
    {"real parameters1", "real parameter block 1 is missing, unreadable or longer than 512"},
    {"real parameters2", "real parameter block 2 is missing, unreadable or longer than 512"},
    {"real parameters3", "real parameter block 3 is missing, unreadable or longer than 512"},
    {"intg parameters1", "its integer parameters are missing, unreadable or more than 512"},
    {"spectrum header", "a spectrum header is unreadable"},
    {"spectrum data", "a spectrum's count line is missing or unreadable"},
    {"counts data", "the counts of a spectrum are unreadable or missing (a file cut short?)"},
};

// For "  ab " the first non-blank is at 2 and the last at 3, so two characters are kept. The early
// return covers a text of blanks only, where both searches give npos.
std::string_view strip(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// N is deduced from the table, so a new row is searched with no count to update. A step without a
// row is quoted in the answer, so the label still reaches the user.
template <size_t N>
std::string words_of(const StepWords (&table)[N], const std::string& step) {
  for (const StepWords& w : table)
    if (strip(step) == w.step) return w.words;
  return "the reader stops at \"" + step + "\"";
}

// The article belongs to the text because messages place it directly after "is" or "not", and add
// " file" where they need it.
const char* noun(Kind k) {
  switch (k) {
    case Kind::Curve: return "a 1-D curve";
    case Kind::Map: return "a 2-D map";
    case Kind::Raw: return "a raw run";
  }
  return "";
}

// What reads a file of kind k.
const char* reader(Kind k) {
  switch (k) {
    case Kind::Curve: return "read_curve";
    case Kind::Map: return "read_map";
    case Kind::Raw: return "read_raw";
  }
  return "";
}

// k counts from 0, so k line ends are skipped first. A text with fewer lines gives an empty view,
// the same as a blank line.
std::string_view line_at(std::string_view s, int k) {
  size_t at = 0;
  for (int i = 0; i < k; ++i) {
    at = s.find('\n', at);
    if (at == std::string_view::npos) return {};
    ++at;
  }
  // On a last line without a line end, find gives npos and the length becomes huge; substr cuts it
  // to what is left.
  std::string_view l = s.substr(at, s.find('\n', at) - at);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l;
}

// Takes the reader's lines before the message, while Error holds the message first; the two are
// both strings, so a swap would compile.
Error make(const std::string& path, std::string step, std::string lines, Problem p,
           std::string message) {
  return Error{path, std::move(step), std::move(message), std::move(lines), p};
}

// 0 means that no error is known, and strerror(0) would still give a text, so it is left out.
std::string os_text(int e) { return e ? std::string(std::strerror(e)) : std::string(); }

}  // namespace

bool kind_of(std::string_view bytes, Kind& kind) {
  const std::string_view l1 = line_at(bytes, 0), l2 = line_at(bytes, 1);
  if (l1.substr(0, 8) == "RRRRRRRR") {
    kind = Kind::Raw;
    return true;
  }
  if (l2.substr(0, 4) != "OKR ") return false;
  // A map's record 1 ends in its own text, and its format version is 2.
  const std::string_view l4 = line_at(bytes, 3);
  // Stays 0 when record 4 is absent or holds no number, which leaves the decision to the text of
  // record 1. The copy into a string supplies the closing NUL that sscanf needs.
  int version = 0;
  std::sscanf(std::string(l4.substr(0, 10)).c_str(), "%d", &version);
  // The two tests are joined before the choice is made: either one is enough for a map. A record 4
  // that begins with nine blanks and a 2 gives version 2, hence Map, even without the text in
  // record 1.
  kind = l1.find("lines+ I(x,y)") != std::string_view::npos || version == 2 ? Kind::Map
                                                                             : Kind::Curve;
  return true;
}

// Besides serving the messages, this gives not_created a path that it can examine when dir is
// empty.
std::string folder_shown(const std::string& dir) { return dir.empty() ? "." : dir; }

Error unopened(const std::string& path, std::string step, std::string lines) {
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  // status follows links, so a link to nothing counts as not found too. A path with a NUL inside
  // is caught here because fopen would see only the part before it.
  if (st.type() == std::filesystem::file_type::not_found || path.empty() ||
      path.find('\0') != std::string::npos)
    return make(path, step, std::move(lines), Problem::NotFound,
                path + ": no such file; check the name and the folder it is read from");
  if (st.type() == std::filesystem::file_type::directory)
    return make(path, step, std::move(lines), Problem::NotAFile,
                path + ": is a folder, not a file; give the path of a file in it");
  // Tested before the open below, since opening a pipe for reading can wait until something writes
  // to it.
  if (st.type() != std::filesystem::file_type::regular)
    return make(path, step, std::move(lines), Problem::NotAFile,
                path + ": is not a regular file (a pipe, a socket or a device); copy it into a "
                       "file and read that");
  // The file is opened again only to learn the reason. errno is cleared before and saved before
  // fclose, which may change it; with 0 the message omits the parenthesis.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  const int e = errno;
  if (f) std::fclose(f);
  return make(path, step, std::move(lines), Problem::Unreadable,
              path + ": cannot be read" + (e ? " (" + os_text(e) + ")" : std::string()) +
                  "; check its permissions");
}

std::string file_head(const std::string& path) {
  std::error_code ec;
  // Keeps the open from waiting on a pipe; a folder gives "" here as well.
  if (!std::filesystem::is_regular_file(path, ec)) return "";
  std::string s(4096, '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  // Cut to the bytes really read: a file of 100 bytes gives 100, without the zeros the buffer was
  // filled with.
  s.resize(std::fread(s.data(), 1, s.size(), f));
  std::fclose(f);
  return s;
}

Error refused(Kind want, const std::string& path, std::string_view bytes,
              const std::string& step, std::string lines, Over over) {
  // Left unset until kind_of returns true, so it must not be read before that test has passed. The
  // tests run from the coarsest finding to the finest, and the step is explained only for a file
  // of the wanted kind.
  Kind is;
  if (bytes.empty())
    return make(path, step, std::move(lines), Problem::Empty,
                path + ": is empty, not " + noun(want) + " file");
  if (!kind_of(bytes, is))
    return make(path, step, std::move(lines), Problem::NotSuiteFile,
                path + ": is not a file of the suite (" + noun(want) +
                    " file begins otherwise); sasconv --to curve imports files of the standard "
                    "formats");
  if (is != want)
    return make(path, step, std::move(lines), Problem::WrongKind,
                path + ": is " + noun(is) + ", not " + noun(want) + "; read it with " +
                    reader(is));
  // Has to come before the tables: a map over its limit stops at "Too much data", whose row speaks
  // of a negative size or an unreadable record 4. With a limit of 1000 cells and 5000 announced,
  // the message gives both numbers.
  if (over.count >= 0) {
    const char* what = want == Kind::Curve ? "points" : want == Kind::Map ? "cells" : "count values";
    // Differs from what only for a raw run: the sentence says "count values", while the limit is
    // called counts.
    const char* field = want == Kind::Curve ? "points" : want == Kind::Map ? "cells" : "counts";
    return make(path, step, std::move(lines), Problem::OverLimit,
                path + ": announces " + std::to_string(over.count) + " " + what +
                    ", more than this read's limit of " + std::to_string(over.limit) +
                    "; raise the limit to read it (ReadLimits::" + field + " in C++, max_" +
                    field + "= in Python)");
  }
  // The tables are arrays of different lengths, so each needs its own call of words_of; choosing a
  // table first would lose its length.
  const std::string words = want == Kind::Curve ? words_of(kCurveSteps, step)
                            : want == Kind::Map ? words_of(kMapSteps, step)
                                                : words_of(kRawSteps, step);
  return make(path, step, std::move(lines), Problem::Damaged,
              path + ": " + noun(want) + " file, but damaged: " + words +
                  "; restore it from a copy or write it again");
}

Error not_created(const std::string& dir, const std::string& path, int errno_value,
                  std::string step, std::string lines) {
  const std::string d = folder_shown(dir);
  std::error_code ec;
  const auto st = std::filesystem::status(d, ec);
  // The folder is examined before errno_value, because a missing folder calls for different advice
  // than the bare system error would suggest.
  if (st.type() == std::filesystem::file_type::not_found)
    return make(path, std::move(step), std::move(lines), Problem::NoFolder,
                d + ": no such folder; create it first or write into another one");
  if (st.type() != std::filesystem::file_type::directory)
    return make(path, std::move(step), std::move(lines), Problem::NoFolder,
                d + ": is not a folder; give the folder to write into");
  if (errno_value == EACCES || errno_value == EPERM || errno_value == EROFS)
    return make(path, std::move(step), std::move(lines), Problem::FolderNotWritable,
                d + ": the folder is not writable (" + os_text(errno_value) +
                    "); write into a folder of your own or change its permissions");
  // Reached when the folder exists and none of the three permission errors applies. claim leaves
  // the error at 0 for a path holding a NUL, and then no reason is shown.
  return make(path, std::move(step), std::move(lines), Problem::WriteFailed,
              path + ": cannot be created" +
                  (errno_value ? " (" + os_text(errno_value) + ")" : std::string()));
}

// path is the last name tried and goes into the Error only; the message speaks of the folder and
// the run, since no single file is at fault.
Error used_up(const std::string& dir, const std::string& path, int32_t run, std::string step,
              std::string lines) {
  return make(path, std::move(step), std::move(lines), Problem::ExtensionsUsedUp,
              folder_shown(dir) + ": every extension of run " + std::to_string(run) +
                  " is taken; move old files of the run away or write under another run");
}

// Nothing is removed here although the message says so: the caller has to call remove_file first,
// and to save errno before that, as the map writer does.
Error write_failed(const std::string& path, int errno_value, std::string step,
                   std::string lines) {
  return make(path, std::move(step), std::move(lines), Problem::WriteFailed,
              path + ": writing failed" +
                  (errno_value ? " (" + os_text(errno_value) + ")" : std::string()) +
                  "; the partial file is removed; make room and write again");
}

// Path and step stay empty because no file has been made; a caller that has reached a step sets it
// afterwards. For "map", run 12 and an empty dir the message begins "map of run 12 not written
// into .: ", followed by why.
Error bad_values(const char* what, int32_t run, const std::string& dir, const std::string& why,
                 std::string lines) {
  return make("", "", std::move(lines), Problem::BadValues,
              std::string(what) + " of run " + std::to_string(run) + " not written into " +
                  folder_shown(dir) + ": " + why);
}

}  // namespace rl::files
