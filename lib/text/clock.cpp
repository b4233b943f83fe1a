/*
 * Turns a time into fixed-width local date text, or into 20 blanks when the platform cannot
 * convert it.
 */
#include "text/clock.h"

#include <cstdio>

#include "platform/platform.h"

namespace rl {

std::string date_text(std::time_t t) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  if (!platform::local_time(t, tm)) return std::string(20, ' ');
  int year = tm.tm_year + 1900;
  char year_text[5];
  if (year >= 1000 && year <= 9999)
    std::snprintf(year_text, sizeof year_text, "%04d", year);
  else
    std::snprintf(year_text, sizeof year_text, "****");
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2d-%s-%s %02d:%02d:%02d", tm.tm_mday, kMonths[tm.tm_mon % 12],
                year_text, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // Day, month and year take 2+1+3+1+4 = 11 characters, the space one and the time 8, which makes
  // the promised 20.
  return std::string(buf, 20);
}

}  // namespace rl
