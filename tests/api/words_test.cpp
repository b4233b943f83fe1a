// What the typed faces say when they refuse: the file, what is wrong with it
// and what to do, in plain words, for every kind of file given to every
// reader, and for the writes that cannot make their file.
#include <sys/stat.h>

#include <functional>
#include <limits>

#include "rawwrite.h"
#include "reducelib/files.hpp"
#include "support.h"

namespace {

using namespace apitest;
using reducelib::Problem;
namespace fx = rl::fixture;

// Checks, word for word, the errors and notes that the curve, map and raw run calls give. The two
// builders make small valid records, which the tests write into the fixture's own directory; the
// raw runs come from the fixture writer instead. Reads go through one helper that picks a reader
// and hands back only its Error, so a table row can pair any file with any reader. Writes are
// called directly, since a successful write also carries the path of its file and its notes. A
// message is the path, a colon and the words, so the read tables hold only the words.
reducelib::Curve small_curve(int run) {
  reducelib::Curve c;
  c.run = run;
  c.q = {0.1f, 0.2f};
  c.i = {1.0f, 2.0f};
  c.di = {0.1f, 0.1f};
  return c;
}

// The data must hold nx * ny values, here 2 * 2 = 4, the number the cell limit's message repeats.
// The errors stay empty, so a test that wants them adds four of its own.
reducelib::Map small_map(int run) {
  reducelib::Map m;
  m.run = run;
  m.nx = 2;
  m.ny = 2;
  m.data = {1, 2, 3, 4};
  return m;
}

class Words : public Scratch {};

// Names the reader to call, not the kind of the file; the two differ on purpose in the wrong-kind
// rows.
enum class Read { Curve, Map, Raw };

// Takes error() without asking whether the read went well, so callers pass only files that the
// chosen reader must refuse.
reducelib::Error read_error(Read how, const std::string& p, const reducelib::ReadLimits& l = {}) {
  switch (how) {
    case Read::Curve: return reducelib::read_curve(p, l).error();
    case Read::Map: return reducelib::read_map(p, l).error();
    case Read::Raw: return reducelib::read_raw(p, l).error();
  }
  // Reached only by a value outside the enum, as each enumerator returns from the switch.
  return {};
}

TEST_F(Words, ReadsSayWhatTheFileIs) {
  // The writer chooses the file's name and gives the path back, so the rows use that path instead
  // of guessing the extension.
  const std::string curve = *reducelib::write_curve(small_curve(7), {.directory = dir()});
  const std::string map = *reducelib::write_map(small_map(7), {.directory = dir()});
  const std::string raw = path("000007");
  ASSERT_TRUE(fx::write_raw(raw, fx::pattern_run(7, 90, {3, 2, 1}, 4, {15})));
  store(path("notes.txt"), {"a line of text", "and another"});
  store(path("empty"), {});
  fs::create_directories(path("folder"));
  // The header goes on announcing 2 points while the last line is gone, so the reader meets the
  // end of the file where it expects a point. The copy is stored as run 8 and leaves the good
  // curve of run 7 as it was.
  auto cut = lines_of(curve);
  cut.resize(cut.size() - 1);  // one point short
  store(path("g000008.001"), cut);

  struct Case {
    const char* what;
    Read how;
    std::string file;
    Problem problem;
    std::string words;  // after "<file>: "
  } cases[] = {
      {"missing curve", Read::Curve, path("g000009.001"), Problem::NotFound,
       "no such file; check the name and the folder it is read from"},
      {"missing raw run", Read::Raw, path("000009"), Problem::NotFound,
       "no such file; check the name and the folder it is read from"},
      {"a folder", Read::Map, path("folder"), Problem::NotAFile,
       "is a folder, not a file; give the path of a file in it"},
      {"empty", Read::Curve, path("empty"), Problem::Empty, "is empty, not a 1-D curve file"},
      {"text as a curve", Read::Curve, path("notes.txt"), Problem::NotSuiteFile,
       "is not a file of the suite (a 1-D curve file begins otherwise); sasconv --to curve "
       "imports files of the standard formats"},
      {"text as a raw run", Read::Raw, path("notes.txt"), Problem::NotSuiteFile,
       "is not a file of the suite (a raw run file begins otherwise); sasconv --to curve "
       "imports files of the standard formats"},
      {"map as a curve", Read::Curve, map, Problem::WrongKind,
       "is a 2-D map, not a 1-D curve; read it with read_map"},
      {"raw run as a curve", Read::Curve, raw, Problem::WrongKind,
       "is a raw run, not a 1-D curve; read it with read_raw"},
      {"curve as a map", Read::Map, curve, Problem::WrongKind,
       "is a 1-D curve, not a 2-D map; read it with read_curve"},
      {"raw run as a map", Read::Map, raw, Problem::WrongKind,
       "is a raw run, not a 2-D map; read it with read_raw"},
      {"curve as a raw run", Read::Raw, curve, Problem::WrongKind,
       "is a 1-D curve, not a raw run; read it with read_curve"},
      {"map as a raw run", Read::Raw, map, Problem::WrongKind,
       "is a 2-D map, not a raw run; read it with read_map"},
      {"curve cut short", Read::Curve, path("g000008.001"), Problem::Damaged,
       "a 1-D curve file, but damaged: a point is unreadable or missing (a file cut short?); "
       "restore it from a copy or write it again"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const reducelib::Error e = read_error(k.how, k.file);
    EXPECT_EQ(e.problem, k.problem);
    // The whole sentence is compared, so a change of wording in the library has to be made in the
    // table as well.
    EXPECT_EQ(e.message, k.file + ": " + k.words);
    EXPECT_EQ(e.path, k.file);
    // The library's lines stay beside the words.
    EXPECT_NE(e.lines, "");
  }
}

TEST_F(Words, LimitsSayHowToRaiseThem) {
  const std::string curve = *reducelib::write_curve(small_curve(7), {.directory = dir()});
  const std::string map = *reducelib::write_map(small_map(7), {.directory = dir()});
  const std::string raw = path("000007");
  // The 30 counts given here are the number the third message must name.
  ASSERT_TRUE(fx::write_raw(raw, fx::pattern_run(7, 90, {3, 2, 1}, 4, {30})));
  const struct {
    Read how;
    std::string file, words;
  } cases[] = {
      {Read::Curve, curve, "announces 2 points, more than this read's limit of 1; raise the limit to "
                           "read it (ReadLimits::points in C++, max_points= in Python)"},
      {Read::Map, map, "announces 4 cells, more than this read's limit of 1; raise the limit to read "
                       "it (ReadLimits::cells in C++, max_cells= in Python)"},
      {Read::Raw, raw, "announces 30 count values, more than this read's limit of 1; raise the limit "
                       "to read it (ReadLimits::counts in C++, max_counts= in Python)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    // All three limits are 1 for each reader, and the files hold 2 points, 4 cells and 30 counts.
    // Each message must therefore name the limit that belongs to its own reader.
    const reducelib::Error e = read_error(k.how, k.file, {.points = 1, .cells = 1, .counts = 1});
    EXPECT_EQ(e.problem, Problem::OverLimit);
    EXPECT_EQ(e.message, k.file + ": " + k.words);
  }
}

TEST_F(Words, WritesSayWhyNoFileWasMade) {
  store(path("plain"), {"x"});
  // Takes every name run 12 can get: extensions 0 to 999 for curves and 1 to 999 for maps, 1999
  // files in all. Empty files will do, because a name counts as taken whatever the file holds.
  for (int e = 0; e <= 999; ++e) {
    store(path(reducelib::curve_name(12, e, false)), {});
    if (e) store(path(reducelib::map_name(12, e)), {});
  }
  struct Case {
    const char* what;
    std::string directory;
    int run;
    Problem problem;
    std::string message;
  } cases[] = {
      {"missing folder", path("nowhere"), 5, Problem::NoFolder,
       path("nowhere") + ": no such folder; create it first or write into another one"},
      {"a file as the folder", path("plain"), 5, Problem::NoFolder,
       path("plain") + ": is not a folder; give the folder to write into"},
      {"every extension taken", dir(), 12, Problem::ExtensionsUsedUp,
       dir() + ": every extension of run 12 is taken; move old files of the run away or write "
               "under another run"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Both writers must refuse a row with the same problem and the same message, so one expected
    // text serves the curve and the map.
    auto c = reducelib::write_curve(small_curve(k.run), {.directory = k.directory});
    auto m = reducelib::write_map(small_map(k.run), {.directory = k.directory});
    // Stops the test here if a write went through, since the loop below reads the error of both
    // results.
    ASSERT_FALSE(c.ok());
    ASSERT_FALSE(m.ok());
    for (const reducelib::Error& e : {c.error(), m.error()}) {
      EXPECT_EQ(e.problem, k.problem);
      EXPECT_EQ(e.message, k.message);
      EXPECT_NE(e.lines, "");
    }
  }
}

// What a reader of the file would want to know, said as notes of the write.
TEST_F(Words, WritesNoteWhatReadersMeet) {
  reducelib::Curve c = small_curve(3);
  c.i[1] = std::numeric_limits<float>::quiet_NaN();
  c.di[0] = std::numeric_limits<float>::infinity();
  auto w = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_TRUE(w.ok());
  ASSERT_EQ(w.notes().size(), 1u);
  EXPECT_EQ(w.notes()[0], *w + ": 2 values are not finite (NaN or infinite), the first I of "
                               "point 2; they stand in the file as NaN or Infinity, which other "
                               "programs may not read");
  c = small_curve(3);
  // 2 points and 179 more make 181, one above the reader's default of 180.
  for (int k = 0; k < 179; ++k) {
    c.q.push_back(1.0f);
    c.i.push_back(1.0f);
    c.di.push_back(1.0f);
  }
  w = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_TRUE(w.ok());
  ASSERT_EQ(w.notes().size(), 1u);
  EXPECT_EQ(w.notes()[0], *w + ": 181 points, more than the curve reader takes by default "
                               "(180): a program raises qcurvl word 2 (maxpts) to at least 181 "
                               "before reading it");
  // Exactly 180 points still fit the default, so this write must have no note. All three columns
  // are cut together to keep them equally long.
  c.q.resize(180);
  c.i.resize(180);
  c.di.resize(180);
  w = reducelib::write_curve(c, {.directory = dir()});
  EXPECT_TRUE(w.ok() && w.notes().empty());

  reducelib::Map m = small_map(3);
  // Index 2 is cell 3 in the note. The data are finite, so the only value to report is this error,
  // and a negative infinity counts like a positive one.
  m.errors = {1, 1, -std::numeric_limits<float>::infinity(), 1};
  auto mw = reducelib::write_map(m, {.directory = dir()});
  ASSERT_TRUE(mw.ok());
  ASSERT_EQ(mw.notes().size(), 1u);
  // Cuts as many characters as the path has, so only the words after it are compared.
  EXPECT_EQ(mw.notes()[0].substr(mw->size()),
            ": 1 value is not finite (NaN or infinite), the first error of cell 3; they stand "
            "in the file as NaN or Infinity, which other programs may not read");
}

}  // namespace
