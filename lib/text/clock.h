// The 20-character date-time text of the history records and the tools.
#pragma once
#include <ctime>
#include <string>

namespace rl {

// " 5-Mar-2009 14:03:22" for the local time of t. Years outside 1000-9999
// have no four-digit form; they show as "****".
std::string date_text(std::time_t t);

}  // namespace rl
