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

// The records, each marked when it ended the file without its line end.
static std::vector<std::pair<std::string, bool>> marked(rec::Source& src) {
  std::vector<std::pair<std::string, bool>> out;
  std::string_view r;
  while (src.next(r) == rec::kOk) out.emplace_back(std::string(r), src.unended());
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
    rec::UnitSource unit(71, true);
    const auto by_unit = marked(unit);
    rl::unit::close(71);
    std::vector<std::string> want;
    for (const auto& r : by_unit) want.push_back(r.first);

    std::string whole;
    ASSERT_TRUE(rl::file::read_whole(name, whole));
    rec::TextSource mem(whole);
    EXPECT_EQ(marked(mem), by_unit);
    rl::file::Records file;
    ASSERT_TRUE(file.open(name));
    EXPECT_EQ(marked(file), by_unit);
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

// A file read a piece at a time gives the records of the whole: line ends
// that straddle two pieces, records longer than a piece, an end without a
// line end; and the bytes left to read counted down to none.
TEST(Records, PiecesGiveTheRecordsOfTheWhole) {
  constexpr size_t P = rl::file::Records::kPiece;
  const std::string name = "pieces_test_" + std::to_string(::getpid()) + ".txt";
  auto text_of = [](size_t n, size_t at, const std::string& end) {
    std::string t(n, 'x');
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<char>('a' + i * 7 % 26);
    for (size_t i = 100; i < n; i += 97) t[i] = '\n';
    t.replace(at, end.size(), end);
    return t;
  };
  struct Case {
    size_t n, at;
    std::string end;
  };
  const Case cases[] = {
      {P + 10, P - 1, "\r\n"},      // CR last of the first piece, LF first of the next
      {P + 10, P - 1, "\rz"},        // a lone CR there
      {P + 10, P - 2, "\r\n"},
      {3 * P + 5, 90, std::string(2 * P + 200, 'L')},  // one record of two pieces and more
      {2 * P, 2 * P - 1, "\r"},       // the file ends in a CR
      {2 * P + 1, 2 * P - 3, "end"},  // and without a line end
  };
  for (const Case& c : cases) {
    const std::string text = text_of(c.n, c.at, c.end);
    SCOPED_TRACE(::testing::Message() << c.n << " " << c.at);
    { std::ofstream(name, std::ios::binary) << text; }
    rec::TextSource mem(text);
    rl::file::Records file;
    ASSERT_TRUE(file.open(name));
    EXPECT_EQ(file.left(), text.size());
    EXPECT_EQ(marked(file), marked(mem));
    EXPECT_EQ(file.left(), 0u);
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
