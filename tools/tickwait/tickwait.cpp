// tickwait: shows how long a series of pauses really takes. The default
// build pauses n = 10000000 / u times for u / 1000 whole seconds; the
// millisecond build (TICKWAIT_MILLISECONDS) pauses once for u milliseconds
// (Sleep on Windows).
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "records/format.h"
#include "records/unit.h"
#include "reducelib/text.h"

namespace {

void show_clock() {
  char stamp[20];
  nowstr_(stamp, sizeof stamp);
  rl::unit::write(6, rl::rec::list_text(std::string_view(stamp, sizeof stamp)));
}

}  // namespace

int main() {
  rl::rec::write_unit(6, "(' tickwait '//' Give usecs for timeout :',$)", {});
  int32_t u = 0;
  rl::rec::UnitSource in(5);
  if (rl::rec::read_list({rl::rec::Is(&u, 1)}, in) != rl::rec::kOk)
    rl::unit::stop(" No usecs for timeout read", 1);
  // n is the number of pauses; 0 would divide by zero.
  if (u == 0) rl::unit::stop(" usecs for timeout must not be 0", 1);
  const int32_t n = 10000000 / u;
  show_clock();
#ifdef TICKWAIT_MILLISECONDS
  (void)n;
  rl::platform::sleep_ms(u);  // a negative u makes no pause, as in the default build
#else
  const unsigned secs = u >= 1000 ? static_cast<unsigned>(u / 1000) : 0;
  for (int32_t i = 0; i < n; ++i)
    rl::platform::sleep_seconds(secs);
#endif
  show_clock();
  rl::unit::write(6, rl::rec::list_text("sleep finished"));
  return 0;
}
