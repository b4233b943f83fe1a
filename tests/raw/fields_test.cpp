// The reader's own decoding of "(10i8)" count lines against the record
// engine reading the same records: same status, same cells.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raw/reader.h"
#include "records/format.h"

namespace {

void same_as_engine(const std::string& file, int32_t n) {
  std::vector<int32_t> mine(static_cast<size_t>(std::max(n, 0)) + 4, -7), engine(mine);
  rl::rec::TextSource a(file), b(file);
  int st_mine = rl::raw::read_ints(a, mine.data(), n);
  int st_engine = rl::rec::read("(10i8)", {rl::rec::Is(engine.data(), n)}, b);
  EXPECT_EQ(st_mine, st_engine) << "[" << file << "] n=" << n;
  EXPECT_EQ(mine, engine) << "[" << file << "] n=" << n;
  EXPECT_EQ(a.records_read(), b.records_read()) << "[" << file << "] n=" << n;
}

TEST(CountLines, FieldsAsTheEngineReadsThem) {
  const struct { const char* file; int32_t n; } cases[] = {
      {"       1       2       3\n", 3},
      {"      -1-1234567 9999999\n", 3},
      {"99999999-9999999\n", 2},
      {"       1\n", 3},                        // short record: zeros
      {"\n", 1},                                // empty record
      {"        \n", 1},                        // blank field
      {"       -\n", 1},                        // a sign alone
      {"       +5      +6\n", 2},
      {"   1 2 3       4\n", 2},                // blanks inside a field
      {"     1,2       3\n", 2},                // a comma ends a field
      {"      1.       2\n", 2},
      {"       x       2\n", 2},                // not a number
      {"\t      1       2\n", 2},
      {"       1       2       3       4       5       6       7       8       9      10"
       "      11\n      12\n", 12},              // the eleventh field is not read
      {"       1       2\n", 0},                // a count of 0 still takes a record
      {"       1       2\n", -4},
      {"       1       2       3       4       5       6       7       8       9      10\n", 11},
  };
  for (const auto& c : cases) same_as_engine(c.file, c.n);
}

TEST(CountLines, RandomFieldsAsTheEngineReadsThem) {
  std::mt19937 gen(12345);
  const std::string alphabet = "           0123456789--+,.x";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> plain(0, 3), len(0, 90), count(0, 35);
  for (int round = 0; round < 3000; ++round) {
    std::string file;
    const int32_t n = count(gen);
    for (int r = 0; r < 5; ++r) {
      std::string rec;
      if (plain(gen)) {  // ten plain fields, at times cut short or with one odd character
        char f[16];
        for (int j = 0; j < 10; ++j) {
          std::snprintf(f, sizeof f, "%8d", static_cast<int>(gen() % 20000000) - 9999999);
          rec += f;
        }
        if (plain(gen) == 0) rec.resize(static_cast<size_t>(len(gen)) % (rec.size() + 1));
        if (plain(gen) == 0 && !rec.empty()) rec[gen() % rec.size()] = alphabet[pick(gen)];
      } else {
        const int l = len(gen);
        for (int j = 0; j < l; ++j) rec += alphabet[pick(gen)];
      }
      file += rec + "\n";
    }
    same_as_engine(file, n);
  }
}

}  // namespace
