// resview: shows the resolution entries 6 to 17 that the viewer form of
// repar builds from a test parameter block raw(i) = 10 i, with the values
// of SAS_RESOLUTION applied when given (its message goes to unit 16).
#include <cstdint>

#include "records/format.h"
#include "reducelib/resolution.h"

int main() {
  float raw[128];
  for (int i = 1; i <= 128; ++i) raw[i - 1] = 10.0f * static_cast<float>(i);
  float res[40];
  reparv_(res, raw);
  for (int32_t i = 6; i <= 17; ++i)
    rl::rec::write_unit(6, "(I6,F10.3)", {rl::rec::I(int32_t{i}), rl::rec::R(float{res[i - 1]})});
  return 0;
}
