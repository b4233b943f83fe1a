// A reader run in a child process: libhdf5 1.10 can crash or hang on a
// damaged file (docs/bad-inputs.md), and a program converting many files,
// or the Python interpreter, must live on and report that one file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib::formats {

using CurveReader = std::function<Result<std::vector<Curve>>(std::vector<std::string>& notes)>;

// Runs read in a child; its curves and notes come back through a pipe. A
// child killed by a signal, or silent for `seconds`, gives an Error naming
// `name`.
Result<std::vector<Curve>> isolated(const std::string& name, const CurveReader& read,
                                    std::vector<std::string>* notes, int seconds = 60);

}  // namespace reducelib::formats
