// filedate: prints the modification date-time of a file as the first 20
// characters of a 100-character line (all blanks when it cannot be examined).
#include <cstdint>
#include <string>

#include "records/unit.h"
#include "reducelib/text.h"
#include "text/field.h"

int main() {
  rl::unit::write(6, " Give filename : ", false);
  std::string line;
  if (rl::unit::read(5, line) != 0) rl::unit::stop(" No file name read", 1);
  char name[100];
  rl::Field(name).set(line);
  int32_t n = 0;
  trimmd_(name, &n, sizeof name);
  char date[100];
  fldate_(name, date, n, sizeof date);
  rl::unit::write(6, std::string_view(date, sizeof date));
  return 0;
}
