// New files of the format writers: complete or not at all, never over an
// existing file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "reducelib/files.hpp"

namespace reducelib::formats {

// An error about a file: the message names it.
Error file_error(const std::string& path, const std::string& what);

// Writes a new file at path: fill writes it under a name it is given (the
// file has no name of its own yet, or a temporary one beside path) and
// returns "" or why it failed; the file then gets its name (which fails when
// the name exists). On any failure, or a crash, nothing is left behind.
using Filler = std::function<std::string(const std::string& tmp)>;
Result<void> publish_with(const std::string& path, const Filler& fill);

// The same for bytes in memory.
Result<void> publish(const std::string& path, std::string_view bytes);

// Why path is not a file to read (missing, a directory, a FIFO, a device,
// a socket), or nothing when it is a regular file. Asked by name, before
// any open: opening a FIFO waits for a writer.
std::optional<Error> refuse_irregular(const std::string& path);

// The whole content of a file, refused when it is larger than max_bytes or
// is not a regular file.
Result<std::string> slurp(const std::string& path, size_t max_bytes);

// A descriptor open for reading on a regular file of at most max_bytes
// (its size in *size); anything else (a pipe, a device, a directory) is
// refused without blocking. The caller closes it.
Result<int> open_regular(const std::string& path, size_t max_bytes, size_t* size = nullptr);

}  // namespace reducelib::formats
