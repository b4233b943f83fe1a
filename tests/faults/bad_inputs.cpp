// Damaged files through the three readers: each case damages a good file
// written by the project's writer, reads it and prints what the reader said
// and its status. bad_inputs.sh compares the whole output with the table of
// expected answers (docs/bad-inputs.md lists the same cases).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rawwrite.h"
#include "readers.h"
#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/dialogue.h"
#include "reducelib/listing.h"
#include "reducelib/raw.h"

namespace {

using Lines = std::vector<std::string>;
using Damage = std::function<void(Lines&)>;

using faults::say;

// Three good files are written once and loaded as lines; run_cases then damages a fresh copy for
// each case, stores it under the same name, calls the reader and prints its status. Damages are
// small functions on the lines, built by put, cut_after and i10, which count records and columns
// from 1. The dialogue and listing parts feed typed lines and shell commands to their routines in
// the same print-and-compare style. Everything happens in the current directory and through global
// blocks, and the printed text is the result, so the order of the cases and their wording are part
// of it.
Lines load(const std::string& path) {
  Lines ls;
  std::ifstream f(path);
  for (std::string l; std::getline(f, l);) ls.push_back(l);
  return ls;
}

// Binary mode keeps the line end as given, so CR LF cases get exactly those two bytes. No lines at
// all give an empty file.
void store(const std::string& path, const Lines& ls, const std::string& end = "\n") {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  for (const auto& l : ls) f << l << end;
}

// Replaces columns from..from+text.size()-1 (from 1) of line n (from 1).
Damage put(size_t n, size_t from, std::string text) {
  // The arguments are copied into the function, because it runs long after put has returned.
  return [=](Lines& ls) {
    // A line number beyond the file throws here, so a wrong case cannot pass as an undamaged file.
    std::string& l = ls.at(n - 1);
    // A short line is first filled with blanks up to the last column replaced.
    if (l.size() < from - 1 + text.size()) l.resize(from - 1 + text.size(), ' ');
    l.replace(from - 1, text.size(), text);
  };
}
Damage cut_after(size_t n) {
  // The first n lines stay: 0 leaves an empty file, and 42 leaves a curve with two of its four
  // data lines.
  return [=](Lines& ls) { ls.resize(n); };
}
Damage i10(size_t n, int field, int value) {  // an (8I10) field
  char f[16];
  std::snprintf(f, sizeof f, "%10d", value);
  // Field 2 starts at column 11, so i10(4, 2, 11) puts a right-aligned 11 into columns 11 to 20 of
  // record 4.
  return put(n, static_cast<size_t>(field - 1) * 10 + 1, f);
}

// These names belong to run 3, extension 1, the numbers the read functions below pass; the two
// have to change together.
const char kCurve[] = "g000003.001", kMap[] = "t000003.001", kRaw[] = "000003";
int32_t last_npts = 0;  // npts of the last curve read

// The three wrappers share one signature without arguments, so run_cases can take any of them as a
// pointer.
int32_t read_curve() { return faults::read_curve(3, 1, &last_npts); }
int32_t read_map() { return faults::read_map(3, 1); }
int32_t read_raw() { return faults::read_raw(3); }

// A null damage leaves the lines as they are, for the good file and for cases that change only the
// line end.
struct Case {
  const char* what;
  Damage damage;
  std::string end = "\n";  // line end of the damaged file
};

void run_cases(const char* reader, const char* file, int32_t (*read)(), const Lines& good,
               const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Each case starts from the good lines, so damages do not add up.
    Lines ls = good;
    // Calling an empty std::function would throw.
    if (c.damage) c.damage(ls);
    store(file, ls, c.end);
    // The heading goes out before the read, so whatever the reader prints stands under its own
    // case.
    say(std::string("--- ") + reader + ": " + c.what);
    const int32_t ierr = read();
    // The point count is printed only after a successful curve read; after a refusal it could be
    // left over from an earlier case.
    say("ierr " + std::to_string(ierr) +
        (read == read_curve && ierr == 0 ? " npts " + std::to_string(last_npts) : ""));
  }
}

// Typed answers given to the terminal input unit as a file.
void typed(const std::string& lines) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // unit 5 opens it.
  std::ofstream("typed.txt", std::ios::trunc) << lines;
  // Closing first makes the next read start at the first line of the new text.
  rl::unit::close(5);
  rl::unit::open(5, "typed.txt", rl::unit::Open::Old);
}

std::string values(const float* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char b[24];
    std::snprintf(b, sizeof b, " %g", static_cast<double>(v[i]));
    s += b;
  }
  return s;
}

void dialogue() {
  ttyio_ = {5, 6, 0};
  auto show = [](const char* what) { say(std::string("--- dialogue: ") + what); };

  show("kbline, 2 values wanted, typed 1;2 then 3 4");
  // The second line is there for a routine that rejects the first and asks again; the other
  // two-line cases work the same way.
  typed("1;2\n3 4\n");
  tin_.lunin = 5;
  tin_.lunout = 6;
  // The units, the prompt and this count stay set for the second kbline case, which does not
  // repeat them.
  tin_.nwant = 2;
  // Four characters are copied without a terminator, as a Fortran text field has none.
  std::memcpy(tinc_.tprompt, "VAL ", 4);
  kbline_();
  say("");
  say("lstat " + std::to_string(tin_.lstat) + " values" + values(tin_.tval, 2));

  show("kbline, typed a tab between two numbers, then the end of input");
  typed("1\t2\n");
  kbline_();
  say("");
  say("lstat " + std::to_string(tin_.lstat));

  show("askflt, typed abc then 1 2");
  typed("abc\n1 2\n");
  // The nines make values the routine did not set visible in the output.
  float f[6] = {9, 9, 9, 9, 9, 9};
  askflt_(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
  say("status " + std::to_string(ttyio_.status) + " values" + values(f, 6));

  show("askflt, nothing typed (end of input)");
  typed("");
  // f is not refilled, so the line printed after this call shows what end of input does to the
  // values of the previous answer.
  askflt_(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
  say("status " + std::to_string(ttyio_.status) + " values" + values(f, 6));

  show("askint, typed 1.5 then 3 4");
  typed("1.5\n3 4\n");
  int32_t i[4] = {9, 9, 9, 9};
  askint_(&i[0], &i[1], &i[2], &i[3]);
  say("status " + std::to_string(ttyio_.status) + " values " + std::to_string(i[0]) + " " +
      std::to_string(i[1]) + " " + std::to_string(i[2]) + " " + std::to_string(i[3]));

  show("askflta, 3 values, typed 1e2 x then 1e2");
  typed("1e2 x\n1e2\n");
  int32_t n = 3;
  float a[3] = {9, 9, 9};
  askflta_(&n, a);
  say("status " + std::to_string(ttyio_.status) + " values" + values(a, 3));
  // wdcd gets its text as an argument, so the typed input is finished here.
  rl::unit::close(5);

  show("wdcd, 2 values, text 1 x 2");
  char line[5];
  // The five characters have no terminator; the length goes along as the last argument.
  std::memcpy(line, "1 x 2", 5);
  float w[2] = {9, 9};
  int32_t two = 2, ierr = 0;
  wdcd_(line, w, &two, &ierr, 5);
  say("ierr " + std::to_string(ierr) + " values" + values(w, 2));
}

void listing() {
  // The list mixes plain run numbers and curve names with a blank line, a name without a run, one
  // of ten digits, one of five and one with a letter among its digits.
  std::ofstream("names.txt", std::ios::trunc)
      << "012345\nnotes.txt\n\n0123456789\ng01234x.001\ng012346.002\n12345\n";
  auto run = [](const char* what, const char* command) {
    say(std::string("--- catlog: ") + what);
    char cmd[100];
    // A Fortran text argument is filled up with blanks; strlen below leaves the terminator out of
    // the copy.
    std::memset(cmd, ' ', 100);
    std::memcpy(cmd, command, std::strlen(command));
    char names[8][20];
    // The arrays have room for eight names, more than the seven lines of the list. The -7 shows up
    // in the output if the count is never set, and the loop below then prints nothing.
    int32_t runs[8], exts[8], found = -7, maxl = 8;
    catlog_(&names[0][0], runs, exts, &found, &maxl, cmd, 20, 100);
    say("nfound " + std::to_string(found));
    for (int k = 0; k < found; ++k)
      say("  " + std::string(names[k], 20) + std::to_string(runs[k]) + " " + std::to_string(exts[k]));
  };
  // For a shell the rest after # is a comment, so cp sees just its two names.
  run("a list of good and bad names", "cp names.txt lis.tmp # g??????.???");
  // mkdir can succeed only if the lis.tmp copied by the first command is gone by now.
  run("lis.tmp made a directory by the command", "mkdir lis.tmp");
  struct stat st;
  say(stat("lis.tmp", &st) == 0 && S_ISDIR(st.st_mode) ? "lis.tmp left as the command made it"
                                                        : "lis.tmp gone");
  // The directory is removed so that a later run in the same place can make it again; rmdir takes
  // it only while it is empty.
  rmdir("lis.tmp");
}

}  // namespace

int main() {
  // Settings from the user's environment could change the output, so they are cleared, and the
  // instrument is fixed; the case with another instrument relies on the latter.
  unsetenv("SAS_MODE");
  unsetenv("SAS_DEBUG");
  unsetenv("QEV_DATA_PATH");
  unsetenv("QEV_DEBUG");
  setenv("QEV_INSTRUMENT", "QX1", 1);

  // Good files from the writers: a curve of 4 points (no extra text or
  // parameters: records 6-37 descriptors, 38-40 PDF, 41-44 data), a 4 x 4
  // map with errors (6-15 parameters, 16-17 data, 18-19 errors), a raw run.
  {
    std::vector<float> par(40, 1.5f), q{0.01f, 0.02f, 0.03f, 0.04f}, s{4, 3, 2, 1}, e(4, 0.5f);
    char title[80];
    // The title is blank-filled to its full length, since it is passed by length and not by
    // terminator.
    std::memset(title, ' ', 80);
    std::memcpy(title, "good curve", 10);
    int32_t ierr = 0, run = 3, ext = 1, n = 4;
    qcurv_(&ierr, "W", &run, &ext, title, par.data(), &n, q.data(), s.data(), e.data(), "BAD ", 1,
           80, 4);
    // The 10 accounts for parameter records 6 to 15, and 4 and 4 for the 16 cells whose data and
    // errors follow.
    int32_t isize[6] = {0, 10, 0, 4, 4, 1};
    std::vector<float> mp(128, 2.0f), d(16, 7.0f), de(16, 1.0f);
    char mt[50];
    std::memset(mt, ' ', 50);
    std::memcpy(mt, "good map", 8);
    // The curve writer received ext by address, so it is set again before the map is written.
    ext = 1;
    detmap_(&ierr, "W", &run, &ext, isize, mt, mp.data(), d.data(), de.data(), "BAD ", 1, 50, 4);
    const int32_t nrp[3] = {3, 2, 1};
    rl::fixture::write_raw(kRaw, rl::fixture::pattern_run(3, 90, nrp, 4, {15, 5}));
  }
  // The good lines are loaded before the first case, because run_cases overwrites these files.
  const Lines curve = load(kCurve), map = load(kMap);
  // The arguments repeat those of the raw file written above, so the tagged lines describe the
  // same run; the tags let a case name a line without knowing its number.
  const std::vector<rl::fixture::Line> raw = rl::fixture::raw_lines(
      rl::fixture::pattern_run(3, 90, {3, 2, 1}, 4, {15, 5}));
  Lines rawl;
  for (const auto& l : raw) rawl.push_back(l.text);
  // find counts from 0 and put from 1, hence the added one. For a cut, rline(tag) - 1 keeps just
  // the lines before the tagged one.
  auto rline = [&](const char* tag) { return static_cast<size_t>(rl::fixture::find(raw, tag) + 1); };

  // The negative counts stand beside the too large ones because a test against the upper limit
  // alone would let them through.
  run_cases("curve", kCurve, read_curve, curve, {
      {"the file as written", nullptr},
      {"empty file", cut_after(0)},
      {"key OKX", put(2, 1, "OKX ")},
      {"run record names run 4", i10(3, 1, 4)},
      {"letter in the run record", put(3, 5, "x")},
      {"format version 2", i10(4, 1, 2)},
      {"11 extra text lines announced", i10(4, 2, 11)},
      {"no descriptors (nd 0)", i10(4, 3, 0)},
      {"41 descriptors announced", i10(4, 3, 41)},
      {"descriptor field of asterisks", put(6, 1, "**********")},
      {"21 extra parameters announced", i10(4, 4, 21)},
      {"PDF line with a letter", put(38, 3, "q")},
      {"181 points announced", i10(3, 3, 181)},
      {"-5 points announced", i10(3, 3, -5)},
      {"-2 extra text lines announced", i10(4, 2, -2)},
      {"-1 descriptors announced", i10(4, 3, -1)},
      {"-3 extra parameters announced", i10(4, 4, -3)},
      {"cut after two data lines", cut_after(42)},
      {"data line with a letter", put(43, 2, "z")},
      {"lines ended by CR LF", nullptr, "\r\n"},
      {"NUL bytes in the title", put(1, 3, std::string(4, '\0'))},
  });
  // Fields 3 and 4 of record 3 are the sides of the map. 2000000000 x 4 is 8000000000, past 32
  // bits, and -4 x -4 is 16, the true cell count, so the product alone does not reveal the damage.
  run_cases("map", kMap, read_map, map, {
      {"the file as written", nullptr},
      {"empty file", cut_after(0)},
      {"key OKX", put(2, 1, "OKX ")},
      {"run record names extension 2", i10(3, 2, 2)},
      {"map of 1000 x 1000 cells", [](Lines& ls) { i10(3, 3, 1000)(ls); i10(3, 4, 1000)(ls); }},
      {"cell count past 32 bits", [](Lines& ls) { i10(3, 3, 2000000000)(ls); i10(3, 4, 4)(ls); }},
      {"letter in record 4", put(4, 8, "y")},
      {"format version 3", i10(4, 1, 3)},
      {"513 extra text lines announced", i10(4, 2, 513)},
      {"129 parameters announced", i10(4, 3, 129)},
      {"parameter field of asterisks", put(7, 1, "**********")},
      {"parameters cut short", cut_after(8)},
      {"extra parameters (limit 0 at load)", i10(4, 4, 2)},
      {"data cut short", cut_after(16)},
      {"letter in the data", put(16, 5, "w")},
      {"errors cut short", cut_after(18)},
      {"map of -4 x 4 cells", i10(3, 3, -4)},
      {"map of 4 x -4 cells", i10(3, 4, -4)},
      {"map of -4 x -4 cells (a positive count)", [](Lines& ls) { i10(3, 3, -4)(ls); i10(3, 4, -4)(ls); }},
      {"-13 extra text lines announced", i10(4, 2, -13)},
      {"-2 parameters announced", i10(4, 3, -2)},
      {"-1 extra parameters announced", i10(4, 4, -1)},
      {"lines ended by CR LF", nullptr, "\r\n"},
  });
  // Counts in the raw file are eight columns wide, so the replacement texts are padded to eight
  // characters; a shorter one would leave old digits behind it.
  run_cases("raw", kRaw, read_raw, rawl, {
      {"the file as written", nullptr},
      {"empty file", cut_after(0)},
      {"run marker not RRRRRRRR", put(1, 1, "RRRRRRRX")},
      {"letter in the run line", put(2, 4, "k")},
      {"format version 2", put(2, 17, "       2")},
      {"cut before the identification", cut_after(rline("H7") - 1)},
      {"another instrument", put(rline("H7"), 1, "QX2 ")},
      {"medpar marker damaged", put(rline("B1"), 1, "IIIIIII ")},
      {"155 instrument integers", put(rline("B2"), 1, "     155")},
      {"text marker damaged", put(rline("B5"), 1, "AAAAAAAB")},
      {"513 text characters", put(rline("B6"), 1, "     513")},
      {"513 reals in block 1", put(rline("B10"), 1, "     513")},
      {"513 integer parameters", put(rline("B22"), 1, "     513")},
      {"-3 text characters", put(rline("B6"), 1, "      -3")},
      {"-1 reals in block 2", put(rline("B14"), 1, "      -1")},
      {"-7 integer parameters", put(rline("B22"), 1, "      -7")},
      {"no spectrum marker", cut_after(rline("S1/1") - 1)},
      {"spectrum data marker damaged", put(rline("S4/1"), 1, "IIIIIIIJ")},
      {"262101 counts announced", put(rline("S5/1"), 1, "  262101")},
      {"negative spectrum count", put(rline("S5/1"), 1, "     -15")},
      {"counts cut short", cut_after(rline("S7/1"))},
      {"second spectrum missing", cut_after(rline("S1/2") - 1)},
      {"lines ended by CR LF", nullptr, "\r\n"},
  });
  dialogue();
  listing();
  return 0;
}
