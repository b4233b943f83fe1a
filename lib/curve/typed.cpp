/*
 * Handles what surrounds the records in a typed read or write: fixed-width texts, checks for
 * values a record cannot hold, file names, and the notes and command that follow a write. A write
 * asks unfit_texts and unfit_lists for a reason to refuse, then lets claim settle the name and
 * create the file, and calls remove_file when a later step fails. finite_notes and size_note add
 * to the caller's list only when there is something to tell. No state is kept between calls.
 */
#include "curve/typed.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "curve/report.h"
#include "records/unit.h"
#include "text/field.h"

namespace rl::files {

// Callers compare the result with whole labels such as "Too much data", so the padding has to go
// first.
std::string Kept::step_text() const { return trimmed_text(step_); }

std::string Kept::lines() const {
  std::string m = message_;
  if (!m.empty() && m.back() == '\n') m.pop_back();
  return m;
}

std::string padded(std::string_view s, size_t n) {
  std::string out(s.substr(0, n));
  out.resize(n, ' ');
  return out;
}

std::string trimmed_text(std::string_view s) { return std::string(trimmed(s)); }

std::string title_text(std::string_view s) {
  s = trimmed(s);
  // An all-blank title gives npos here, and substr(npos) would throw, hence the test below.
  const size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a));
}

bool fits(std::string_view s, size_t n) {
  // The size counts bytes: a letter of two bytes in UTF-8 takes two of the n columns.
  return s.size() <= n && s.find_first_of("\n\r") == std::string_view::npos;
}

std::string unfit_texts(const std::string& title, const std::string& instrument,
                        const std::string& mask, const std::string& program) {
  if (!fits(title, 50)) return "title longer than 50 characters or holding a line end";
  if (!fits(instrument, 3)) return "instrument longer than 3 characters";
  if (!fits(mask, 30)) return "mask text longer than 30 characters";
  if (!fits(program, 4)) return "program tag longer than 4 characters";
  return "";
}

std::string unfit_lists(const std::vector<reducelib::Descriptor>& d, size_t most, const char* noun,
                        const std::vector<std::string>& lines, size_t most_lines, size_t extras,
                        size_t most_extras) {
  const std::string n(noun);
  if (d.size() > most) return "more than " + std::to_string(most) + " " + n + "s";
  for (const auto& k : d)
    if (!fits(k.name, 30)) return n + " name longer than 30 characters: " + k.name;
  if (lines.size() > most_lines) return "more than " + std::to_string(most_lines) + " extra lines";
  for (const std::string& l : lines)
    if (!fits(l, 80)) return "extra line longer than 80 characters";
  if (extras > most_extras) return "more than " + std::to_string(most_extras) + " extra parameters";
  return "";
}

void shown_numbers(std::string_view path, bool run_read, int32_t run, int32_t ext,
                   int32_t& shown_run, int32_t& shown_ext) {
  shown_run = shown_ext = 0;
  // name_numbers leaves both at 0 when the name has another form, so zeros remain if the run
  // record was not read either.
  if (!name_numbers(path, shown_run, shown_ext) && run_read) {
    shown_run = run;
    shown_ext = ext;
  }
}

std::string in_directory(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + '/' + name;
}

bool name_numbers(std::string_view path, int32_t& run, int32_t& ext) {
  const size_t slash = path.rfind('/');
  std::string_view n = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // With 11 characters and the point at index 7, "g012345.001" yields run 12345 and ext 1. The
  // loop starts at 1, so the first character adds to neither number.
  if (n.size() != 11 || n[7] != '.') return false;
  int32_t r = 0, e = 0;
  for (size_t i = 1; i < 11; ++i) {
    if (i == 7) continue;
    if (n[i] < '0' || n[i] > '9') return false;
    (i < 7 ? r : e) = (i < 7 ? r : e) * 10 + (n[i] - '0');
  }
  // Set only after every digit has passed: a false return leaves the caller's values alone, which
  // shown_numbers relies on.
  run = r;
  ext = e;
  return true;
}

namespace {

// A name is taken when anything stands under it, a link to nothing too.
bool taken(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(path, ec);
  // An error of the status call counts as free; the creation that follows then decides.
  return !ec && st.type() != std::filesystem::file_type::not_found;
}

}  // namespace

Claim claim(const std::string& dir, const std::function<std::string(int32_t)>& name_of,
            int32_t& ext, file::NewFile& file, std::string& name, std::string& path,
            int& error) {
  error = 0;
  // From a start within 1 to 999, the 1000 tries go once round and test the first extension again:
  // 998, 999, 1, 2 and so on.
  for (int tries = 1; tries <= 1000; ++tries) {
    name = name_of(ext);
    path = in_directory(dir, name);
    if (path.find('\0') != std::string::npos) return Claim::Refused;
    if (!taken(path)) {
      // Cleared so that an older error is not reported for this creation; the value is saved right
      // after it because taken() may change errno.
      errno = 0;
      if (file.create(path)) return Claim::Created;
      error = errno;
      // Made by another writer since the test: used; else no file can be made.
      if (!taken(path)) return Claim::Refused;
    }
    if (++ext > 999) ext = 1;
  }
  return Claim::AllUsed;
}

void finite_notes(const std::string& path, std::initializer_list<Values> arrays,
                  std::vector<std::string>& notes) {
  // bad++ runs only for a value that is not finite, so first is set once; a NaN at index 4 of
  // "cell" is named "cell 5".
  size_t bad = 0;
  std::string first;
  for (const Values& a : arrays)
    for (size_t k = 0; k < a.n; ++k)
      if (!std::isfinite(a.v[k]) && bad++ == 0)
        first = std::string(a.what) + " " + std::to_string(k + 1);
  if (bad == 0) return;
  notes.push_back(path + ": " + std::to_string(bad) + (bad == 1 ? " value is" : " values are") +
                  " not finite (NaN or infinite), the first " + first +
                  "; they stand in the file as NaN or Infinity, which other programs may not read");
}

void size_note(const std::string& path, size_t n, bool map, std::vector<std::string>& notes) {
  // The Fortran readers' defaults: qcurvl word 2 and maxarr word 4.
  const size_t most = map ? 102400 : 180;
  if (n <= most) return;
  const std::string count = std::to_string(n);
  notes.push_back(map ? path + ": " + count +
                            " cells, more than the 2-D reader takes by default (102400): a "
                            "program raises maxarr word 4 to at least " + count +
                            " before reading it"
                      : path + ": " + count +
                            " points, more than the curve reader takes by default (180): a "
                            "program raises qcurvl word 2 (maxpts) to at least " + count +
                            " before reading it");
}

void remove_file(const std::string& path) {
  // A failed removal is dropped here, so the caller goes on to report the error of the write
  // itself.
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

void run_extra(const char* var, const std::string& path) {
  const char* v = std::getenv(var);
  if (!v) return;
  char value[80];
  Field(value).set(v);
  const int n = used_length(view(value));
  if (n == 0) return;
  // The length is passed because a value of 80 characters leaves no room for a closing NUL.
  std::string cmd(value, static_cast<size_t>(n));
  cmd += ' ';
  // The suite's own names go in as they are; a directory given by the
  // caller may hold anything, so it goes in quoted.
  const bool plain = path.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/-") ==
                     std::string::npos;
  if (path[0] == '-') cmd += "./";  // a word, never an option
  cmd += plain ? path : unit::shell_quote(path);
  // The outcome is not looked at: a failing command does not turn the write into a failure.
  unit::shell(cmd);
}

}  // namespace rl::files
