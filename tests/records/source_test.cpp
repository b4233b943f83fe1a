// Records of a file held in memory end where the runtime ends them: the
// same bytes read through a unit are the arbiter.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "records/file.h"
#include "records/format.h"
#include "records/unit.h"

namespace rec = rl::rec;

static std::vector<std::string> records(rec::Source& src) {
  std::vector<std::string> out;
  std::string_view r;
  while (src.next(r) == rec::kOk) out.emplace_back(r);
  return out;
}

TEST(TextSource, EndsRecordsAsTheRuntimeDoes) {
  const char* const cases[] = {
      "", "x", "x\n", "\n", "\n\n", "a\rb\r\n\r\nc\n\rd", "x\r", "x\r\n", "\r\r\n\n",
      "tail without end", "one\ntwo\r\nthree\rfour",
  };
  const std::string name = "source_test_" + std::to_string(::getpid()) + ".txt";
  for (const char* text : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    { std::ofstream(name, std::ios::binary) << text; }
    ASSERT_EQ(rl::unit::open(71, name, rl::unit::Open::Old), 0);
    rec::UnitSource unit(71);
    std::vector<std::string> want = records(unit);
    rl::unit::close(71);

    std::string whole;
    ASSERT_TRUE(rl::file::read_whole(name, whole));
    rec::TextSource mem(whole);
    EXPECT_EQ(records(mem), want);
    // The same bytes in storage that is not cleared first.
    rl::file::Bytes bytes;
    ASSERT_TRUE(rl::file::read_whole(name, bytes));
    EXPECT_EQ(std::string_view(bytes), whole);
    rec::TextSource raw(bytes);
    EXPECT_EQ(records(raw), want);
  }
  std::remove(name.c_str());
}

// Files of a size that fills the first read exactly, and a large one: the
// end is found without losing or doubling a byte.
TEST(WholeFile, EveryByteOfFilesOfAnySize) {
  const std::string name = "whole_test_" + std::to_string(::getpid()) + ".txt";
  for (size_t n : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{1} << 20}) {
    std::string text(n, 'x');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    { std::ofstream(name, std::ios::binary) << text; }
    rl::file::Bytes bytes;
    ASSERT_TRUE(rl::file::read_whole(name, bytes)) << n;
    EXPECT_EQ(std::string_view(bytes), text) << n;
    std::string s;
    ASSERT_TRUE(rl::file::read_whole(name, s)) << n;
    EXPECT_EQ(s, text) << n;
  }
  std::remove(name.c_str());
}

// A limit refuses only a file that holds more bytes than it, and leaves
// nothing held.
TEST(WholeFile, SizeLimit) {
  const std::string name = "limit_test_" + std::to_string(::getpid()) + ".txt";
  const std::string text(5000, 'q');
  { std::ofstream(name, std::ios::binary) << text; }
  struct Case {
    size_t max;
    bool read;
  };
  for (const Case c : {Case{0, false}, Case{4999, false}, Case{5000, true}, Case{5001, true}}) {
    rl::file::Bytes bytes;
    ASSERT_TRUE(rl::file::read_whole(name, bytes));  // something held before
    EXPECT_EQ(rl::file::read_whole(name, bytes, c.max), c.read) << c.max;
    EXPECT_EQ(std::string_view(bytes), c.read ? std::string_view(text) : std::string_view()) << c.max;
  }
  std::remove(name.c_str());
}

TEST(WholeFile, RefusesWhatIsNotARegularFile) {
  std::string out;
  rl::file::Bytes bytes;
  for (std::string_view name : {std::string_view("."), std::string_view("no such file here"),
                                std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(rl::file::read_whole(name, out));
    EXPECT_FALSE(rl::file::read_whole(name, bytes));
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(NewFile, NeverReplacesAFile) {
  const std::string name = "newfile_test_" + std::to_string(::getpid());
  { std::ofstream(name) << "old\n"; }
  rl::file::NewFile f;
  EXPECT_FALSE(f.create(name));
  std::string back;
  ASSERT_TRUE(rl::file::read_whole(name, back));
  EXPECT_EQ(back, "old\n");
  std::remove(name.c_str());
  ASSERT_TRUE(f.create(name));
  EXPECT_TRUE(f.put("new\n"));
  EXPECT_TRUE(f.close());
  ASSERT_TRUE(rl::file::read_whole(name, back));
  EXPECT_EQ(back, "new\n");
  std::remove(name.c_str());
}
