// The typed map API in process: round trips, the records written, the
// free extension, every refusal with its message, and the same terminal
// lines as the Fortran reader.
#include <cstring>
#include <functional>

#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/files.hpp"
#include "support.h"

namespace {

using namespace apitest;
using reducelib::Map;

// A 5 x 3 map; cell values exact in the four digits of the file.
Map sample() {
  // Run 4321 and extension 7 give the name t004321.007 that the tests look for. Extension 7 is a
  // starting point only: a second write into the same directory goes on to 008.
  Map m;
  m.title = "sample map";
  m.run = 4321;
  m.ext = 7;
  m.instrument = "QX2";
  m.nx = 5;
  m.ny = 3;
  // Data run from -20 to 120 in steps of 10 and errors from 0 to 7 in steps of 0.5. At eight
  // values a record, the 15 cells fill one record and leave seven for a second.
  for (int c = 0; c < 15; ++c) {
    m.data.push_back(static_cast<float>(10 * c) - 20.0f);
    m.errors.push_back(0.5f * static_cast<float>(c));
  }
  for (int k = 0; k < 12; ++k)
    m.descriptors.push_back({reducelib::map_names()[k], 0.25f * static_cast<float>(k + 1)});
  // Large and negative whole values among the small fractions, so that the value field of the
  // parameter records is also tried with no decimals left, as in "     5000." and "       -7.".
  m.descriptors[8].value = 5000.0f;
  m.descriptors[9].value = -7.0f;
  m.history.mask = "MASK: map.msk";
  m.extra_lines = {"map line one", "map line two", "map line three"};
  // One more than the five values a record holds, so the extra parameters take two records.
  m.extra_params = {1.5f, 2.5f, -3.5f, 4.5f, 5.5f, 6.5f};
  return m;
}

class Maps : public Scratch {};

// Writes three maps of one run into one directory and reads each back: a full one, one without
// errors and one without cells.
TEST_F(Maps, RoundTripKeepsEveryValue) {
  const Map m = sample();
  auto p = reducelib::write_map(m, {.directory = dir(), .program = "TMAP"});
  ASSERT_TRUE(p.ok()) << p.error().message;
  EXPECT_EQ(*p, path("t004321.007"));
  auto back = reducelib::read_map(*p);
  ASSERT_TRUE(back.ok()) << back.error().message;
  const Map& b = *back;
  EXPECT_EQ(b.title, m.title);
  EXPECT_EQ(b.run, 4321);
  EXPECT_EQ(b.ext, 7);
  EXPECT_EQ(b.instrument, "QX2");
  EXPECT_EQ(b.nx, 5);
  EXPECT_EQ(b.ny, 3);
  EXPECT_EQ(b.data, m.data);
  EXPECT_EQ(b.errors, m.errors);
  ASSERT_EQ(b.descriptors.size(), 12u);
  for (size_t k = 0; k < 12; ++k) {
    EXPECT_EQ(b.descriptors[k].name, m.descriptors[k].name);
    // Exact comparison of floats holds because each value is a multiple of 0.25 or a whole number
    // that fits the ten-character field.
    EXPECT_EQ(b.descriptors[k].value, m.descriptors[k].value);
  }
  EXPECT_EQ(b.history.program, "TMAP");
  // The date is made at the write, so only its length of 20 characters can be fixed here.
  EXPECT_EQ(b.history.date.size(), 20u);
  EXPECT_EQ(b.history.mask, m.history.mask);
  EXPECT_EQ(b.extra_lines, m.extra_lines);
  EXPECT_EQ(b.extra_params, m.extra_params);

  // Without errors; and a map of no cells with rows (one empty record).
  Map plain = sample();
  plain.errors.clear();
  p = reducelib::write_map(plain, {.directory = dir()});
  ASSERT_TRUE(p.ok());
  // The map still asks for extension 7, but the first write holds that file, so the next free one
  // is taken.
  EXPECT_EQ(*p, path("t004321.008"));
  back = reducelib::read_map(*p);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back->errors.empty());
  EXPECT_EQ(back->data, plain.data);
  // The sixth ten-column field of record 4 tells the reader whether errors follow: 1 for the full
  // sample, 0 here.
  EXPECT_EQ(lines_of(*p)[3].substr(50, 10), "         0");
  Map empty = sample();
  // With nx at 0 the product nx * ny is 0, so the cleared data still agree with the size while ny
  // stays 3.
  empty.nx = 0;
  empty.data.clear();
  empty.errors.clear();
  p = reducelib::write_map(empty, {.directory = dir()});
  ASSERT_TRUE(p.ok());
  auto l = lines_of(*p);
  // Five head records, three extra lines, twelve parameters, two records of extra parameters and
  // the one empty data record make 23.
  ASSERT_EQ(l.size(), 5u + 3 + 12 + 2 + 1);
  EXPECT_EQ(l.back(), "");
  back = reducelib::read_map(*p);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->ny, 3);
  EXPECT_TRUE(back->data.empty());
}

TEST_F(Maps, RecordsOfTheFileWritten) {
  Map m = sample();
  m.descriptors[0].value = 123456.0f;  // bounded to 99999.99
  m.descriptors[1].value = -20000.0f;  // three decimals to fit
  auto p = reducelib::write_map(m, {.directory = dir(), .program = "TM"});
  ASSERT_TRUE(p.ok());
  auto l = lines_of(*p);
  // 5 + 3 extra lines + 12 parameters + 2 extra-parameter lines, then 2
  // data and 2 error records.
  ASSERT_EQ(l.size(), 26u);
  // The title is padded to 50 columns. The 22 after it counts the records before the data: 5 + 3 +
  // 12 + 2.
  EXPECT_EQ(l[0], "sample map" + std::string(40, ' ') + "   22 lines+ I(x,y)//errI(x,y)");
  EXPECT_EQ(l[1], "OKR  SANS QX2   ");
  EXPECT_EQ(l[2], "      4321         7         5         3        20         0");
  // In order: format version 2, 3 extra lines, 12 parameters, 6 extra parameters, then, in the
  // sixth field, 1 for errors present. The reader takes its counts from here, and the damages
  // below alter these fields.
  EXPECT_EQ(l[3], "         2         3        12         6         0         1");
  EXPECT_EQ(l[4].substr(0, 6), "TM    ");
  // Columns 7 to 26 hold the date and are passed over, since they change from run to run. The mask
  // text follows four blanks and is padded to 30 characters.
  EXPECT_EQ(l[4].substr(26), "    MASK: map.msk" + std::string(17, ' '));
  // Parameter names stand in a field of 30 characters, so the expected names are filled with
  // blanks to that width.
  auto pad30 = [](std::string s) {
    s.resize(30, ' ');
    return s;
  };
  // The first parameter is at index 8, after five head records and three extra lines. The bound
  // 99999.99 is not exact as a float; its nearest value is 99999.9921875, hence the digits
  // 99999.9922 in ten columns.
  EXPECT_EQ(l[8], "99999.9922 ! " + pad30("Theta-0 Detector offset angle"));
  EXPECT_EQ(l[9], "-20000.000 ! " + pad30("X0 cms Beam centre"));
  EXPECT_EQ(l[16], "     5000. ! " + pad30("ISUM central window sum"));
  EXPECT_EQ(l[17], "       -7. ! " + pad30("flux monitor counts"));
  // Five values of 16 columns, with the mantissa below 1 as Fortran writes it: 1.5 becomes
  // 0.15000000E+01. The sixth value goes to the next record.
  EXPECT_EQ(l[20],
            "  0.15000000E+01  0.25000000E+01 -0.35000000E+01  0.45000000E+01  0.55000000E+01");
  EXPECT_EQ(
      l[22],
      " -2.000E+01 -1.000E+01  0.000E+00  1.000E+01  2.000E+01  3.000E+01  4.000E+01  5.000E+01");
  // The second error record holds cells 8 to 14, that is 0.5 * 8 = 4.0 up to 0.5 * 14 = 7.0.
  EXPECT_EQ(l[25], "  4.000E+00  4.500E+00  5.000E+00  5.500E+00  6.000E+00  6.500E+00  7.000E+00");
  auto back = reducelib::read_map(*p);
  ASSERT_TRUE(back.ok());
  // Bounding loses the value for good: 123456 was given, and the reader can only return the bound.
  EXPECT_EQ(back->descriptors[0].value, 99999.99f);
  EXPECT_EQ(back->descriptors[1].value, -20000.0f);
}

// The search starts at the extension asked for, wraps after 999 to 1, and gives up once all 999
// names are taken.
TEST_F(Maps, FirstFreeExtensionNeverOverwrites) {
  Map m = sample();
  m.ext = 999;
  std::fclose(std::fopen(path("t004321.999").c_str(), "w"));
  auto p = reducelib::write_map(m, {.directory = dir()});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(*p, path("t004321.001"));
  // The file at 999 was created empty, so it must still be empty after the write that passed it
  // over.
  EXPECT_EQ(slurp(path("t004321.999")), "");
  for (int e = 1; e <= 999; ++e) {
    char n[16];
    std::snprintf(n, sizeof n, "t004321.%03d", e);
    // Extension 1 is left out because the write above has already made that file, and opening it
    // with "w" would empty it.
    if (e != 1) std::fclose(std::fopen(path(n).c_str(), "w"));
  }
  p = reducelib::write_map(m, {.directory = dir()});
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().step, "Opening file");
  EXPECT_EQ(p.error().lines, " ERROR Opening file    \n WRITING" + path("t004321.999"));
}

TEST_F(Maps, FailedWriteLeavesNoFile) {
  Map m = sample();
  // 800 cells with errors need 200 records of 8 values, far more than the 1024 bytes of the larger
  // limit.
  m.nx = 40;
  m.ny = 20;
  m.data.assign(800, 1.0f);
  m.errors.assign(800, 1.0f);
  for (rlim_t limit : {rlim_t{0}, rlim_t{1024}}) {
    SCOPED_TRACE(limit);
    // Declared outside the block so that the result outlives the size limit. The empty error is
    // only a starting value, replaced by the outcome of the write.
    reducelib::Result<std::string> p = reducelib::Error{};
    {
      // The limit holds for the whole process, so it ends with this block, before the checks below
      // may need to write any output.
      SizeLimit full(limit);
      p = reducelib::write_map(m, {.directory = dir()});
    }
    ASSERT_FALSE(p.ok());
    // Record 1 and the rest fail under the labels dnout gives them.
    const std::string label = limit == 0 ? "Run record      " : "Key record      ";
    EXPECT_EQ(p.error().lines, " ERROR " + label + "\n WRITING" + path("t004321.007"));
    // Also needed by the second round: a file left by the first would move its write to extension
    // 008.
    EXPECT_FALSE(fs::exists(path("t004321.007")));
  }
}

// Each case spoils one thing in a fresh sample or its options and expects the write to refuse it
// without leaving anything in the directory.
TEST_F(Maps, WriteRefusals) {
  struct Case {
    const char* what;
    std::function<void(Map&, reducelib::WriteOptions&)> spoil;
    // The expected message has two forms. One starting with "map: " is compared with the error's
    // message in words, any other with its lines. For the step "Opening file" the loop adds the
    // path, which depends on the scratch directory.
    std::string message, step;
  } cases[] = {
      {"extension 1000", [](Map& m, auto&) { m.ext = 1000; }, " ? DETMAP-ERROR EXTENSION  0<=>999",
       ""},
      {"extension -1", [](Map& m, auto&) { m.ext = -1; }, " ? DETMAP-ERROR EXTENSION  0<=>999", ""},
      {"extension 0", [](Map& m, auto&) { m.ext = 0; }, " ? DETMAP-IRUNX=0 ON OUTPUT", ""},
      {"run 1000000", [](Map& m, auto&) { m.run = 1000000; }, " ERROR Opening file    \n WRITING",
       "Opening file"},
      {"directory missing", [](Map&, auto& o) { o.directory += "/missing"; },
       " ERROR Opening file    \n WRITING", "Opening file"},
      {"title", [](Map& m, auto&) { m.title.assign(51, 't'); },
       "map: title longer than 50 characters or holding a line end", ""},
      {"instrument", [](Map& m, auto&) { m.instrument = "ABCD"; },
       "map: instrument longer than 3 characters", ""},
      {"mask", [](Map& m, auto&) { m.history.mask = "line\nend"; },
       "map: mask text longer than 30 characters", ""},
      {"program", [](Map&, auto& o) { o.program = "FIVE5"; },
       "map: program tag longer than 4 characters", ""},
      {"negative size",
       [](Map& m, auto&) {
         // Both sizes are negative so that their product is still 15 and agrees with the number of
         // cells. Only a check of the signs can refuse this map.
         m.nx = -5;
         m.ny = -3;
       },
       "map: negative size", ""},
      {"cells", [](Map& m, auto&) { m.data.pop_back(); }, "map: data not of nx * ny cells", ""},
      {"errors", [](Map& m, auto&) { m.errors.resize(3); },
       "map: errors neither empty nor of nx * ny cells", ""},
      {"129 parameters", [](Map& m, auto&) { m.descriptors.resize(129); },
       "map: more than 128 parameters", ""},
      {"name", [](Map& m, auto&) { m.descriptors[0].name.assign(31, 'n'); },
       "map: parameter name longer than 30 characters: " + std::string(31, 'n'), ""},
      {"513 lines", [](Map& m, auto&) { m.extra_lines.resize(513); },
       "map: more than 512 extra lines", ""},
      {"long line", [](Map& m, auto&) { m.extra_lines[0].assign(81, 'x'); },
       "map: extra line longer than 80 characters", ""},
      {"21 extra parameters", [](Map& m, auto&) { m.extra_params.resize(21); },
       "map: more than 20 extra parameters", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Map m = sample();
    reducelib::WriteOptions o{.directory = dir()};
    k.spoil(m, o);
    auto w = reducelib::write_map(m, o);
    ASSERT_FALSE(w.ok());
    std::string want = k.message;
    // Built from the options and map after spoiling, so the path shows the missing directory or
    // the run that is too large.
    if (k.step == "Opening file") want += o.directory + "/" + reducelib::map_name(m.run, m.ext);
    // Values no file holds are said in words alone; the rest also in the
    // library's lines.
    if (want.rfind("map: ", 0) == 0) {
      // The first five characters, "map: ", are cut off because the message names the run and
      // directory in their place.
      EXPECT_EQ(w.error().message, "map of run " + std::to_string(m.run) + " not written into " +
                                       o.directory + ": " + want.substr(5));
      EXPECT_EQ(w.error().lines, "");
    } else {
      EXPECT_EQ(w.error().lines, want);
    }
    EXPECT_EQ(w.error().step, k.step);
  }
  // All cases share one directory, so a single check at the end covers every one of them.
  EXPECT_TRUE(fs::is_empty(dir_));
}

// One way to spoil a written map file, with the refusal the reader must give for it. The edit
// works on the lines of the undamaged sample file.
struct Damage {
  const char* what;
  std::function<void(std::vector<std::string>&)> edit;
  // Kept with its leading blank where it has one, as in " Key record", because the comparison is
  // exact.
  const char* label;
  const char* before = "";  // a line said before the refusal
};

const std::vector<Damage>& damages() {
  using L = std::vector<std::string>;
  // The edits rely on the layout of the 26-line sample: 0 to 4 head, 5 to 7 extra lines, 8 to 19
  // parameters, 20 and 21 extra parameters, 22 and 23 data, 24 and 25 errors. Cutting to 25 lines
  // thus leaves just the first error record. Fields given to set_i10 count from 1.
  static const std::vector<Damage> d = {
      {"empty file", [](L& l) { l.clear(); }, "Title record"},
      {"key OKX", [](L& l) { l[1].replace(0, 4, "OKX "); }, " Key record"},
      {"letter in record 3", [](L& l) { l[2][3] = 'x'; }, "Run/ext..."},
      {"100 x 100 cells for a limit of 5000",
       [](L& l) {
         // Sets nx and ny to 100 each, which makes 10000 cells, twice the limit of 5000 the tests
         // read with.
         set_i10(l[2], 3, 100);
         set_i10(l[2], 4, 100);
       },
       "Too much data"},
      {"-5 x 3 cells", [](L& l) { set_i10(l[2], 3, -5); }, "Too much data"},
      {"letter in record 4", [](L& l) { l[3][5] = 'y'; }, "Too much data"},
      {"format version 3", [](L& l) { set_i10(l[3], 1, 3); }, "Data version>prg"},
      {"cut after record 4", [](L& l) { l.resize(4); }, "Internal date"},
      {"513 extra lines", [](L& l) { set_i10(l[3], 2, 513); }, "Extra text"},
      {"-13 extra lines", [](L& l) { set_i10(l[3], 2, -13); }, "Extra text"},
      {"129 parameters", [](L& l) { set_i10(l[3], 3, 129); }, "Parameters"},
      {"parameter of asterisks", [](L& l) { l[9].replace(0, 10, 10, '*'); }, "Parameters",
       // The name shown is the table's as it stands: the default names.
       " Error reading parameter   2  X0 cms Beam centre            \n"},
      {"cut in the parameters", [](L& l) { l.resize(10); }, "Parameters"},
      {"21 extra parameters", [](L& l) { set_i10(l[3], 4, 21); }, "Extra parameters"},
      {"letter in the data", [](L& l) { l[22][4] = 'w'; }, "READING DATA"},
      {"cut in the errors", [](L& l) { l.resize(25); }, "READING ERRORS"},
  };
  return d;
}

std::string read_refusal(const Damage& d, const std::string& name) {
  // Adding 16 blanks and then cutting at 16 gives a label of exactly that width, whatever its
  // length.
  return std::string(d.before) + " ERROR " +
         (std::string(d.label) + std::string(16, ' ')).substr(0, 16) +
         "\n Currently reading : " + name;
}

TEST_F(Maps, ReadRefusalsSayWhatDninSays) {
  auto p = reducelib::write_map(sample(), {.directory = dir()});
  ASSERT_TRUE(p.ok());
  const auto good = lines_of(*p);
  // Stops here if the layout has changed, since the damages address lines by fixed index.
  ASSERT_EQ(good.size(), 26u);
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.what);
    // Each damage starts from a copy of the good lines, so damages do not add up from round to
    // round.
    auto l = good;
    d.edit(l);
    store(*p, l);
    auto r = reducelib::read_map(*p, {.cells = 5000});
    ASSERT_FALSE(r.ok());
    std::string label = d.label;
    EXPECT_EQ(r.error().step, label.substr(0, label.find_last_not_of(' ') + 1));
    EXPECT_EQ(r.error().lines, read_refusal(d, *p));
  }
  // A limit of 0 is a limit: no cells (dnin would take the file's count).
  store(*p, good);
  auto z = reducelib::read_map(*p, {.cells = 0});
  ASSERT_FALSE(z.ok());
  EXPECT_EQ(z.error().step, "Too much data");
  // The sample has 15 cells: a limit equal to the count is accepted, and one less is refused.
  EXPECT_TRUE(reducelib::read_map(*p, {.cells = 15}).ok());
  EXPECT_FALSE(reducelib::read_map(*p, {.cells = 14}).ok());
  // No such file exists, so run 42 and extension 17 in the message can only come from the file
  // name.
  auto r = reducelib::read_map(path("t000042.017"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().lines, " No data found for run     42 ext.   17");
  EXPECT_EQ(r.error().step, "");
}

TEST_F(Maps, MessagesEqualTheTerminalLinesOfDetmap) {
  auto old = fs::current_path();
  // detmap_ is given a run and an extension but no directory, so the file must lie in the current
  // one. Both readers then also show the same bare name in their messages.
  fs::current_path(dir_);
  auto p = reducelib::write_map(sample());
  ASSERT_TRUE(p.ok());
  const auto good = lines_of(*p);
  // The limits the damages go past: 512 extra lines, 128 parameters, 20 extra parameters and 5000
  // cells. The last must equal the cells option given to read_map, and the buffers below are sized
  // to match.
  maxarr_ = {512, 128, 20, 5000};
  std::vector<float> par(128), d(5000), e(5000);
  for (const Damage& dm : damages()) {
    SCOPED_TRACE(dm.what);
    auto l = good;
    dm.edit(l);
    store("t004321.007", l);
    // The unit is opened as a new file, so the one from the round before has to go first.
    unlink("unit6.txt");
    ASSERT_EQ(rl::unit::open(6, "unit6.txt", rl::unit::Open::New), 0);
    int32_t ierr = 0, run = 4321, ext = 7, isize[6] = {};
    char title[50];
    // The last three numbers are the hidden lengths of the character arguments, as Fortran expects
    // them: 1 for "R", 50 for the title, 4 for "TEST".
    detmap_(&ierr, "R", &run, &ext, isize, title, par.data(), d.data(), e.data(), "TEST", 1, 50, 4);
    rl::unit::close(6);
    EXPECT_EQ(ierr, -1);
    auto r = reducelib::read_map("t004321.007", {.cells = 5000});
    ASSERT_FALSE(r.ok());
    // The typed API leaves out the final line end that the terminal output has.
    EXPECT_EQ(r.error().lines + "\n", slurp("unit6.txt"));
  }
  fs::current_path(old);
}

TEST_F(Maps, ExtraCommandOnlyWhenAsked) {
  // The path of the written map is put after this command. The shell allows a redirection before
  // the arguments, so echo receives the path and writes it into ran.txt.
  setenv("SAS_EXTRA_T", ("echo >> " + path("ran.txt")).c_str(), 1);
  auto p = reducelib::write_map(sample(), {.directory = dir()});
  ASSERT_TRUE(p.ok());
  // The variable alone is not enough: without run_extra_command the write leaves the command
  // alone.
  EXPECT_FALSE(fs::exists(path("ran.txt")));
  p = reducelib::write_map(sample(), {.directory = dir(), .run_extra_command = true});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(slurp(path("ran.txt")), *p + "\n");
  unsetenv("SAS_EXTRA_T");
}

TEST_F(Maps, Names) {
  // The run is filled with zeros to six digits and the extension to three.
  EXPECT_EQ(reducelib::map_name(1234, 5), "t001234.005");
  EXPECT_EQ(reducelib::map_name(0, 999), "t000000.999");
  ASSERT_EQ(reducelib::map_names().size(), 40u);
  EXPECT_EQ(reducelib::map_names()[23], "counting time secs");
  EXPECT_EQ(reducelib::map_names()[39], "");
}

}  // namespace
