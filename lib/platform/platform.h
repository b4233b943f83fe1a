// The operating system's services that the units need, in one place: one
// source per system (posix.cpp, windows.cpp), the build takes the one of
// its target. Nothing else in the library asks which system it runs on.
#pragma once
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace rl::platform {

// --- the shell -----------------------------------------------------------
// Runs a command line through the system's command interpreter (sh, or
// cmd.exe on Windows); its exit status.
int shell(const std::string& command);
// A text as one word of a command line for that interpreter.
std::string shell_quote(std::string_view s);
// The command that lists the current directory one name per line (dircom);
// 12 characters, blank padded.
std::string_view dir_command();

// --- files ---------------------------------------------------------------
// Opens for reading as bytes, without waiting for the writer of a pipe: a
// descriptor, or -1.
int open_read(const std::string& name);
// Creates a file only when the name is free, also when another program made
// it since an existence test: a descriptor, or -1. A '\n' written through it
// ends a record as the Fortran runtime of the system ends one.
int create_new(const std::string& name);
// The size of a regular file open on fd; false for anything else.
bool regular_size(int fd, long long& size);
// The size of a regular file by name; false for anything else.
bool regular_file(const std::string& name, long long& size);
bool is_directory(const std::string& name);
// Bytes read (0 at end, -1 on error) and written (every byte, or false).
long read_some(int fd, char* buf, std::size_t n);
bool write_all(int fd, std::string_view text);
bool close_fd(int fd);
// Modification time of a file; false when it cannot be examined.
bool modified(const std::string& name, std::time_t& t);
// Local broken-down time; false when t has none.
bool local_time(std::time_t t, std::tm& out);
// Writes a message to standard error, unbuffered (safe in an interrupt).
void error_text(std::string_view text);

// --- the console interrupt -----------------------------------------------
// Arms the console interrupt (Ctrl-C): each one calls handler with SIGINT,
// in signal context, and the program goes on. False when it cannot be armed.
bool arm_interrupt(void (*handler)(int));

// --- pauses --------------------------------------------------------------
void sleep_seconds(unsigned s);
void sleep_ms(int ms);

// --- whole-file operations of the tools -----------------------------------
// The names matching a pattern as a listing command of the system gives
// them, one a line, in the file list; the pattern is the user's (it may hold
// wildcards, and on POSIX it is handed to the shell, since expanding it is
// the job). Returns false when the list file could not be written.
bool list_matching(const std::string& pattern, const std::string& list);
// Renames from to to, replacing to; copies from into the directory dir.
// Names never pass through a shell. The reason of a failure to start, or
// empty; what the operation itself reports goes to standard error.
std::string move_replace(const std::string& from, const std::string& to);
std::string copy_into(const std::string& from, const std::string& dir);

}  // namespace rl::platform
