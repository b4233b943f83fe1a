// NXcanSAS in a build without HDF5: every call says so.
#include "formats/nxcansas.h"
#include "formats/publish.h"
#include "reducelib/formats.hpp"

namespace reducelib::formats {

namespace {
// Stands in for the NXcanSAS readers and writers where HDF5 is not built in. Each read or write
// call fails with the same error, which carries the path or file name it was given, while the
// availability query answers false and the count of open objects is 0. No file is touched, and the
// notes stay as they were.
Error absent(const std::string& path) {
  return file_error(path, "NXcanSAS needs HDF5, which this build of reducelib has not");
}
}  // namespace

bool nxcansas_available() { return false; }

long open_hdf5_objects() { return 0; }

Result<std::vector<Curve>> read_nxcansas_image(const void*, size_t, const std::string& name,
                                               std::vector<std::string>*) {
  return absent(name);
}

Result<std::vector<Curve>> read_nxcansas_here(const std::string& path,
                                              std::vector<std::string>*) {
  return absent(path);
}

}  // namespace reducelib::formats

namespace reducelib {

Result<void> write_nxcansas(const Curve&, const std::string& path) {
  return formats::absent(path);
}
Result<void> write_nxcansas(const Map&, const std::string& path) {
  return formats::absent(path);
}
Result<std::vector<Curve>> read_nxcansas(const std::string& path, std::vector<std::string>*) {
  return formats::absent(path);
}

}  // namespace reducelib
