// NXcanSAS files beyond the public calls: the reader on a file image in
// memory (the fuzz target), and whether this build has HDF5 at all.
#pragma once

#include <string>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib::formats {

// False in a build without HDF5: the NXcanSAS calls then fail with a message.
bool nxcansas_available();

// HDF5 objects (files, groups, datasets, ...) open in the process: 0
// between calls, since every call closes what it opened.
long open_hdf5_objects();

// The 1-D curves of an NXcanSAS file held in memory; name is the file name
// the messages give.
Result<std::vector<Curve>> read_nxcansas_image(const void* data, size_t size,
                                               const std::string& name,
                                               std::vector<std::string>* notes);

// The 1-D curves of the NXcanSAS file at path, read in this process (the
// worker's reader; read_nxcansas reads through a worker).
Result<std::vector<Curve>> read_nxcansas_here(const std::string& path,
                                              std::vector<std::string>* notes);

// The HDF5 file signature at offset 0 (the suite writes it there; the
// library also looks at 512, 1024, ...).
bool has_hdf5_signature(const std::string& head);

// Largest dataset the reader takes, in values (a damaged file claiming
// more is refused before anything is allocated).
inline constexpr unsigned long long kMaxValues = 16u * 1024u * 1024u;

}  // namespace reducelib::formats
