// The converter's import in two steps, so that a batch can read its files
// in worker processes and write the curves in input order (formats/batch.cpp).
#pragma once

#include <string>
#include <vector>

#include "reducelib/formats.hpp"

namespace reducelib::formats {

// The curves an import of path brings in, with the notes of the read in
// found; nothing is written.
Result<std::vector<Curve>> import_curves(const std::string& path, const ConvertOptions& o,
                                         std::vector<std::string>& found);

// Writes curves read from path as convert() does, found first among the notes.
Result<std::vector<std::string>> write_imported(const std::string& path,
                                                std::vector<Curve> curves,
                                                const ConvertOptions& o,
                                                std::vector<std::string> found,
                                                std::vector<std::string>* notes);

// The same for the maps of an import with --to map.
Result<std::vector<Map>> import_maps(const std::string& path, const ConvertOptions& o,
                                     std::vector<std::string>& found);
Result<std::vector<std::string>> write_imported(const std::string& path, std::vector<Map> maps,
                                                const ConvertOptions& o,
                                                std::vector<std::string> found,
                                                std::vector<std::string>* notes);

}  // namespace reducelib::formats
