// The platform services on Windows consoles (MinGW-w64). The Fortran
// runtime there ends each record with CR LF; files written here do too.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace rl::platform {

// cmd.exe runs the line (std::system gives it COMSPEC's interpreter).
int shell(const std::string& command) { return std::system(command.c_str()); }

// In double quotes, an inner quote as \" (the console runtimes' argument
// rule). cmd.exe still expands %NAME% inside quotes: names with '%' are
// not made safe by quoting there.
std::string shell_quote(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += "\\\"";
    else q += c;
  }
  q += '"';
  return q;
}

std::string_view dir_command() { return "dir /b      "; }

int open_read(const std::string& name) {
  return ::_open(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// Text mode: each '\n' is written as CR LF, as the runtime writes records.
int create_new(const std::string& name) {
  return ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}

bool regular_size(int fd, long long& size) {
  struct _stat64 st;
  if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
  size = st.st_size;
  return true;
}

bool regular_file(const std::string& name, long long& size) {
  struct _stat64 st;
  if (::_stat64(name.c_str(), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
  size = st.st_size;
  return true;
}

bool is_directory(const std::string& name) {
  DWORD a = GetFileAttributesA(name.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

long read_some(int fd, char* buf, std::size_t n) {
  const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30));
  int r = ::_read(fd, buf, chunk);
  return r < 0 ? -1 : r;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
    int n = ::_write(fd, text.data(), chunk);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool close_fd(int fd) { return ::_close(fd) == 0; }

bool modified(const std::string& name, std::time_t& t) {
  struct _stat64 st;
  if (::_stat64(name.c_str(), &st) != 0) return false;
  t = static_cast<std::time_t>(st.st_mtime);
  return true;
}

// The runtime's localtime keeps its result per thread.
bool local_time(std::time_t t, std::tm& out) {
  const std::tm* p = std::localtime(&t);
  if (!p) return false;
  out = *p;
  return true;
}

void error_text(std::string_view text) {
  int r = ::_write(2, text.data(), static_cast<unsigned>(text.size()));
  (void)r;
}

namespace {
void (*volatile g_handler)(int) = nullptr;

// Runs on the console's own thread; the program goes on.
BOOL WINAPI console_interrupt(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  g_handler(SIGINT);
  return TRUE;
}
}  // namespace

bool arm_interrupt(void (*handler)(int)) {
  g_handler = handler;
  static bool armed = false;
  if (!armed) armed = SetConsoleCtrlHandler(console_interrupt, TRUE) != 0;
  return armed;
}

void sleep_seconds(unsigned s) {
  if (s > 0) Sleep(static_cast<DWORD>(s) * 1000u);
}

void sleep_ms(int ms) {
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

// A console has no ls: the names are found here, files only, sorted by
// their bytes, each with the pattern's directory part as ls shows it.
bool list_matching(const std::string& pattern, const std::string& list) {
  std::vector<std::string> names;
  const size_t cut = pattern.find_last_of("/\\:");
  const std::string dir = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(dir + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  } else {
    error_text("no file matches " + pattern + "\n");
  }
  std::sort(names.begin(), names.end());
  std::FILE* f = std::fopen(list.c_str(), "w");
  if (!f) return false;
  for (const std::string& n : names) std::fprintf(f, "%s\n", n.c_str());
  return std::fclose(f) == 0;
}

namespace {
std::string last_error() {
  char buf[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                 0, buf, sizeof buf, nullptr);
  std::string s(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}
}  // namespace

std::string move_replace(const std::string& from, const std::string& to) {
  if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
    error_text("cannot move " + from + " to " + to + ": " + last_error() + "\n");
  return {};
}

std::string copy_into(const std::string& from, const std::string& dir) {
  const size_t cut = from.find_last_of("/\\:");
  const std::string base = cut == std::string::npos ? from : from.substr(cut + 1);
  const std::string to = dir + "/" + base;
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
    error_text("cannot copy " + from + " to " + to + ": " + last_error() + "\n");
  return {};
}

}  // namespace rl::platform
