// Numbered units of the Fortran runtime, reached through the gateway.
// Every record the library reads or writes on a unit goes through here.
#pragma once
#include <string>
#include <string_view>

namespace rl::unit {

enum class Open { Old = 0, New = 1, Unknown = 2, OldReadWrite = 3 };

// iostat of the runtime: 0 success, non-zero failure. New fails when the name
// exists (the create is exclusive).
int open(int unit, std::string_view name, Open how);
int close(int unit, bool remove = false);
bool exists(std::string_view name);
bool connected(int unit);

// One record into rec (its true length, line end not included).
// Returns 0, -1 at end of file, above 0 on a read error. With unended, it
// tells whether the record was the last of a regular file and had no line
// end (the runtime reports that as a record like any other).
int read(int unit, std::string& rec, bool* unended = nullptr);

// One record; text may hold '\n' to write several records in one call.
// newline = false leaves the line open (a prompt).
int write(int unit, std::string_view text, bool newline = true);

int rewind(int unit);
void flush(int unit);
void flush_all();

// Runs a shell command after flushing every output unit; the exit status
// is returned for callers that want it (the library's callers ignore it).
int shell(std::string_view command);

// A text as one word of a shell command, whatever it holds: in single
// quotes, each quote written as '\''.
std::string shell_quote(std::string_view s);

// Ends the program through the runtime (units flushed, closed) with the
// given stop code; text, when not empty, goes first to standard error.
[[noreturn]] void stop(std::string_view text, int code);

}  // namespace rl::unit
