/*
 * Turns calls on numbered units into calls of Fortran routines, passing scalars by address and
 * each text as a pointer with its length, so a text needs no terminating NUL. Most functions hand
 * back the status the routine stored, unchanged. Reading gathers a record from pieces, while the
 * shell and stop paths first flush the units.
 */
#include "records/unit.h"

#include <cstdio>

#include "platform/platform.h"

extern "C" {
void rlgw_open_(const int* unit, const char* name, const int* status, int* ios, size_t len);
void rlgw_close_(const int* unit, const int* del, int* ios);
void rlgw_exists_(const char* name, int* ex, size_t len);
void rlgw_connected_(const int* unit, int* op);
void rlgw_read_(const int* unit, char* buf, int* n, int* ios, size_t len);
void rlgw_where_(const int* unit, long long* pos, long long* size);
void rlgw_write_(const int* unit, const char* s, const int* adv, int* ios, size_t len);
void rlgw_rewind_(const int* unit, int* ios);
void rlgw_flush_(const int* unit);
void rlgw_flush_all_();
[[noreturn]] void rlgw_stop_code_(const int* code);
}

namespace rl::unit {

int open(int unit, std::string_view name, Open how) {
  // The runtime opens a directory as an existing file, and its first read
  // then fails: for the readers a directory is no file at all.
  if (how == Open::Old || how == Open::OldReadWrite) {
    std::string path(name);
    // A name holding a NUL skips this test and goes to the runtime as it is.
    if (path.find('\0') == std::string::npos && platform::is_directory(path)) return 21;
  }
  // The enumerators' numbers are passed as they stand, so renumbering Open changes what the
  // gateway receives.
  int st = static_cast<int>(how), ios = 0;
  rlgw_open_(&unit, name.data(), &st, &ios, name.size());
  return ios;
}

int close(int unit, bool remove) {
  int del = remove ? 1 : 0, ios = 0;
  rlgw_close_(&unit, &del, &ios);
  return ios;
}

bool exists(std::string_view name) {
  int ex = 0;
  rlgw_exists_(name.data(), &ex, name.size());
  return ex != 0;
}

bool connected(int unit) {
  int op = 0;
  rlgw_connected_(&unit, &op);
  return op != 0;
}

int read(int unit, std::string& rec, bool* unended) {
  rec.clear();
  long long from = -1, to = -1, size = -1;
  if (unended) {
    *unended = false;
    rlgw_where_(&unit, &from, &size);
  }
  char buf[1024];
  for (;;) {
    int n = 0, ios = 0;
    rlgw_read_(&unit, buf, &n, &ios, sizeof buf);
    // Appended before ios is looked at, since the call that ends the record can also bring its
    // last characters.
    if (n > 0) rec.append(buf, static_cast<size_t>(n));
    if (ios == 0) continue;
    // End of file with characters read: a last line without its line end.
    if (ios == -2 || (ios == -1 && !rec.empty())) {
      // A record that took no line end from the file ended it unended.
      if (unended && from >= 0 && size > 0 && !rec.empty()) {
        // A line end would count in the distance moved but not in rec: "abc" read from 10 to 13 in
        // a file of 13 is unended, while with a line feed it moves 4 for 3 characters.
        rlgw_where_(&unit, &to, &size);
        *unended = to == size && to - from == static_cast<long long>(rec.size());
      }
      return 0;
    }
    return ios;
  }
}

int write(int unit, std::string_view text, bool newline) {
  int adv = newline ? 1 : 0, ios = 0;
  rlgw_write_(&unit, text.data(), &adv, &ios, text.size());
  return ios;
}

int rewind(int unit) {
  int ios = 0;
  rlgw_rewind_(&unit, &ios);
  return ios;
}

void flush(int unit) { rlgw_flush_(&unit); }

void flush_all() { rlgw_flush_all_(); }

int shell(std::string_view command) {
  flush_all();
  // C streams have buffers of their own, so both flushes must precede the command to keep output
  // in order.
  std::fflush(nullptr);
  return platform::shell(std::string(command));
}

std::string shell_quote(std::string_view s) { return platform::shell_quote(s); }

void stop(std::string_view text, int code) {
  // Flushed first, so that earlier output is handed on before the error text.
  flush_all();
  if (!text.empty()) {
    std::string line(text);
    line += '\n';
    platform::error_text(line);
  }
  rlgw_stop_code_(&code);
}

}  // namespace rl::unit
