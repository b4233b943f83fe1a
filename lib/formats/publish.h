// New files of the format writers: complete or not at all, never over an
// existing file.
#pragma once

#include <string>
#include <string_view>

#include "reducelib/files.hpp"

namespace reducelib::formats {

// An error about a file: the message names it.
Error file_error(const std::string& path, const std::string& what);

// Writes bytes as a new file at path: into a temporary file beside it, then
// linked to the name (which fails when the name exists) and the temporary
// removed. On any failure nothing is left behind.
Result<void> publish(const std::string& path, std::string_view bytes);

// The whole content of a file, refused when it is larger than max_bytes.
Result<std::string> slurp(const std::string& path, size_t max_bytes);

}  // namespace reducelib::formats
