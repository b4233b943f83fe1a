#include "records/file.h"

#include "platform/platform.h"

namespace rl::file {

bool read_whole(std::string_view name, std::string& out) {
  out.clear();
  if (name.find('\0') != std::string_view::npos) return false;
  int fd = platform::open_read(std::string(name));
  if (fd < 0) return false;
  long long size = 0;
  if (!platform::regular_size(fd, size)) {
    platform::close_fd(fd);
    return false;
  }
  out.resize(static_cast<size_t>(size));
  size_t got = 0;
  for (;;) {
    if (got == out.size()) out.resize(out.size() + 4096);  // the file grew
    long n = platform::read_some(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      platform::close_fd(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  platform::close_fd(fd);
  return true;
}

bool NewFile::create(std::string_view name) {
  close();
  if (name.find('\0') != std::string_view::npos) return false;
  fd_ = platform::create_new(std::string(name));
  return fd_ >= 0;
}

bool NewFile::put(std::string_view text) {
  if (fd_ < 0) return false;
  return platform::write_all(fd_, text);
}

bool NewFile::close() {
  if (fd_ < 0) return true;
  bool ok = platform::close_fd(fd_);
  fd_ = -1;
  return ok;
}

}  // namespace rl::file
