// What the 2-D reader and writer share: the file name and the fixed texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rl::detector {

// "t", the run as six digits, ".", the extension as three digits. A run or
// extension that does not fit its digits gives asterisks, as the edit does.
std::string file_name(int32_t irun, int32_t irunx);

// A stage label, blank padded to 16 characters.
std::string label16(std::string_view s);

// Capacities of the tables the 2-D unit fills (curve unit blocks included).
constexpr int kTextLines = 10;  // qcurvc
constexpr int kExtraPars = 20;  // qcurvp
constexpr int kNames = 40;      // detmapd
constexpr int kRawPars = 128;   // detmapp

}  // namespace rl::detector
