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
  }
  std::remove(name.c_str());
}

TEST(WholeFile, RefusesWhatIsNotARegularFile) {
  std::string out;
  EXPECT_FALSE(rl::file::read_whole(".", out));
  EXPECT_FALSE(rl::file::read_whole("no such file here", out));
  EXPECT_FALSE(rl::file::read_whole(std::string_view("a\0b", 3), out));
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
