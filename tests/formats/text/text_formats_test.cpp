// canSAS XML, ORSO and plain columns in process: the way there and back for
// SANS and reflectometry curves, the import rules on small foreign files,
// the XML reader's refusal of entities, no overwriting, the recognisers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "curve/typed.h"
#include "formats/text.h"
#include "reducelib/formats.hpp"
#include "sample.h"

using namespace reducelib;

namespace {

// Gives the formats one signature each for writing and reading, so that a test can loop over them.
// The reader's second argument collects notes and may be null, as several tests pass it.
struct Fmt {
  // Becomes part of the file names, so it has to differ between the entries: the writers refuse a
  // path that is taken.
  const char* name;
  std::function<Result<void>(const Curve&, const std::string&)> write;
  std::function<Result<std::vector<Curve>>(const std::string&, std::vector<std::string>*)> read;
};

// Only formats that are both written and read here belong in this list, since the loops over it go
// there and back. PDH is tested through its reader alone, in ImportRules.
const std::vector<Fmt>& formats_list() {
  // Built on the first call and kept, so the returned reference stays valid for the whole run.
  static const std::vector<Fmt> f = {
      {"cansas", [](const Curve& c, const std::string& p) { return write_cansas(c, p); },
       [](const std::string& p, std::vector<std::string>* n) { return read_cansas(p, n); }},
      {"orso", [](const Curve& c, const std::string& p) { return write_orso(c, p); },
       [](const std::string& p, std::vector<std::string>* n) { return read_orso(p, n); }},
      {"columns", [](const Curve& c, const std::string& p) { return write_columns(c, p); },
       [](const std::string& p, std::vector<std::string>* n) { return read_columns(p, n); }},
  };
  return f;
}

// A directory of its own for each test, removed with all it holds when the object goes out of
// scope. Paths taken from it are of use only while the object lives.
class Scratch {
 public:
  Scratch() {
    // mkdtemp() writes the chosen name over the six X's, so this has to be an array that can be
    // changed, not a pointer to a literal.
    char t[] = "/tmp/tftest-XXXXXX";
    dir_ = mkdtemp(t);
  }
  ~Scratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // Only joins the names; nothing is created. The writers need such a free path, while put() is
  // for files that have to exist beforehand.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string put(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary and closes at the end of this statement, so a reader called next
    // sees all the bytes. Binary mode keeps CR line ends, byte order marks and NULs.
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

 private:
  std::string dir_;
};

// A file that cannot be opened gives an empty string, not an error. A comparison with known
// content therefore also fails when the file has gone.
std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Takes the curve written as a and the one read back as b. The extension is left out on purpose,
// since the importer chooses it. The texts and numbers are compared exactly, so a format that
// writes too few digits fails here.
void expect_same(const Curve& a, const Curve& b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(rl::files::title_text(a.title), b.title);  // without the blanks around it
  EXPECT_EQ(a.run, b.run);
  EXPECT_EQ(a.reflectometry, b.reflectometry);
  EXPECT_EQ(a.instrument, b.instrument);
  // Fatal, as the loop uses a's length to index b. It leaves only this function; the calling test
  // goes on.
  ASSERT_EQ(a.descriptors.size(), b.descriptors.size());
  for (size_t k = 0; k < a.descriptors.size(); ++k) {
    EXPECT_EQ(a.descriptors[k].name, b.descriptors[k].name) << k;
    // Plain equality instead of a tolerance: a 32-bit real written with nine significant digits
    // reads back as the same bits, so any difference is a real loss.
    EXPECT_EQ(a.descriptors[k].value, b.descriptors[k].value) << k;
  }
  EXPECT_EQ(a.history.program, b.history.program);
  EXPECT_EQ(a.history.date, b.history.date);
  EXPECT_EQ(a.history.mask, b.history.mask);
  EXPECT_EQ(a.extra_lines, b.extra_lines);
  EXPECT_EQ(a.extra_params, b.extra_params);
  EXPECT_EQ(a.q, b.q);
  EXPECT_EQ(a.i, b.i);
  EXPECT_EQ(a.di, b.di);
}

// ---- There and back ------------------------------------------------------

TEST(TextFormats, EveryFieldComesBackExactly) {
  // Each pass writes a file of a different name, such as cansas-refl or orso-sans, so none of the
  // six meets a path that already exists.
  Scratch s;
  for (const auto& f : formats_list())
    for (bool refl : {false, true}) {
      const Curve c = tftest::sample_curve(refl);
      const std::string p = s.path(std::string(f.name) + (refl ? "-refl" : "-sans"));
      auto w = f.write(c, p);
      ASSERT_TRUE(w.ok()) << w.error().message;
      std::vector<std::string> notes;
      auto r = f.read(p, &notes);
      ASSERT_TRUE(r.ok()) << r.error().message;
      ASSERT_EQ(r->size(), 1u);
      expect_same(c, r->front(), p);
      // Notes report what an import converted, dropped or left out. A file written here from a
      // suite curve must give none; the first one is printed if there is any.
      EXPECT_TRUE(notes.empty()) << notes.front();
    }
}

// Splits at LF only, so a CR would stay in its record and show up in the comparison. A last line
// without a line end counts as a record too.
std::vector<std::string> lines_of(const std::string& p) {
  std::vector<std::string> out;
  std::istringstream in(slurp(p));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A curve file -> format -> curve file: the same records, byte for byte,
// but the history record (written anew with its date).
TEST(TextFormats, CurveFileRecordsComeBackByteForByte) {
  Scratch s;
  ::mkdir(s.path("a").c_str(), 0777);
  for (const auto& f : formats_list())
    for (bool refl : {false, true}) {
      const std::string tag = std::string(f.name) + (refl ? "-refl" : "-sans");
      SCOPED_TRACE(tag);
      // write_curve() picks the file name itself and the two files must bear the same one, so the
      // second needs another directory.
      const std::string dir = s.path(tag);
      ::mkdir(dir.c_str(), 0777);
      WriteOptions first;
      first.directory = s.path("a");
      auto p1 = write_curve(tftest::sample_curve(refl), first);
      ASSERT_TRUE(p1.ok()) << p1.error().message;
      // Reads the curve back before exporting it, so that the export starts from what the curve
      // file holds and not from the sample in memory.
      auto c1 = read_curve(*p1);
      ASSERT_TRUE(c1.ok()) << c1.error().message;
      const std::string x = s.path(tag + ".export");
      ASSERT_TRUE(f.write(*c1, x).ok());
      auto back = f.read(x, nullptr);
      ASSERT_TRUE(back.ok()) << back.error().message;
      ASSERT_EQ(back->size(), 1u);
      // The extension is the importer's choice (sasconv --ext), not the file's.
      back->front().ext = c1->ext;
      WriteOptions second;
      second.directory = dir;
      auto p2 = write_curve(back->front(), second);
      ASSERT_TRUE(p2.ok()) << p2.error().message;
      // From the last slash on: the directories differ, the file names may not.
      EXPECT_EQ(p2->substr(p2->rfind('/')), p1->substr(p1->rfind('/')));
      const auto a = lines_of(*p1), b = lines_of(*p2);
      ASSERT_EQ(a.size(), b.size());
      // More records than the sample has points, so two empty or cut files cannot pass as equal.
      ASSERT_GT(a.size(), 40u);
      // Index 4 is record 5, the history, which carries the date of writing and so may differ
      // between the two files.
      for (size_t k = 0; k < a.size(); ++k)
        if (k != 4) EXPECT_EQ(a[k], b[k]) << "record " << k + 1;
      ::unlink(p1->c_str());
    }
}

TEST(TextFormats, ExtremeValuesAndAnEmptyCurve) {
  Scratch s;
  // Starts with all the fields set but no points, so the columns hold just the values pushed
  // below.
  Curve c = tftest::sample_curve(false, 0);
  // The ends of the 32-bit range, values below its normal range and values that need all nine
  // digits: 123456789.0f is stored as 123456792 and has to come back as that. Half of 1.4e-45, the
  // smallest value there is, rounds to 0, so one dI is 0.
  for (float v : {1.0e-38f, 3.4028235e38f, 1.17549435e-38f, 1.4e-45f, 0.1f, 1.0f / 3.0f, 123456789.0f})
    c.q.push_back(v), c.i.push_back(-v), c.di.push_back(v * 0.5f);
  // The suite's own files keep every point, at Q <= 0 too.
  for (float v : {-0.25f, 0.0f}) c.q.push_back(v), c.i.push_back(1.0f), c.di.push_back(0.1f);
  // The sample fills these two fields; emptied, they test that a missing block comes back as empty
  // and not as a blank line or a 0.
  c.extra_lines.clear();
  c.extra_params.clear();
  for (const auto& f : formats_list()) {
    const std::string p = s.path(std::string("extreme.") + f.name);
    ASSERT_TRUE(f.write(c, p).ok());
    auto r = f.read(p, nullptr);
    ASSERT_TRUE(r.ok()) << r.error().message;
    expect_same(c, r->front(), p);
    // A curve of no points comes back as one.
    Curve e = tftest::sample_curve(true, 0);
    // This one is a reflectometry curve that keeps its extra lines and parameters, so the fields
    // have to survive without any data rows beside them.
    const std::string pe = s.path(std::string("empty.") + f.name);
    ASSERT_TRUE(f.write(e, pe).ok());
    auto re = f.read(pe, nullptr);
    ASSERT_TRUE(re.ok()) << re.error().message;
    ASSERT_EQ(re->size(), 1u);
    expect_same(e, re->front(), pe);
  }
}

// Covers three refusals for each format: a path that is taken, a run outside the range and a
// directory that is missing.
TEST(TextFormats, WritersNeverOverwriteNorWriteWhatCannotComeBack) {
  Scratch s;
  const Curve c = tftest::sample_curve(false, 3);
  for (const auto& f : formats_list()) {
    // The content is the proof: the writer has to refuse before it opens the file for writing, or
    // the text would be cut to nothing.
    const std::string p = s.put(std::string("taken.") + f.name, "keep me\n");
    auto w = f.write(c, p);
    ASSERT_FALSE(w.ok());
    // The message has to name both the path and the reason, as it may be all that a user gets to
    // see.
    EXPECT_NE(w.error().message.find(p), std::string::npos) << w.error().message;
    EXPECT_NE(w.error().message.find("exists"), std::string::npos) << w.error().message;
    EXPECT_EQ(slurp(p), "keep me\n");
    // A curve without a run of its own (a foreign file's) is not written.
    Curve norun = c;
    norun.run = 0;
    auto w0 = f.write(norun, s.path(std::string("norun.") + f.name));
    ASSERT_FALSE(w0.ok());
    EXPECT_NE(w0.error().message.find("run 0 is not from 1 to 999999"), std::string::npos);
    // access() returns 0 for a file that exists, so any other value shows that the refused curve
    // left nothing behind, not even an empty file.
    EXPECT_NE(::access(s.path(std::string("norun.") + f.name).c_str(), F_OK), 0);
    // A directory that does not exist: refused, nothing made.
    auto w2 = f.write(c, s.path("no/such/dir.out"));
    EXPECT_FALSE(w2.ok());
  }
}

// Looks at the text itself, because a round trip through read_cansas() would not notice elements
// in the wrong order or places with the wrong unit.
TEST(TextFormats, CanSasWrittenInTheSchemaOrder) {
  Scratch s;
  const std::string p = s.path("order.xml");
  ASSERT_TRUE(write_cansas(tftest::sample_curve(false, 2), p).ok());
  const std::string x = slurp(p);
  EXPECT_NE(x.find("xmlns=\"urn:cansas1d:1.1\""), std::string::npos);
  EXPECT_NE(x.find("xsi:schemaLocation=\"urn:cansas1d:1.1 http://www.cansas.org/formats/1.1/cansas1d.xsd\""),
            std::string::npos);
  // Where the last tag was found. Each search starts there, so a tag that stands only before its
  // predecessor is not found and fails the test.
  size_t at = 0;
  for (const char* tag : {"<Title>", "<Run>", "<SASdata>", "<SASsample>", "<SASinstrument>",
                          "<SASsource>", "<SAScollimation>", "<SASdetector>", "<SASprocess>",
                          "<SASnote"}) {
    // The last tag is searched without its closing bracket, so it matches with attributes or
    // without.
    const size_t k = x.find(tag, at);
    ASSERT_NE(k, std::string::npos) << tag;
    at = k;
  }
  // Places with the standard's units: SDD 4.5 m, beam centre 64.5 cm = 645 mm,
  // wavelength spread 10 % of 6 A = 0.6 A.
  EXPECT_NE(x.find("<SDD unit=\"m\">4.5</SDD>"), std::string::npos);
  EXPECT_NE(x.find("<x unit=\"mm\">645</x>"), std::string::npos);
  // 0.600000024 is the 32-bit real nearest to 0.6, written with nine digits.
  EXPECT_NE(x.find("<wavelength_spread unit=\"A\">0.600000024</wavelength_spread>"),
            std::string::npos);
}

// ---- Import rules on foreign files ---------------------------------------

std::string xml_doc(const std::string& rows, const std::string& ns = "urn:cansas1d:1.1") {
  // One entry with what a foreign file brings: blanks around the title, an instrument name of more
  // than three letters, a distance in mm and a wavelength in nm. The rows go in unchanged, so a
  // case can plant any text in them. The truncated case keeps 120 characters of this, which end
  // inside the run number.
  return "<?xml version=\"1.0\"?>\n<SASroot version=\"1.1\" xmlns=\"" + ns +
         "\"><SASentry><Title> A foreign title </Title><Run>4321</Run><SASdata>" + rows +
         "</SASdata><SASinstrument><name>FOREIGN</name><SASdetector><name>d</name>"
         "<SDD unit=\"mm\">2500</SDD></SASdetector><SASsource><wavelength unit=\"nm\">0.6"
         "</wavelength></SASsource></SASinstrument></SASentry></SASroot>\n";
}
std::string row(const std::string& q, const std::string& i, const std::string& d,
                const std::string& qu = "1/A", const std::string& iu = "1/cm") {
  // The values are texts and not numbers, so that "five", "NaN" or "2e999" reach the reader just
  // as written.
  std::string r = "<Idata><Q unit=\"" + qu + "\">" + q + "</Q><I unit=\"" + iu + "\">" + i + "</I>";
  if (!d.empty()) r += "<Idev unit=\"" + iu + "\">" + d + "</Idev>";
  return r + "</Idata>";
}
std::string orso_doc(const std::string& qunit, const std::string& rows, bool error_column = true) {
  std::string h =
      "# # ORSO reflectivity data file | 1.0 standard | YAML encoding | https://www.reflectometry.org/\n"
      "# data_source:\n#   experiment:\n#     title: Foreign film\n#     instrument: REFLEX\n"
      "#   measurement:\n#     instrument_settings:\n#       wavelength: {magnitude: 0.5, unit: nm}\n"
      "# columns:\n# - {name: Qz, unit: " + qunit + "}\n# - {name: R}\n";
  if (error_column) h += "# - {error_of: R, error_type: uncertainty}\n";
  // This line names sR even when the error column is left out; the rows then have two numbers and
  // dI is expected as 0.
  return h + "# # Qz R sR\n" + rows;
}

// One foreign file and what has to become of it: either the points or a refusal.
struct ImportCase {
  const char* what;
  const char* format;  // cansas, orso, pdh, columns
  std::string bytes;
  // The points are in suite units after conversion and without the dropped ones. When q is empty,
  // i and di are not looked at.
  std::vector<float> q, i, di;  // expected points (empty q: refused)
  // Each text has to occur, in any order. An empty list asks for nothing, so it does not prove
  // that there were no notes.
  std::vector<std::string> words;  // in the message or in the notes
};

TEST(TextFormats, ImportRules) {
  // Units are converted before the range is checked: 1e9 in 1/m is 0.1 in 1/A, and 1e30 gives
  // 1e20, which fits, so the refusal names row 2, where 1e60 gives 1e50, above the 3.4e38 of a
  // 32-bit real. A PDH file without an XML part counts as 1/nm, so its -0.2 is reported as -0.02.
  const std::vector<ImportCase> cases = {
      {"xml 1/nm converted, title stripped", "cansas",
       xml_doc(row("0.1", "5", "0.5", "1/nm") + row("0.2", "4", "0.4", "1/nm")), {0.01f, 0.02f},
       {5, 4}, {0.5f, 0.4f}, {}},
      {"xml 1/m converted, I in 1/m", "cansas",
       xml_doc(row("1e9", "500", "50", "1/m", "1/m")), {0.1f}, {5}, {0.5f}, {}},
      {"xml unknown Q unit refused", "cansas", xml_doc(row("0.1", "5", "0.5", "1/furlong")), {}, {}, {},
       {"1/furlong", "Idata 1"}},
      {"xml an I unit that cannot be converted: kept, named", "cansas",
       xml_doc(row("0.1", "5", "0.5", "1/A", "barn")), {0.1f}, {5}, {0.5f}, {"I in \"barn\", kept as it is"}},
      {"xml missing Idev", "cansas", xml_doc(row("0.1", "5", "") + row("0.2", "4", "")), {0.1f, 0.2f},
       {5, 4}, {0, 0}, {"no dI: written as 0"}},
      {"xml non-finite dropped", "cansas",
       xml_doc(row("0.1", "NaN", "1") + row("0.2", "4", "0.4") + row("inf", "1", "1")), {0.2f}, {4},
       {0.4f}, {"2 point(s)", "not a finite number"}},
      {"xml negative Q", "cansas", xml_doc(row("0.1", "5", "0.5") + row("-0.2", "4", "0.4")), {}, {}, {},
       {"SASentry 1, Idata 2: Q is negative (-0.2)"}},
      {"xml Q = 0 dropped", "cansas", xml_doc(row("0", "5", "0.5") + row("0.2", "4", "0.4")), {0.2f}, {4},
       {0.4f}, {"1 point(s) at Q = 0 dropped"}},
      {"xml I of 1e300", "cansas", xml_doc(row("0.1", "1e300", "0.5")), {}, {}, {},
       {"SASentry 1, Idata 1: I 1e+300 overflows a 32-bit real"}},
      {"xml a value beyond a double", "cansas", xml_doc(row("0.1", "1", "2e999")), {}, {}, {},
       {"SASentry 1, Idata 1: Idev 2e999 overflows"}},
      {"xml Q beyond a 32-bit real after its unit", "cansas", xml_doc(row("1e30", "1", "1", "1/m") + row("1e60", "1", "1", "1/m")),
       {}, {}, {}, {"Idata 2: Q 1e+50 overflows"}},
      {"xml byte-order mark", "cansas", "\xEF\xBB\xBF" + xml_doc(row("0.1", "5", "0.5")), {0.1f}, {5}, {0.5f}, {}},
      {"xml 1.0 namespace", "cansas", xml_doc(row("0.1", "5", "0.5"), "cansas1d/1.0"), {0.1f}, {5},
       {0.5f}, {}},
      {"xml a bad number", "cansas", xml_doc(row("0.1", "five", "0.5")), {}, {}, {}, {"five", "not a number"}},
      {"xml truncated", "cansas", xml_doc(row("0.1", "5", "0.5")).substr(0, 120), {}, {}, {},
       {"not a well-formed XML document"}},
      {"xml not canSAS", "cansas", "<?xml version=\"1.0\"?><html/>", {}, {}, {}, {"not SASroot"}},
      {"orso 1/nm converted", "orso", orso_doc("1/nm", "0.1 0.5 0.05\n0.2 0.25 0.025\n"), {0.01f, 0.02f},
       {0.5f, 0.25f}, {0.05f, 0.025f}, {}},
      {"orso unknown unit", "orso", orso_doc("1/parsec", "0.1 0.5 0.05\n"), {}, {}, {}, {"1/parsec"}},
      {"orso no error column", "orso", orso_doc("1/angstrom", "0.1 0.5\n0.2 0.25\n", false),
       {0.1f, 0.2f}, {0.5f, 0.25f}, {0, 0}, {"no dI"}},
      {"orso non-finite", "orso", orso_doc("1/angstrom", "0.1 nan 0.05\n0.2 0.25 0.025\n"), {0.2f},
       {0.25f}, {0.025f}, {"1 point(s)"}},
      {"orso bad line", "orso", orso_doc("1/angstrom", "0.1 0.5 0.05\n0.2 x 0.025\n"), {}, {}, {},
       {"line 15", "\"x\""}},
      {"orso negative Q", "orso", orso_doc("1/angstrom", "0.1 0.5 0.05\n-0.2 0.25 0.025\n"), {}, {}, {},
       {"line 15: Q is negative (-0.2)"}},
      {"orso Q = 0 dropped", "orso", orso_doc("1/angstrom", "0 0.5 0.05\n0.2 0.25 0.025\n"), {0.2f}, {0.25f},
       {0.025f}, {"1 point(s) at Q = 0 dropped"}},
      {"orso R of 1e300", "orso", orso_doc("1/angstrom", "0.1 1e300 0.05\n"), {}, {}, {},
       {"line 14: I 1e+300 overflows a 32-bit real"}},
      {"orso a value beyond a double", "orso", orso_doc("1/angstrom", "0.1 0.5 1e400\n"), {}, {}, {},
       {"line 14: column 3 1e400 overflows"}},
      {"orso byte-order mark", "orso", "\xEF\xBB\xBF" + orso_doc("1/angstrom", "0.1 0.5 0.05\n"), {0.1f}, {0.5f},
       {0.05f}, {}},
      {"pdh negative Q", "pdh", "t\nk\n2 0 0 0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0.1 1 0.1\n-0.2 1 0.1\n", {}, {}, {},
       {"line 7: Q is negative (-0.02)"}},
      {"pdh a value beyond a double", "pdh", "t\nk\n2 0 0 0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0.1 1e999 0.1\n0.2 1 0.1\n",
       {}, {}, {}, {"line 6: a value 1e999 overflows a 32-bit real"}},
      {"orso bad yaml", "orso",
       "# # ORSO reflectivity data file | 1.0 standard\n# columns: [\n# # Qz R\n0.1 1\n", {}, {}, {},
       {"header"}},
      {"columns header of numbers, CR line ends", "columns",
       " INST 28-AUG-2019\r  5    0    0    0    1  5    0\r 3 (F12.5,2E16.6)\r"
       "0.1 5 0.5\r0.2 4 0.4\r0.3 3 0.3\r0.4 2 0.2\r0.5 1 0.1\r",
       {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {5, 4, 3, 2, 1}, {0.5f, 0.4f, 0.3f, 0.2f, 0.1f}, {}},
      {"columns two columns, a point at Q = 0", "columns", "<X> <Y>\n0 -1.#IND\n0 7\n0.1 5\n0.2 4\n",
       {0.1f, 0.2f}, {5, 4}, {0, 0}, {"no dI", "Q = 0 dropped"}},
      {"columns commas and a footer", "columns", "q,i,di\n0.1,5,0.5\n0.2,4,0.4\nend of data\n# done\n\n",
       {0.1f, 0.2f}, {5, 4}, {0.5f, 0.4f}, {}},
      {"columns non-finite", "columns", "0.1 5 0.5\n0.2 inf 0.4\n0.3 3 nan\n0.35 -1.#IND 1\n0.4 2 0.2\n",
       {0.1f, 0.4f}, {5, 2}, {0.5f, 0.2f}, {"3 point(s)", "not a finite number"}},
      {"columns byte-order mark: the first point kept", "columns", "\xEF\xBB\xBF" "0.1 5 0.5\n0.2 4 0.4\n",
       {0.1f, 0.2f}, {5, 4}, {0.5f, 0.4f}, {}},
      {"columns text among five rows and more", "columns", "0.1 1 1\n0.2 1 1\n0.3 1 1\n0.4 1 1\n0.5 1 1\noops\n0.6 1 1\n",
       {}, {}, {}, {"line 6: \"oops\" stands inside the data", "line 7"}},
      {"columns text after two rows", "columns", "0.1 1 1\n0.2 1 1\noops\n0.3 1 1\n0.4 1 1\n0.5 1 1\n0.6 1 1\n0.7 1 1\n",
       {}, {}, {}, {"line 3: \"oops\" stands inside the data"}},
      {"columns a comment among the rows", "columns", "0.1 1 1\n0.2 1 1\n# second block\n0.3 1 1\n",
       {}, {}, {}, {"line 3", "inside the data"}},
      {"columns a row after the footer", "columns", "0.1,5,0.5\n0.2,4,0.4\nend of data\n0.3,1,1,1,1\n",
       {}, {}, {}, {"line 3: \"end of data\"", "line 4"}},
      {"columns a ragged row", "columns", "0.1 1 1\n0.2 1 1\n0.3 1\n0.4 1 1\n", {}, {}, {},
       {"line 3: 2 number(s)", "3 columns"}},
      {"columns a ragged last row", "columns", "0.1 1 1\n0.2 1 1\n0.3 1 1\n0.4 1 1\n0.5 1 1\n0.6 1\n", {}, {}, {},
       {"line 6: 2 number(s)"}},
      {"columns a damaged row", "columns", "0.1 1 1\n0.2 x 1\n0.3 1 1\n", {}, {}, {},
       {"line 2: I \"x\" is not a number"}},
      {"columns a value beyond a double", "columns", "0.1 1 1\n0.2 1 1\n0.3 1e999 1\n0.4 1 1\n0.5 1 1\n0.6 1 1\n",
       {}, {}, {}, {"line 3: I 1e999 overflows a 32-bit real"}},
      {"columns a value beyond a 32-bit real", "columns", "0.1 1 1\n0.2 1 1e39\n", {}, {}, {},
       {"line 2: dI 1e+39 overflows a 32-bit real"}},
      {"columns I of 1e300", "columns", "0.1 1e300 1\n", {}, {}, {}, {"line 1: I 1e+300 overflows"}},
      {"columns a value below a double reads as 0", "columns", "1e-999 1 1\n0.2 1e-999 1\n", {0.2f}, {0},
       {1}, {"1 point(s) at Q = 0 dropped"}},
      {"columns a lone header row of as many numbers", "columns",
       "sample 7\n0 0 0\n(3E12.4)\n0.1 1 1\n0.2 1 1\n0.3 1 1\n0.4 1 1\n0.5 1 1\n", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
       {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {"line 2, a row of numbers before the data (line 4 on), is taken as a header line"}},
      {"columns four columns: dQ not kept", "columns", "0.1 5 0.5 0.01\n0.2 4 0.4 0.01\n", {0.1f, 0.2f},
       {5, 4}, {0.5f, 0.4f}, {"1 column(s) after dI not kept"}},
      {"columns negative Q", "columns", "Q I dI\n-1 2 3\n1 2 3\n", {}, {}, {}, {"line 2: Q is negative (-1)"}},
      {"columns wide table", "columns", "1 2 3 4 5 6 7 8\n1 2 3 4 5 6 7 8\n", {}, {}, {}, {"8 columns"}},
      {"columns no numbers", "columns", "just words\nand more\n", {}, {}, {}, {"no lines of numbers"}},
  };
  Scratch s;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A number for each case gives each its own path, so a message cannot match by naming the file
    // of an earlier case.
    const std::string p = s.put("case" + std::to_string(++n), c.bytes);
    std::vector<std::string> notes;
    const std::string format = c.format;
    // A format name other than the first three ends at read_columns(), so a misspelt one is read
    // as columns.
    Result<std::vector<Curve>> r = format == "cansas" ? read_cansas(p, &notes)
                                   : format == "orso" ? read_orso(p, &notes)
                                   : format == "pdh"  ? read_pdh(p, &notes)
                                                      : read_columns(p, &notes);
    // The text searched at the end: all the notes of a file that was read, or the error of one
    // that was refused. Notes of a refused file are not looked at.
    std::string said;
    for (const auto& x : notes) said += x + "\n";
    if (c.q.empty()) {
      ASSERT_FALSE(r.ok());
      said = r.error().message;
      EXPECT_EQ(said.rfind(p + ": ", 0), 0u) << said;  // every error names the file
      // The path is also a field of the error by itself, apart from the message.
      EXPECT_EQ(r.error().path, p);
    } else {
      ASSERT_TRUE(r.ok()) << r.error().message;
      ASSERT_EQ(r->size(), 1u);
      // Exact equality: 0.1 in 1/nm has to give the very value of 0.01f, so the conversion may not
      // add a rounding of its own.
      EXPECT_EQ(r->front().q, c.q);
      EXPECT_EQ(r->front().i, c.i);
      EXPECT_EQ(r->front().di, c.di);
      // Every note has to name its file as well, so that notes from several imports can be told
      // apart.
      for (const auto& x : notes) EXPECT_NE(x.find(p), std::string::npos) << x;
    }
    for (const auto& w : c.words) EXPECT_NE(said.find(w), std::string::npos) << w << " in: " << said;
  }
}

// Checks the fields beside the data, which ImportRules does not look at, on the document that
// xml_doc() builds.
TEST(TextFormats, ForeignCanSasMetadata) {
  Scratch s;
  const std::string p = s.put("meta.xml", xml_doc(row("0.1", "5", "0.5")));
  auto r = read_cansas(p, nullptr);
  ASSERT_TRUE(r.ok()) << r.error().message;
  const Curve& c = r->front();
  EXPECT_EQ(c.title, "A foreign title");
  EXPECT_EQ(c.run, 4321);
  // The file says FOREIGN; an instrument name is cut to its first three letters.
  EXPECT_EQ(c.instrument, "FOR");
  ASSERT_EQ(c.descriptors.size(), 32u);
  // Foreign files get the names of the suite's own 32 entries, so later code finds a value at the
  // same index whatever the source.
  EXPECT_EQ(c.descriptors[4].name, sans_names()[4]);
  EXPECT_FLOAT_EQ(c.descriptors[4].value, 2.5f);  // 2500 mm
  EXPECT_FLOAT_EQ(c.descriptors[5].value, 6.0f);  // 0.6 nm
  // An entry for which the file has no value is 0.
  EXPECT_EQ(c.descriptors[0].value, 0.0f);
}

// Each data set becomes a curve, in the order of the file: two in the first entry and one in the
// second make three.
TEST(TextFormats, SeveralEntriesAndDataSets) {
  Scratch s;
  const std::string x =
      "<SASroot xmlns=\"urn:cansas1d:1.1\"><SASentry><Title>a</Title><Run>1</Run>"
      "<SASdata>" + row("0.1", "1", "0.1") + "</SASdata><SASdata>" + row("0.2", "2", "0.2") +
      "</SASdata></SASentry><SASentry><Title>b</Title><Run>run two</Run><SASdata>" +
      row("0.3", "3", "0.3") + "</SASdata></SASentry></SASroot>";
  auto r = read_cansas(s.put("three.xml", x), nullptr);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0].q, std::vector<float>{0.1f});
  EXPECT_EQ((*r)[1].q, std::vector<float>{0.2f});
  EXPECT_EQ((*r)[2].title, "b");
  // A run that is text does not refuse the file. It becomes 0, and the writers above do not accept
  // a curve with that run until it is given one.
  EXPECT_EQ((*r)[2].run, 0);  // not a run number

  // The second data set brings only its own number and column line, so its title has to be carried
  // over from the header at the top.
  const std::string o = orso_doc("1/angstrom", "0.1 1 0.1\n0.2 2 0.2\n") +
                        "# data_set: 2\n# # Qz R sR\n0.3 3 0.3\n";
  auto ro = read_orso(s.put("two.ort", o), nullptr);
  ASSERT_TRUE(ro.ok()) << ro.error().message;
  ASSERT_EQ(ro->size(), 2u);
  EXPECT_EQ((*ro)[1].q, std::vector<float>{0.3f});
  EXPECT_EQ((*ro)[1].title, "Foreign film");  // from the first header
  EXPECT_FLOAT_EQ((*ro)[0].descriptors[5].value, 5.0f);  // 0.5 nm
}

// ---- Entities: never expanded, never loaded -------------------------------

TEST(TextFormats, XmlEntitiesRefused) {
  Scratch s;
  // The text in this file must not turn up in an error message. It is in capitals while the file
  // name is not, so a message that quotes the path does not set off the check.
  const std::string secret = s.put("secret.txt", "SECRET-CONTENT");
  // Declares the entity that the last case uses. A reader that loaded this file would know the
  // word and accept the document.
  s.put("outside.dtd", "<!ENTITY leak SYSTEM \"file://" + secret + "\">\n<!ENTITY word \"WORD\">\n");
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE SASroot [\n<!ENTITY lol \"lol\">\n";
  // Each level repeats the one below ten times: lol1 holds 10 copies of "lol" and lol9 a thousand
  // million, about 3 GB of text from a few lines. The reader has to stop at the declaration.
  for (int k = 1; k <= 9; ++k) {
    laughs += "<!ENTITY lol" + std::to_string(k) + " \"";
    // The first level refers to lol, without a number; level k refers to level k - 1.
    for (int j = 0; j < 10; ++j) laughs += "&lol" + (k > 1 ? std::to_string(k - 1) : std::string()) + ";";
    laughs += "\">\n";
  }
  // The &T; in the title is a mark for the cases: left as it is, or replaced by the entity that a
  // case declares.
  const std::string body = "<SASroot><SASentry><Title>&T;</Title><SASdata>" + row("0.1", "1", "0.1") +
                           "</SASdata></SASentry></SASroot>\n";
  std::string laughs_doc = laughs + "]>\n" + body;
  std::string word_body = body;
  word_body.replace(word_body.find("&T;"), 3, "&word;");
  // Ends because the new text does not contain the mark again.
  for (size_t k; (k = laughs_doc.find("&T;")) != std::string::npos;) laughs_doc.replace(k, 3, "&lol9;");
  // The first three are refused for what they declare. The last declares nothing itself, so its
  // message has to name the entity that stays unknown.
  struct Case { const char* what; std::string doc; const char* word; };
  const std::vector<Case> cases = {
      {"billion laughs", laughs_doc, "declares entities"},
      {"external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE SASroot [<!ENTITY T SYSTEM \"file://" +
                              secret + "\">]>\n" + body, "declares entities"},
      {"parameter entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE SASroot [<!ENTITY % p SYSTEM \"file://" +
                               s.path("outside.dtd") + "\"> %p;]>\n" + body, "declares entities"},
      {"external DTD", "<?xml version=\"1.0\"?>\n<!DOCTYPE SASroot SYSTEM \"file://" +
                           s.path("outside.dtd") + "\">\n" + word_body, "&word;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = s.put("entity.xml", c.doc);
    auto r = read_cansas(p, nullptr);
    ASSERT_FALSE(r.ok());
    // The message begins with the path, as for any other refused file.
    EXPECT_EQ(r.error().message.rfind(p + ": ", 0), 0u) << r.error().message;
    EXPECT_NE(r.error().message.find(c.word), std::string::npos) << r.error().message;
    EXPECT_EQ(r.error().message.find("SECRET"), std::string::npos);
    ::unlink(p.c_str());
  }
}

// A pipe, a directory: refused at once, never waited on (the alarm ends a
// reader that would wait for a writer).
TEST(TextFormats, OnlyRegularFilesAreRead) {
  Scratch s;
  // A named pipe without a writer blocks whoever opens it for reading in the usual way, so the
  // reader has to look at the kind of file first.
  ASSERT_EQ(::mkfifo(s.path("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(s.path("dir").c_str(), 0700), 0);
  ::alarm(20);
  for (const auto& f : formats_list())
    for (auto [name, what] : {std::pair{"pipe", "is a named pipe (FIFO)"}, std::pair{"dir", "is a directory"}}) {
      auto r = f.read(s.path(name), nullptr);
      ASSERT_FALSE(r.ok()) << f.name << " " << name;
      // The same words for each format, compared whole, so the three readers have to make this
      // check in the same manner.
      EXPECT_EQ(r.error().message, s.path(name) + ": " + what + ", not a file; refused") << f.name;
    }
  ::alarm(0);
}

// ---- canSAS XML: the parse keeps only what the reader reads ---------------

TEST(TextFormats, XmlPartsNeverReadAreNotKept) {
  using reducelib::formats::kMostXmlNodes;
  // The limit on nodes has to count only what the reader keeps. The documents below are built from
  // the constant itself, so they follow when it changes.
  Scratch s;
  const std::string rows = row("0.1", "1", "0.1") + row("0.2", "2", "0.2");
  std::string many_skipped, many_kept;
  // As many elements as the limit, each with an attribute and a text besides, so keeping them
  // would go over it.
  for (size_t k = 0; k < kMostXmlNodes; ++k) many_skipped += "<x a=\"1\">2</x>";
  // Each term brings an element, two attributes and a text, four in all. A quarter as many
  // therefore reaches the limit, and the elements around them take it beyond.
  for (size_t k = 0; k < kMostXmlNodes / 4; ++k) many_kept += "<term name=\"n\" unit=\"u\">1</term>";
  // A null refusal means that the document has to be read.
  struct Case { const char* what; std::string doc; const char* refusal; };
  const std::vector<Case> cases = {
      {"a SASnote of more nodes than the tree may hold", "<SASroot><SASentry><SASdata>" + rows +
           "</SASdata><SASnote>" + many_skipped + "</SASnote></SASentry></SASroot>", nullptr},
      {"unknown elements of as many nodes, and comments", "<SASroot><!-- c --><other>" + many_skipped +
           "</other><SASentry><SASdata><junk>" + many_skipped + "</junk>" + rows + "</SASdata></SASentry></SASroot>",
       nullptr},
      {"a SASprocess of too many terms", "<SASroot><SASentry><SASdata>" + rows + "</SASdata><SASprocess>" +
           many_kept + "</SASprocess></SASentry></SASroot>", "XML nodes outside the Idata rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = s.put("parts.xml", c.doc);
    auto r = read_cansas(p, nullptr);
    if (c.refusal) {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().message.find(c.refusal), std::string::npos) << r.error().message;
      EXPECT_EQ(r.error().message.rfind(p + ": ", 0), 0u) << r.error().message;
    } else {
      ASSERT_TRUE(r.ok()) << r.error().message;
      ASSERT_EQ(r->size(), 1u);
      // The two rows have to come through whole although skipped elements stand around them and,
      // in one case, inside the same SASdata.
      EXPECT_EQ(r->front().q, (std::vector<float>{0.1f, 0.2f}));
      EXPECT_EQ(r->front().i, (std::vector<float>{1, 2}));
    }
    ::unlink(p.c_str());
  }
}

// ---- Recognisers -----------------------------------------------------------

TEST(TextFormats, Recognisers) {
  using namespace reducelib::formats;
  // The flags tell what each recogniser has to say of the same first bytes. At most one is true in
  // a row, so a head that two formats claim fails.
  struct Case { std::string head; bool cansas, orso, columns; };
  // Comments, processing instructions, a byte order mark or a namespace prefix may stand before
  // the root's name. For columns, one number to a line is too few, and a NUL byte rules the text
  // out; that head is given its length of 9, or it would end at the NUL.
  const std::vector<Case> cases = {
      {"<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"x\"?>\n<!-- c -->\n<SASroot version=\"1.1\">", true, false, false},
      {"\xEF\xBB\xBF<cs:SASroot xmlns:cs=\"urn:cansas1d:1.0\">", true, false, false},
      {"<?xml version=\"1.0\"?><html>", false, false, false},
      {"# # ORSO reflectivity data file | 1.0 standard | YAML encoding\n# data_source:\n", false, true, false},
      {"# header\n0.1 2 0.3\n0.2 1 0.1\n", false, false, true},
      {"just text\nno numbers here\n", false, false, false},
      {std::string("0.1 2\0 3\n", 9), false, false, false},
      {"0.1\n0.2\n", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_cansas(c.head), c.cansas) << c.head;
    EXPECT_EQ(is_orso(c.head), c.orso) << c.head;
    EXPECT_EQ(is_columns(c.head), c.columns) << c.head;
  }
}

}  // namespace
