// vlett, rrange and dircom as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reducelib/listing.h"

namespace {

// Calls vlett_, rrange_ and dircom_ with tables of inputs and compares what they write back.
// Numbers pass by pointer, while text passes as a pointer with its length by value as the last
// argument, so no terminating zero is counted on. Outputs start at values that differ from the
// expected ones, so a result left unwritten fails the test.
struct DigitsCase {
  std::string text;
  int iok, ival;
};

TEST(Vlett, TextsOfDigits) {
  const DigitsCase cases[] = {
      {"012345", 1, 12345},
      {"12a45", 0, 12},
      {"", 1, 0},
      {"000", 1, 0},
      {"7", 1, 7},
      {"a", 0, 0},
      {" 12", 0, 0},       // a blank is not a digit
      {"12 ", 0, 12},
      {"-5", 0, 0},
      {"2147483647", 1, 2147483647},
      {"2147483648", 0, 214748364},   // past the largest integer: not a value
      {"99999999999", 0, 999999999},
  };
  for (const auto& c : cases) {
    // On a bad character or an overflow, ival keeps the digits taken so far: 12a45 gives 12, and
    // 2147483648 stops at 214748364 because its last digit would pass INT32_MAX.
    int32_t iok = -1, ival = -1;
    vlett_(c.text.data(), &iok, &ival, static_cast<int>(c.text.size()));
    EXPECT_EQ(iok, c.iok) << "[" << c.text << "]";
    EXPECT_EQ(ival, c.ival) << "[" << c.text << "]";
  }
}

TEST(Vlett, LooksOnlyAtItsLength) {
  const char buf[] = "123x";
  int32_t iok = 0, ival = 0;
  vlett_(buf, &iok, &ival, 3);
  EXPECT_EQ(iok, 1);
  EXPECT_EQ(ival, 123);
}

struct RangeCase {
  std::vector<int32_t> vals;
  int32_t n;
  int32_t lo, hi;
};

TEST(Rrange, SmallestAndLargest) {
  const RangeCase cases[] = {
      {{5, -3, 8}, 3, -3, 8},
      {{}, 0, 0, 0},
      {{4, 9}, -2, 0, 0},
      {{42}, 1, 42, 42},
      {{5, -3, 8}, 2, -3, 5},                          // only n values
      {{20000000, 30000000}, 2, 20000000, 30000000},   // all above 10000000
      {{-20000000, -30000000}, 2, -30000000, -20000000},
      {{10000000, -10000000}, 2, -10000000, 10000000},
      {{INT32_MIN, INT32_MAX, 0}, 3, INT32_MIN, INT32_MAX},
  };
  for (const auto& c : cases) {
    int32_t lo = 77, hi = 77;
    rrange_(&lo, &hi, c.vals.data(), &c.n);
    EXPECT_EQ(lo, c.lo) << "n=" << c.n;
    EXPECT_EQ(hi, c.hi) << "n=" << c.n;
  }
}

TEST(Dircom, CommandCutOrPadded) {
  const struct {
    int len;
    std::string want;
  } cases[] = {
      {20, "ls -1" + std::string(15, ' ')},
      {12, "ls -1       "},
      {5, "ls -1"},
      {3, "ls "},
      {1, "l"},
      {0, ""},
  };
  for (const auto& c : cases) {
    // One guard character on each side of the len bytes catches a write outside them; at length 0
    // both guards must survive side by side.
    std::string buf(c.len + 2, '#');
    dircom_(buf.data() + 1, c.len);
    EXPECT_EQ(buf, "#" + c.want + "#") << "length " << c.len;
  }
}

}  // namespace
