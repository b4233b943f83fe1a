// Exclusive creation through a temporary name in the same directory.
#include "formats/publish.h"

#include "formats/nxcansas.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace reducelib::formats {

namespace {

// write() may take fewer bytes than asked: of 10 bytes with 4 taken, the next round offers the
// other 6. Empty input succeeds without a call.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string os_error() { return std::strerror(errno); }

}  // namespace

Error file_error(const std::string& path, const std::string& what) {
  return Error{path, "", path + ": " + what};
}

namespace {

// The folder a new file at path goes into.
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The named temporary beside path, for file systems without unnamed files.
Result<void> publish_named(const std::string& path, const Filler& fill) {
  // The temporary is created like the file itself (0666 less the umask).
  static std::atomic<unsigned> serial{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return file_error(path, "cannot be created: " + os_error());
  ::close(fd);
  if (std::string why = fill(tmp); !why.empty()) {
    ::unlink(tmp.c_str());
    return file_error(path, "cannot be written: " + why);
  }
  // The name appears only now, complete; an existing one is never replaced.
  int e = 0;
  if (::link(tmp.c_str(), path.c_str()) != 0) {
    e = errno;
    if (e == EPERM || e == ENOSYS || e == EOPNOTSUPP || e == EXDEV) {
      e = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                            : errno;
      if (e == 0) return {};
    }
  }
  ::unlink(tmp.c_str());
  if (e == 0) return {};
  if (e == EEXIST) return file_error(path, "exists already; not overwritten");
  errno = e;
  return file_error(path, "cannot be created: " + os_error());
}

}  // namespace

Result<void> publish_with(const std::string& path, const Filler& fill) {
#ifdef O_TMPFILE
  // A file without a name until it is complete: a process that dies while
  // writing it leaves nothing in the folder. fill opens it by its name in
  // /proc. Where the file system has no such files (NFS), a named temporary.
  const int fd = ::open(folder_of(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (std::string why = fill(self); !why.empty()) {
      ::close(fd);
      return file_error(path, "cannot be written: " + why);
    }
    // linkat fails when the name exists: an existing file is never replaced.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      const int e = errno;
      ::close(fd);
      if (e == EEXIST) return file_error(path, "exists already; not overwritten");
      errno = e;
      return file_error(path, "cannot be created: " + os_error());
    }
    ::close(fd);
    return {};
  }
#endif
  return publish_named(path, fill);
}

Result<void> publish(const std::string& path, std::string_view bytes) {
  return publish_with(path, [&](const std::string& tmp) -> std::string {
    // Without O_CREAT this relies on publish_with having made the file.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return os_error();
    const bool ok = write_all(fd, bytes);
    // The text is taken before close(), which can overwrite errno.
    const std::string why = ok ? "" : os_error();
    // close() can report a write error that came late; after a failed write the first reason
    // stands.
    if (::close(fd) != 0 && ok) return os_error();
    return why;
  });
}

std::optional<Error> refuse_irregular(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return file_error(path, "cannot be opened: " + os_error());
  if (S_ISREG(st.st_mode)) return std::nullopt;
  const char* what = S_ISDIR(st.st_mode)    ? "is a directory"
                     : S_ISFIFO(st.st_mode) ? "is a named pipe (FIFO)"
                     : S_ISSOCK(st.st_mode) ? "is a socket"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "is a device"
                                                                   : "is no regular file";
  return file_error(path, std::string(what) + ", not a file; refused");
}

Result<int> open_regular(const std::string& path, size_t max_bytes, size_t* size) {
  if (auto e = refuse_irregular(path)) return *e;
  // Non-blocking: a FIFO put in the file's place since does not hang us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return file_error(path, "cannot be opened: " + os_error());
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return file_error(path, "is not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    ::close(fd);
    return file_error(path, "is larger than " + std::to_string(max_bytes) + " bytes");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (size) *size = static_cast<size_t>(st.st_size);
  return fd;
}

Result<std::string> slurp(const std::string& path, size_t max_bytes) {
  auto opened = open_regular(path, max_bytes);
  if (!opened) return opened.error();
  const int fd = *opened;
  std::string s;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string why = os_error();
      ::close(fd);
      return file_error(path, "cannot be read: " + why);
    }
    if (n == 0) break;
    s.append(buf, static_cast<size_t>(n));
    if (s.size() > max_bytes) {
      ::close(fd);
      return file_error(path, "is larger than " + std::to_string(max_bytes) + " bytes");
    }
  }
  ::close(fd);
  return s;
}

}  // namespace reducelib::formats

namespace reducelib::formats {

bool has_hdf5_signature(const std::string& head) {
  // A head shorter than 8 bytes is no match, and bytes after the eighth do not matter.
  return head.size() >= 8 && head.compare(0, 8, "\x89HDF\r\n\x1a\n") == 0;
}

}  // namespace reducelib::formats
