// Default of flusht, which a linking program may supply itself (see
// platform/link.h for how its own wins): makes a pending prompt visible by
// flushing every output unit.
#include <cstdint>

#include "platform/link.h"
#include "records/unit.h"

extern "C" RL_DEFAULT void flusht_(const int32_t* lun) {
  if (lun) rl::unit::flush(*lun);
  rl::unit::flush_all();
}
