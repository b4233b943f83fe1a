#include "detector/mapfile.h"

#include "records/format.h"

namespace rl::detector {

std::string file_name(int32_t irun, int32_t irunx) {
  std::string s;
  rec::write("('t',I6.6,'.',I3.3)", {rec::I(int32_t{irun}), rec::I(int32_t{irunx})}, s);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string label16(std::string_view s) {
  std::string l(s.substr(0, 16));
  l.resize(16, ' ');
  return l;
}

}  // namespace rl::detector
