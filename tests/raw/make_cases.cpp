// Writes the raw runs that raw_caller reads: DIR/raw/NNNNNN, plus run 7 in
// DIR itself for a reader without a data path. Values follow the pattern
// keyed by the run number (fixtures/raw/rawwrite.h); each run below says
// what is special about it.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rawwrite.h"

using rl::fixture::Line;
using rl::fixture::RawRun;
using rl::fixture::pattern_run;

namespace {

std::string dir;
int failures = 0;

void put(int32_t run, const std::vector<Line>& lines, bool final_newline = true) {
  if (!rl::fixture::write_lines(rl::fixture::run_path(dir + "raw/", run), lines, final_newline)) {
    std::fprintf(stderr, "cannot write run %d\n", run);
    ++failures;
  }
}
void put(int32_t run, const RawRun& r) { put(run, rl::fixture::raw_lines(r)); }

RawRun small(int32_t key) { return pattern_run(key, 30, {4, 3, 2}, 5, {12}); }

int at(const std::vector<Line>& ls, const char* tag) {
  int i = rl::fixture::find(ls, tag);
  if (i < 0) {
    std::fprintf(stderr, "no record %s\n", tag);
    ++failures;
    return 0;
  }
  return i;
}
void set(std::vector<Line>& ls, const char* tag, std::string text) { ls[at(ls, tag)].text = text; }
void set_ints(std::vector<Line>& ls, const char* tag, std::vector<int32_t> v) {
  set(ls, tag, rl::fixture::int_lines(v).front());
}
// Keeps the lines before the first one tagged tag.
void cut_before(std::vector<Line>& ls, const char* tag) { ls.resize(at(ls, tag)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  dir = argv[1];
  if (!dir.empty() && dir.back() != '/') dir += '/';
  ::mkdir((dir + "raw").c_str(), 0777);

  // 1: three spectra of 100, free lines in every place a reader passes over.
  RawRun r1 = pattern_run(1, 200, {31, 5, 0}, 17, {100, 100, 100});
  r1.idnt10 = "sample 01";
  r1.idnt20 = "first raw run";
  r1.head_skip1 = {"head line one", "head line two"};
  r1.head_skip2 = {"IIIIIIII in a skipped head line"};
  r1.medpar_skip = {"AAAAAAAA skipped", "FFFFFFFF skipped"};
  r1.text_skip = {"skipped ahead of the text"};
  r1.rpar_skip[1] = {"one", "two", "three"};
  r1.spectra[0].before = {"lines ahead of the first spectrum", "SSSSSSS seven only",
                          " SSSSSSSS shifted by one", ""};
  r1.spectra[1].before = {"between spectra"};
  r1.spectra[1].header_skip = {"skipped after the header"};
  r1.spectra[2].data_skip = {"IIIIIIII skipped", "       5       5"};
  auto l1 = rl::fixture::raw_lines(r1);
  l1.push_back({"", "after the last spectrum: never read"});
  l1.push_back({"", "SSSSSSSS"});
  put(1, l1);

  // 2: blank instrument field.
  RawRun r2 = small(2);
  r2.instrument = "    ";
  put(2, r2);

  // 3: version 0; a negative skip count in the run line, a count line
  // shorter than its fields, a real without a point, and count-0 blocks
  // whose one value line carries text.
  RawRun r3 = pattern_run(3, 80, {12, 0, 0}, 10, {10});
  r3.version = 0;
  r3.head_skip1.clear();
  auto l3 = rl::fixture::raw_lines(r3);
  set_ints(l3, "H2", {3, -2, 0});
  set(l3, "B2", "     156");
  set_ints(l3, "B6", {80, -1});
  {
    std::string& s = l3[at(l3, "B12")].text;  // rpar1(1) = -100.25
    s.replace(0, 16, "    -10025000000");
  }
  set(l3, "B16", "value line of an empty block");
  set(l3, "B20", "IIIIIIII value line of an empty block");
  put(3, l3);

  // 4: version 2.
  RawRun r4 = small(4);
  r4.version = 2;
  put(4, r4);

  // 5: the stored run number differs from the file name.
  RawRun r5 = small(5);
  r5.stored_run = 4242;
  put(5, r5);

  // 6: another instrument.
  RawRun r6 = small(6);
  r6.instrument = "QX2 ";
  put(6, r6);

  // 7 and 999999: plain runs; 7 also in DIR and once more in 37 without
  // the line end of its last line.
  put(7, small(7));
  put(999999, small(999999));
  if (!rl::fixture::write_raw(rl::fixture::run_path(dir, 7), small(7))) ++failures;
  put(37, rl::fixture::raw_lines(small(37)), false);

  // 10-14: counts at and one above the limits of 512.
  put(10, pattern_run(10, 512, {512, 512, 0}, 512, {3}));
  put(11, pattern_run(11, 513, {1, 1, 1}, 1, {3}));
  put(12, pattern_run(12, 10, {2, 513, 1}, 1, {3}));
  put(13, pattern_run(13, 10, {2, 2, 2}, 513, {3}));
  put(14, pattern_run(14, 10, {513, 2, 2}, 1, {3}));

  // 15, 16: 155 and 157 instrument integers.
  RawRun r15 = small(15);
  r15.medpar.pop_back();
  put(15, r15);
  RawRun r16 = small(16);
  r16.medpar.push_back(0);
  put(16, r16);

  // 17, 18: spectra of exactly 262100 counts, and one more.
  put(17, pattern_run(17, 0, {0, 0, 0}, 0, {200000, 62100}));
  put(18, pattern_run(18, 0, {0, 0, 0}, 0, {200000, 62101}));

  // 20-25: wrong markers.
  const char* wrong[][2] = {{"B1", "IIIIIIIJ"}, {"B5", "AAAAAAA"}, {"B13", "FFFFFFF F"},
                            {"B21", "iiiiiiii"}, {"S4/1", " IIIIIIII"}, {"H1", "RRRRRRR"}};
  for (int i = 0; i < 6; ++i) {
    auto l = rl::fixture::raw_lines(small(20 + i));
    set(l, wrong[i][0], wrong[i][1]);
    put(20 + i, l);
  }

  // 26: empty file.
  put(26, std::vector<Line>{}, false);

  // 27-32, 36: files that end early.
  struct Cut { int32_t run; const char* before; } cuts[] = {
      {27, "H3"}, {28, "H2"}, {29, "S1/1"}, {30, "S0/2"}, {32, "S2/1"}, {36, "H7"}};
  for (const Cut& c : cuts) {
    RawRun r = pattern_run(c.run, 30, {4, 3, 2}, 5, {12, 7});
    r.spectra[1].before = {"free line"};
    auto l = rl::fixture::raw_lines(r);
    cut_before(l, c.before);
    put(c.run, l);
  }
  {
    auto l = rl::fixture::raw_lines(pattern_run(31, 30, {4, 3, 2}, 5, {12, 25}));
    l.resize(at(l, "S7/2") + 1);  // first of three value lines only
    put(31, l);
  }

  // 33: a negative count in the second spectrum.
  {
    auto l = rl::fixture::raw_lines(pattern_run(33, 30, {4, 3, 2}, 5, {12, 7, 9}));
    set_ints(l, "S5/2", {-5, 0});
    put(33, l);
  }

  // 34: a negative text count (damaged: refused under "too much text"),
  // with one line where the text would be.
  {
    auto l = rl::fixture::raw_lines(small(34));
    int b8 = at(l, "B8");
    set_ints(l, "B6", {-3, 0});
    l.erase(l.begin() + b8 + 1, l.begin() + at(l, "B9"));
    l[b8].text = "passed over";
    put(34, l);
  }

  // 35: a count that is not a number.
  {
    auto l = rl::fixture::raw_lines(small(35));
    set(l, "B10", "      x4       0");
    put(35, l);
  }

  // 40: lower-case instrument, for a caller's own text rewrite.
  RawRun r40 = small(40);
  r40.instrument = "qx2";
  put(40, r40);

  return failures ? 1 : 0;
}
