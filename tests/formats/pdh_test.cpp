// PDH import in process: a small file with every part, and one fault or
// variant planted in it per case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "formats/text.h"
#include "reducelib/formats.hpp"

using namespace reducelib;

namespace {

const std::string kHeader =
    "Reline 120 30C\n"
    "SAXS BOX      \n"
    "         3         0         0         0         0         0         0         0 \n"
    "  0.000000E+00   2.612000E+02   0.000000E+00   1.000000E+00   1.542000E-01 \n"
    "  3.000000E+01   5.639055E+00   0.000000E+00   0.000000E+00   0.000000E+00 \n";
// Q is in 1/nm here, so 0.1 has to come back as 0.01 1/A. The points differ in every column, so a
// dropped first point shows at once: the curve then begins with 0.02, 4, 0.2.
const std::string kPoints =
    "  1.000000E-01   5.000000E+00   1.000000E-01 \n"
    "  2.000000E-01   4.000000E+00   2.000000E-01 \n"
    "  3.000000E-01   3.000000E+00   3.000000E-01 \n";
const std::string kFooter =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<fileinfo version=\"3.50\">\n"
    "  <column key=\"X\">\n"
    "    <value key=\"unit\">n_m^-1</value>\n"
    "    <value key=\"quantity\">SCATTERING_VECTOR</value>\n"
    "  </column>\n"
    "  <column key=\"Y\">\n"
    "    <value key=\"unit\">u_m^-2</value>\n"
    "    <value key=\"quantity\">COUNTS_PER_AREA</value>\n"
    "  </column>\n"
    "  <!-- a comment -->\n"
    "  <parameter key=\"SampleDetector\" type=\"rc\" index=\"1\">\n"
    "    <value key=\"value\">261.2</value>\n"
    "    <value key=\"unit\">m_m</value>\n"
    "  </parameter>\n"
    "  <parameter key=\"Wavelength\"><value key=\"value\">0.1542</value><value key=\"unit\">n_m</value></parameter>\n"
    "  <parameter key=\"Temperature\"><value key=\"value\">30</value><value key=\"unit\">degC</value></parameter>\n"
    "  <parameter key=\"Concentration\"><value key=\"value\">0</value><value key=\"unit\">g*l^-1</value></parameter>\n"
    "  <parameter key=\"CounterSlitLength\"><value key=\"value\">5.6</value><value key=\"unit\">n_m^-1</value></parameter>\n"
    "</fileinfo>";
// Has to stay below its three parts: strings at namespace scope in one source file are built in
// the order they are written, and this one copies the others.
const std::string kGood = kHeader + kPoints + kFooter;

// Takes the text by value, so kGood itself is never changed, and replaces the first match only.
// Where a short text could also match elsewhere, the cases search for a longer one: the Q unit is
// sought together with the quantity line below it, which ties the change to column X.
std::string with(std::string s, const std::string& from, const std::string& to) {
  const size_t k = s.find(from);
  // EXPECT, since ASSERT leaves with a bare return and this function returns a string. A text that
  // is not found fails the test but lets it go on, and the check below keeps replace() from
  // throwing on npos.
  EXPECT_NE(k, std::string::npos) << from;
  if (k != std::string::npos) s.replace(k, from.size(), to);
  return s;
}

// Expects lines that end in LF alone, as kGood has them; a CR already there would stand twice.
std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A second call with the same name replaces the first file, so the cases of a loop can share one
// name as long as each is read before the next is written.
std::string write(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "pdh_" + name;
  // The unnamed stream is closed at the end of this statement, so the bytes are written out before
  // a reader opens the path. Binary mode keeps CR LF and NUL bytes as given.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The words have to stand together inside a single note. They are searched for, not compared
// whole, because a note begins with the path of its file.
bool has_note(const std::vector<std::string>& notes, const std::string& words) {
  for (const auto& n : notes)
    if (n.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace

// Every case has to be read without an error, even where a value is lost: the loss then shows as a
// 0 descriptor, a missing point or a note.
TEST(Pdh, ReadsAsTheFileStates) {
  struct Case {
    const char* what;
    std::string bytes;
    float q0, i0, di0;      // the first point
    size_t points;
    // In m, A and K: 261.2 mm gives 0.2612, 0.1542 nm gives 1.542 and 30 degC gives 303.15. 0
    // stands for a value that the file lacks or that was not kept.
    float sdd, wavelength, kelvin;  // descriptors 5, 6, 21
    // An empty text skips the check; it does not ask for an absence of notes.
    const char* note;       // words of a note, or ""
    // Rows that stop before this member get the default, so only a changed unit or a file without
    // an XML part has to state it.
    const char* unit_line = "I unit: u_m^-2";  // the extra line of the intensity unit, or ""
  } cases[] = {
      {"the file as written", kGood, 0.01f, 5.0f, 0.1f, 3, 0.2612f, 1.542f, 303.15f,
       "I in \"u_m^-2\" (COUNTS_PER_AREA): the values kept as they are"},
      {"CR LF line ends", crlf(kGood), 0.01f, 5.0f, 0.1f, 3, 0.2612f, 1.542f, 303.15f,
       "header values without a place in a suite curve, not kept: CounterSlitLength"},
      {"Q in 1/A", with(kGood, "n_m^-1</value>\n    <value key=\"quantity\">SCA", "1/A</value>\n    <value key=\"quantity\">SCA"),
       0.1f, 5.0f, 0.1f, 3, 0.2612f, 1.542f, 303.15f, ""},
      {"Q unit by a character reference", with(kGood, "n_m^-1</value>\n    <value key=\"quantity\">SCA", "&#49;/A</value>\n    <value key=\"quantity\">SCA"),
       0.1f, 5.0f, 0.1f, 3, 0.2612f, 1.542f, 303.15f, ""},
      {"a unit written over two lines", with(kGood, "u_m^-2", "u_m^-2\n   per pixel"), 0.01f, 5.0f, 0.1f, 3,
       0.2612f, 1.542f, 303.15f, "I in \"u_m^-2    per pixel\"", "I unit: u_m^-2    per pixel"},
      {"I in 1/m: converted to 1/cm", with(kGood, "u_m^-2", "1/m"), 0.01f, 0.05f, 0.001f, 3, 0.2612f,
       1.542f, 303.15f, "", "I unit: 1/cm"},
      {"no XML part: Q in 1/nm, said so", kHeader + kPoints, 0.01f, 5.0f, 0.1f, 3, 0.0f, 0.0f, 0.0f,
       "no XML part: Q taken as 1/nm, the unit of PDH files", ""},
      {"no XML part: the header's numbers not kept", kHeader + kPoints, 0.01f, 5.0f, 0.1f, 3, 0.0f,
       0.0f, 0.0f, "the header's numbers state no units: not kept", ""},
      {"temperature in K", with(kGood, "degC", "K"), 0.01f, 5.0f, 0.1f, 3, 0.2612f, 1.542f, 30.0f, ""},
      {"temperature in an unknown unit: not kept", with(kGood, "degC", "degX"), 0.01f, 5.0f, 0.1f, 3,
       0.2612f, 1.542f, 0.0f, "Temperature not kept: unknown temperature unit \"degX\""},
      {"distance not a number: not kept", with(kGood, "261.2", "abc"), 0.01f, 5.0f, 0.1f, 3, 0.0f,
       1.542f, 303.15f, "SampleDetector \"abc\" is not a number: not kept"},
      {"two columns: no dI", with(with(with(kGood, "5.000000E+00   1.000000E-01", "5.000000E+00"),
                                       "4.000000E+00   2.000000E-01", "4.000000E+00"),
                                  "3.000000E+00   3.000000E-01", "3.000000E+00"),
       0.01f, 5.0f, 0.0f, 3, 0.2612f, 1.542f, 303.15f, "the file has no dI: written as 0"},
      {"a point with NaN: dropped", with(kGood, "5.000000E+00   1.000000E-01", "nan   1.000000E-01"),
       0.02f, 4.0f, 0.2f, 2, 0.2612f, 1.542f, 303.15f, "1 point(s) with a value that is not a finite number dropped"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notes;
    auto r = read_pdh(write("good", c.bytes), &notes);
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().message;
    ASSERT_EQ(r->size(), 1u) << c.what;
    const Curve& k = r->front();
    // Fatal, because the first element of each column is read next.
    ASSERT_EQ(k.q.size(), c.points) << c.what;
    EXPECT_FLOAT_EQ(k.q[0], c.q0) << c.what;
    EXPECT_FLOAT_EQ(k.i[0], c.i0) << c.what;
    EXPECT_FLOAT_EQ(k.di[0], c.di0) << c.what;
    // Entry n of the suite's list is at index n - 1, so entries 5, 6 and 21 are read at 4, 5 and
    // 20.
    ASSERT_EQ(k.descriptors.size(), 32u) << c.what;
    EXPECT_EQ(k.descriptors[4].name, "SD m Sample-detector distance");
    EXPECT_FLOAT_EQ(k.descriptors[4].value, c.sdd) << c.what;
    EXPECT_FLOAT_EQ(k.descriptors[5].value, c.wavelength) << c.what;
    EXPECT_FLOAT_EQ(k.descriptors[20].value, c.kelvin) << c.what;
    EXPECT_EQ(k.title, "Reline 120 30C") << c.what;
    // The header line has six blanks after BOX; they have to be gone here.
    EXPECT_EQ(k.extra_lines.at(0), "SAXS BOX") << c.what;
    EXPECT_EQ(k.extra_lines.size(), c.unit_line[0] ? 2u : 1u) << c.what;
    if (c.unit_line[0] && k.extra_lines.size() == 2) EXPECT_EQ(k.extra_lines[1], c.unit_line) << c.what;
    EXPECT_EQ(k.run, 0) << c.what << ": a PDH file names no run";
    if (*c.note) EXPECT_TRUE(has_note(notes, c.note)) << c.what << ": no note \"" << c.note << "\"";
    for (const auto& n : notes) EXPECT_EQ(n.rfind(::testing::TempDir(), 0), 0u) << "a note names the file: " << n;
  }
}

TEST(Pdh, RefusesWithTheReason) {
  struct Case {
    const char* what;
    // The header cut at 60 characters keeps two lines of 15 and 30 characters more, which is three
    // of the eight integers.
    std::string bytes;
    const char* message;  // after "<path>: "
  } cases[] = {
      {"header cut short", kHeader.substr(0, 60), "has no PDH header (a title, keywords, 8 integers, 2 lines of 5 numbers)"},
      {"more points announced than held", with(kGood, "         3 ", "         4 "), "announces 4 points and holds 3"},
      {"fewer points announced than held", with(kGood, "         3 ", "         2 "), "announces 2 points and holds more (line 8)"},
      {"a negative count", with(kGood, "         3 ", "        -1 "), "announces -1 points"},
      {"a letter in a point", with(kGood, "4.000000E+00", "4.00000x"), "line 7: not a point (q I dI)"},
      {"a short point among full ones", with(kGood, "4.000000E+00   2.000000E-01", "4.000000E+00"),
       "line 7: not a point (q I dI) like the lines before it"},
      {"Q in an unknown unit", with(kGood, "n_m^-1</value>\n    <value key=\"quantity\">SCA", "1/furlong</value>\n    <value key=\"quantity\">SCA"),
       "column X: unknown Q unit \"1/furlong\""},
      {"the first column an angle", with(kGood, "SCATTERING_VECTOR", "ANGLE"),
       "its first column is ANGLE, not a scattering vector (Q)"},
      {"an entity declared", with(kGood, "<fileinfo", "<!DOCTYPE f [<!ENTITY a \"aaaa\">]>\n<fileinfo"),
       "its XML part: a document type, entity or CDATA section: refused, never expanded (line 2 of the XML part)"},
      {"an entity used", with(kGood, "n_m</value>", "&a;</value>"),
       "its XML part: an entity that is not one of XML's own (line 16 of the XML part)"},
      {"an element not closed", with(kGood, "</fileinfo>", ""), "its XML part: <fileinfo> is not closed (line 20 of the XML part)"},
      {"a wrong end tag", with(kGood, "</column>", "</parameter>"),
       "its XML part: </parameter> closes no open element (line 6 of the XML part)"},
      {"NUL bytes", with(kGood, "SAXS", std::string("SA\0S", 4)), "holds NUL bytes: not a PDH file"},
  };
  for (const auto& c : cases) {
    const std::string path = write("bad", c.bytes);
    auto r = read_pdh(path);
    ASSERT_FALSE(r.ok()) << c.what;
    // The whole message is compared, so a change of wording in the reader, or of a line number,
    // has to be made here too.
    EXPECT_EQ(r.error().message, path + ": " + c.message) << c.what;
  }
}

// The recogniser gets the first bytes of a file, so it has to accept a last line that is cut off.
// The 4 kB case also holds far more points than the 3 its header announces: the count is a matter
// for read_pdh, not for is_pdh.
TEST(Pdh, RecognisedFromItsContent) {
  struct Case {
    const char* what;
    std::string head;
    bool pdh;
  } cases[] = {
      {"a PDH file", kGood, true},
      {"its first 4 kB, cut inside a point", [] {
         std::string many = kHeader;
         for (int k = 0; k < 200; ++k) many += kPoints;
         return many.substr(0, 4096);
       }(), true},
      {"a PDH file after a byte order mark", "\xEF\xBB\xBF" + kGood, true},
      {"the header alone", kHeader, true},
      {"seven integers", with(kGood, "         0 \n", "\n"), false},
      {"four reals on a header line", with(kGood, "   1.542000E-01 \n", "\n"), false},
      {"four numbers on the first point line", with(kGood, "5.000000E+00   1.000000E-01", "5 6 7"), false},
      {"a column file", "# Q I dI\n0.1 1 0.1\n0.2 2 0.1\n0.3 3 0.1\n0.4 4 0.1\n0.5 5 0.1\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(formats::is_pdh(c.head), c.pdh) << c.what;
  // Rows of three numbers below some header text are also what the column reader takes, so a PDH
  // file has to be tried as PDH first.
  EXPECT_EQ(detect(write("detect", kGood)), Format::Pdh) << "detect() asks for PDH before columns";
}
