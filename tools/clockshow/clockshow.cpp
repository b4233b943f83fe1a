// clockshow: prints the current date-time up to the minutes, in quotes.
#include <string>

#include "records/unit.h"
#include "reducelib/text.h"

int main() {
  char stamp[17];
  nowstr_(stamp, sizeof stamp);
  std::string line = "\"";
  line.append(stamp, sizeof stamp);
  line += '"';
  rl::unit::write(6, line);
  return 0;
}
