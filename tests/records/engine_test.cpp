// The record engine on the layouts the library's files and messages use.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "records/format.h"

namespace rec = rl::rec;

namespace {

// A refused write is reported here with its format, and whatever text there is still goes back to
// the caller for comparison.
std::string out(std::string_view f, std::initializer_list<rec::Out> items) {
  std::string s;
  EXPECT_EQ(rec::write(f, items, s), rec::kOk) << f;
  return s;
}

// Some cases turn on where a record ends. Six reals under (5E16.8) fill one record and reversion
// starts a second for the sixth; two integers under (8I10) stop at the third descriptor; a $
// leaves out the line end. Under G12.4, 0.5 gets the fixed form with four blanks behind it, while
// 12345 is too large for four digits and turns to the E form, its exact tie going to the even
// digit: 0.1234E+05.
TEST(Write, FileAndMessageLayouts) {
  const float par[3] = {0.5f, 12.0f, -3.25f};
  // Three texts of 30 characters laid end to end.
  const char names[] = "A                             B                             C                             ";
  struct Case { std::string got, want; } cases[] = {
      {out("(A4,' SANS',1X,A3,'  ')", {rec::A("OKR "), rec::A("SA2")}), "OKR  SANS SA2  \n"},
      {out("('g',I6.6,'.',I3.3)", {rec::I(1234), rec::I(5)}), "g001234.005\n"},
      {out("(8I10)", {rec::I(1), rec::I(-2)}), "         1        -2\n"},
      {out("(/' QCURV: ERROR - INVALID - ',A,/                           ' CURRENTLY READING/WRITING : ',A)",
           {rec::A("PARAMETERS"), rec::A("g000001.000")}),
       "\n QCURV: ERROR - INVALID - PARAMETERS\n CURRENTLY READING/WRITING : g000001.000\n"},
      {out("(5E16.8)", {rec::Rs(par, 3), rec::R(123.45678f), rec::R(0), rec::R(1)}),
       "  0.50000000E+00  0.12000000E+02 -0.32500000E+01  0.12345678E+03  0.00000000E+00\n"
       "  0.10000000E+01\n"},
      {out("(3(1PE14.6,1X))", {rec::R(123.456f), rec::R(-1e-5f), rec::R(0)}),
       "  1.234560E+02  -1.000000E-05   0.000000E+00\n"},
      {out("(1x,A4,'>',$)", {rec::A("Q   ")}), " Q   >"},
      {out("(' tickwait '//' Give usecs for timeout :',$)", {}), " tickwait \n\n Give usecs for timeout :"},
      {out("(' X,Y',2G12.4)", {rec::R(0.5f), rec::R(12345.0f)}), " X,Y  0.5000      0.1234E+05\n"},
      {out("(///10X,'SMI =',E13.5,5X,'SMA =',E13.5,10X,'DIMENSION =',   E13.5)",
           {rec::R(1), rec::R(-1), rec::R(0)}),
       "\n\n\n          SMI =  0.10000E+01     SMA = -0.10000E+01          DIMENSION =  0.00000E+00\n"},
      {out("(8(F10.4,' ! ',A/),2(F10.0,' ! ',A/),(F10.4,' ! ',A))", {rec::Rs(par, 1), rec::As(names, 30, 1)}),
       "    0.5000 ! A                             \n\n"},
      {out("(I6,F10.3)", {rec::I(6), rec::R(2.5f)}), "     6     2.500\n"},
      {out("(1X,I5)", {rec::I(7)}), "     7\n"},
      {out("(A)", {rec::A("")}), "\n"},
      {out("(2A3)", {rec::A("abcd"), rec::A("x")}), "abc  x\n"},
      // An empty text with no storage behind it, as a caller may pass one.
      {out("(A5,A)", {rec::A(std::string_view()), rec::A(std::string_view())}), "     \n"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// The first record takes the whole format, 1 + 2 * 2 = 5 values. Later ones start again at the
// group with its repeat count of 2 and take 4, so 12 values split into 5, 4 and 3. In the last
// record 10.0 fills all four columns, which is why the numbers touch.
TEST(Write, ReversionTakesTheLastGroupWithItsRepeat) {
  float v[12];
  for (int i = 0; i < 12; ++i) v[i] = static_cast<float>(i);
  std::string s;
  ASSERT_EQ(rec::write("(F4.1,2(F4.1,F4.1))", {rec::Rs(v, 12)}, s), rec::kOk);
  EXPECT_EQ(s, " 0.0 1.0 2.0 3.0 4.0\n 5.0 6.0 7.0 8.0\n 9.010.011.0\n");
}

TEST(Write, RefusesWhatCannotBeEdited) {
  std::string s;
  // Each is tried with one integer, so that a format which is merely empty or cut short also has a
  // value it fails to place.
  const char* bad_formats[] = {"", "(", "(I)", "(F10)", "(5(", "(E10.0", "(0I5)", "((((((((((((((((((I5))))))))))))))))))"};
  for (const char* f : bad_formats) EXPECT_EQ(rec::write(f, {rec::I(1)}, s), rec::kError) << f;
  EXPECT_EQ(rec::write("('abc')", {rec::I(1)}, s), rec::kError);     // no descriptor takes the value
  // The first value goes under I5. Reversion then returns to (1X), which can take no value, so the
  // second could never be placed.
  EXPECT_EQ(rec::write("(I5,(1X))", {rec::I(1), rec::I(2)}, s), rec::kError);
  EXPECT_EQ(rec::write("(I5)", {rec::R(1)}, s), rec::kError);          // a real under I
  EXPECT_EQ(rec::write("(F5.1)", {rec::I(1)}, s), rec::kError);
  EXPECT_EQ(rec::write("(E10.0)", {rec::R(1)}, s), rec::kError);       // no digit for E
  // Formats that would only spin, or fill memory, without taking the value.
  for (const char* f : {"(1000000(1000000(1X)))", "(1000000(1000000/))", "(1000000(1000000('ab')))"})
    EXPECT_EQ(rec::write(f, {rec::I(1)}, s), rec::kError) << f;
  s.clear();
  // Ten values with 3000000 blanks after each would put 27 million blanks between the first letter
  // and the last in a single record.
  const char ten[] = "abcdefghij";
  EXPECT_EQ(rec::write("(100(A1,3000000X))", {rec::As(ten, 1, 10)}, s), rec::kError);  // past any record
}

// Reads records of a text with a format; returns the status.
int in(std::string_view text, std::string_view f, std::initializer_list<rec::In> items) {
  // The source lives for this one call, so each call starts at the first record of its text.
  rec::TextSource src(text);
  return rec::read(f, items, src);
}

TEST(Read, FieldsAsTheFilesHoldThem) {
  float x = -1;
  char name[30];
  // F10.4 takes columns 1 to 10, 3X passes over the " ! ", and A30 gets the 29 characters left
  // plus one blank of padding.
  ASSERT_EQ(in("    0.5000 ! SD m Sample-detector distance", "(F10.4,3X,A30)", {rec::R(x), rec::A(name, 30)}),
            rec::kOk);
  EXPECT_EQ(x, 0.5f);
  EXPECT_EQ(std::string(name, 30), "SD m Sample-detector distance ");

  int32_t v[12];
  // Filled with -7 so that the zeros expected below must have been stored by the read.
  std::fill(v, v + 12, -7);
  rec::TextSource src("       1       2\n       3\n");
  // Twelve values need two records of ten fields: the first record supplies v[0] to v[9], and the
  // second v[10] and v[11].
  ASSERT_EQ(rec::read("(10i8)", {rec::Is(v, 12)}, src), rec::kOk);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  for (int i = 2; i < 10; ++i) EXPECT_EQ(v[i], 0) << i;  // short record: blanks
  EXPECT_EQ(v[10], 3);
  EXPECT_EQ(v[11], 0);
  EXPECT_EQ(src.records_read(), 2u);

  char key[4], inst[3];
  // The 6x passes over " SANS ", the two blanks and the word between the key and the instrument.
  ASSERT_EQ(in("OKR  SANS SA2  ", "(A4,6x,A3)", {rec::A(key, 4), rec::A(inst, 3)}), rec::kOk);
  EXPECT_EQ(std::string(key, 4), "OKR ");
  EXPECT_EQ(std::string(inst, 3), "SA2");

  char a[4], b[10], c[20];
  // An A without a width takes the length of its item, here 4, 10 and 20 characters.
  ASSERT_EQ(in("SA2 run123456 sample", "(3a)", {rec::A(a, 4), rec::A(b, 10), rec::A(c, 20)}), rec::kOk);
  EXPECT_EQ(std::string(a, 4), "SA2 ");
  EXPECT_EQ(std::string(b, 10), "run123456 ");
  EXPECT_EQ(std::string(c, 20), "sample              ");

  char t[6];
  ASSERT_EQ(in("ab", "(80a1)", {rec::As(t, 1, 6)}), rec::kOk);
  EXPECT_EQ(std::string(t, 6), "ab    ");

  float e = 0;
  // The field has no decimal point, so its last three digits count as decimals: 12345678 becomes
  // 12345.678.
  ASSERT_EQ(in("  12345678", "(E10.3)", {rec::R(e)}), rec::kOk);  // implied decimals
  EXPECT_EQ(e, 12345.678f);
}

// The reads share one source and depend on their order: the first two use up "one" and "two"
// without storing anything, and the third gets "three", a record even without a line end. Only
// then does the source report its end.
TEST(Read, RecordsTakenAndRefusals) {
  rec::TextSource src("one\ntwo\nthree");
  ASSERT_EQ(rec::read("(1x)", {}, src), rec::kOk);
  ASSERT_EQ(rec::read("(10i8)", {}, src), rec::kOk);  // no values: still one record
  char t[5];
  ASSERT_EQ(rec::read("(A)", {rec::A(t, 5)}, src), rec::kOk);
  EXPECT_EQ(std::string(t, 5), "three");
  EXPECT_EQ(rec::read("(A)", {rec::A(t, 5)}, src), rec::kEnd);
  rec::TextSource empty("");
  EXPECT_EQ(rec::read("(1x)", {}, empty), rec::kEnd);

  float x = 9;
  int32_t i = 9;
  const char* bad_reals[] = {"1.2.3", "abc", "1e", "1.5e+", "1,5"};
  for (const char* r : bad_reals) {
    rec::RecordSource one(r);
    EXPECT_EQ(rec::read("(F10.4)", {rec::R(x)}, one), rec::kError) << r;
  }
  EXPECT_EQ(in("1.0", "(I8)", {rec::I(i)}), rec::kError);
  // Ten digits fit the field, but the value is above 2147483647, the largest int32_t.
  EXPECT_EQ(in("9999999999", "(I10)", {rec::I(i)}), rec::kError);
  EXPECT_EQ(in("x", "(A)", {rec::I(i)}), rec::kError);
}

TEST(List, TheDialogueLines) {
  auto tail = [](std::string typed, std::string t) {
    typed.resize(80, ' ');
    t.resize(40, ' ');
    return typed + t;
  };
  struct Case { std::string line; int status; std::vector<float> want; } cases[] = {
      {tail("1.5 2", " 0,0,0,0,0,0 /"), rec::kOk, {1.5f, 2, 0, 0, 0, 0}},
      {tail("", " 0,0,0,0,0,0 /"), rec::kOk, {0, 0, 0, 0, 0, 0}},
      {tail("1 2 /", " 0,0,0,0,0,0 /"), rec::kOk, {1, 2, 9, 9, 9, 9}},
      {tail("1,,3", " 0,0,0,0,0,0 /"), rec::kOk, {1, 9, 3, 0, 0, 0}},
      {tail("1 2 3 4 5 6 7 8", " 0,0,0,0,0,0 /"), rec::kOk, {1, 2, 3, 4, 5, 6}},
      {tail("1e2", "  20*0."), rec::kOk, {100, 0, 0, 0, 0, 0}},
      {tail("2*3.5 1d1 -.5E-1", "  20*0."), rec::kOk, {3.5f, 3.5f, 10, -0.05f, 0, 0}},
      {tail("2* 7", "  20*0."), rec::kOk, {9, 9, 7, 0, 0, 0}},
      {tail("abc", " 0,0,0,0,0,0 /"), rec::kError, {}},
      // An exponent of many digits (past the field's text: read within it).
      {tail("-5-" + std::string(70, '3'), "  20*0."), rec::kOk, {0, 0, 0, 0, 0, 0}},
      {"1 2", rec::kEnd, {}},
  };
  for (auto& c : cases) {
    float v[6];
    std::fill(v, v + 6, 9.0f);
    rec::RecordSource src(c.line);
    EXPECT_EQ(rec::read_list({rec::Rs(v, 6)}, src), c.status) << c.line;
    for (size_t k = 0; k < c.want.size(); ++k) EXPECT_EQ(v[k], c.want[k]) << c.line << " #" << k;
  }
  int32_t iv[4] = {9, 9, 9, 9};
  rec::RecordSource a("3 4                  0,0,0,0/");
  ASSERT_EQ(rec::read_list({rec::Is(iv, 4)}, a), rec::kOk);
  EXPECT_EQ(iv[0], 3);
  EXPECT_EQ(iv[3], 0);
  rec::RecordSource b("1.5 0,0,0,0/");
  EXPECT_EQ(rec::read_list({rec::Is(iv, 4)}, b), rec::kError);
  char t[6];
  rec::TextSource c("'it''s', x\n");
  int32_t k = 0;
  ASSERT_EQ(rec::read_list({rec::A(t, 6), rec::I(k)}, c), rec::kError);  // x is no integer
  EXPECT_EQ(std::string(t, 6), "it's  ");
  rec::TextSource d("\n  \n 5\n");  // goes on over records
  ASSERT_EQ(rec::read_list({rec::I(k)}, d), rec::kOk);
  EXPECT_EQ(k, 5);
}

// A format of fixed fields runs as a compiled plan; the same format with a
// ':' before its closing parenthesis (which changes nothing of what it
// edits) runs under the walker. Both must give every byte, value, refusal
// and record alike: lists that end anywhere in a record, values of the
// wrong kind, and records damaged by commas, cuts and bad characters.
TEST(Plan, EditsAndReadsAsTheWalker) {
  const char* formats[] = {"(8(1x,1PE10.3))", "(10i8)",        "(3(1PE14.6,1X))",         "(5E16.8)",
                           "(8I10)",          "(8(1x,E10.3))", "(I5,' lines',2(F6.2,1X))", "(SP,2(I4,E12.3))",
                           "(1P,3G12.4)",     "(2X,A6,I3)",    "('<',I3,'>')",             "(BZ,3I4)",
                           "(8(I9,1X))",      "(F10.4,3X,A6)"};
  // A fixed seed, so a failing case comes back on the next run.
  std::mt19937 g(5);
  std::uniform_real_distribution<float> mag(-4, 5);
  std::vector<float> rv(40);
  std::vector<int32_t> iv(40);
  // Mixes signs and zeros, negative zero among them, with magnitudes from 1e-4 to 1e5. The
  // integers lie between -1000000 and 1000000.
  for (size_t i = 0; i < rv.size(); ++i) {
    rv[i] = (g() % 3 == 0 ? -1.0f : 1.0f) * (g() % 9 == 0 ? 0.0f : std::pow(10.0f, mag(g)));
    iv[i] = static_cast<int32_t>(g() % 2000001) - 1000000;
  }
  const std::string texts(40 * 6, 'q');
  for (const char* f : formats) {
    std::string walker(f);
    // Puts ",:" ahead of the last parenthesis: "(10i8)" becomes "(10i8,:)".
    walker.insert(walker.size() - 1, ",:");
    // The counts lie around the repeats of 3, 5, 8 and 10 in the formats, so lists end before, at
    // and after the end of a record. The largest, 25, stays within the 40 values prepared.
    for (int n : {0, 1, 2, 3, 7, 8, 9, 17, 25}) {
      // The mixed list has a integers, b reals and the rest as texts: 2, 2 and 4 for n = 8.
      const int a = n / 3, b = n / 3;
      const std::vector<std::vector<rec::Out>> lists = {
          {rec::Rs(rv.data(), n)},
          {rec::Is(iv.data(), n)},
          {rec::Is(iv.data(), a), rec::Rs(rv.data(), b), rec::As(texts.data(), 6, n - a - b)}};
      for (size_t l = 0; l < lists.size(); ++l) {
        std::string planned, walked;
        const std::span<const rec::Out> items(lists[l]);
        const int sp = rec::write(rec::format(f), items, planned);
        const int sw = rec::write(rec::format(walker), items, walked);
        ASSERT_EQ(sp, sw) << f << " n=" << n << " list " << l;
        // Compared after a refusal as well: both must have produced the same text up to that
        // point.
        ASSERT_EQ(planned, walked) << f << " n=" << n << " list " << l;
        // Only text that was written in full is read back, and the mixed list is left out because
        // the targets below are all reals or all integers.
        if (sp != rec::kOk || l == 2) continue;
        // Read back, whole and damaged, with both.
        for (int damage = 0; damage < 6; ++damage) {
          // The extra record gives a read something to go on with when damage makes it need one
          // more.
          std::string text = planned + "9 9 9\n";
          if (damage && text.size() > 2) {
            // The last character, a line end, is never picked. A comma may replace an inner line
            // end and so join two records, the cut may remove up to seven characters across one,
            // and the inserted line end splits a record. Damage 0 leaves the text whole.
            const size_t at = g() % (text.size() - 1);
            if (damage == 1) text[at] = ',';
            if (damage == 2) text.erase(at, 1 + g() % 7);
            if (damage == 3 && text[at] != '\n') text[at] = 'x';
            if (damage == 4 && text[at] != '\n') text[at] = ' ';
            if (damage == 5) text.insert(at, "\n");
          }
          // One cell more than is read, so that a write past the list shows, and so that n = 0
          // still has a cell to compare.
          std::vector<float> r1(static_cast<size_t>(n) + 1, -9), r2 = r1;
          std::vector<int32_t> i1(static_cast<size_t>(n) + 1, -9), i2 = i1;
          rec::TextSource s1(text), s2(text);
          const bool reals = l == 0;
          const rec::In into1 = reals ? rec::Rs(r1.data(), n) : rec::Is(i1.data(), n);
          const rec::In into2 = reals ? rec::Rs(r2.data(), n) : rec::Is(i2.data(), n);
          const int rp = rec::read(f, {into1}, s1), rw = rec::read(walker, {into2}, s2);
          ASSERT_EQ(rp, rw) << f << " [" << text << "]";
          EXPECT_EQ(s1.records_read(), s2.records_read()) << f << " [" << text << "]";
          // Both pairs are compared whichever was read into, the other simply keeping its -9.
          // Comparing bits tells 0 from -0, which == on floats would not.
          for (size_t k = 0; k < r1.size(); ++k) {
            EXPECT_EQ(std::bit_cast<uint32_t>(r1[k]), std::bit_cast<uint32_t>(r2[k])) << f << " [" << text << "] #" << k;
            EXPECT_EQ(i1[k], i2[k]) << f << " [" << text << "] #" << k;
          }
        }
      }
    }
  }
}

TEST(Power, ClassicSinglePrecisionEvaluation) {
  // The float nearest to 0.01 has the bits 0x3C23D70A. Squaring a rounded tenth gives the next one
  // up, so this fails if the power is computed more exactly.
  EXPECT_EQ(std::bit_cast<uint32_t>(rec::pow10i(-2)), 0x3C23D70Bu);
  float tenth = 1.0f / 10.0f;
  // An exponent of 3 is 1 + 2, so the tenth is multiplied by its own square. The parentheses
  // matter, since float products round differently in another order.
  EXPECT_EQ(rec::pow10i(-3), tenth * (tenth * tenth));
  EXPECT_EQ(rec::pow10i(0), 1.0f);
  EXPECT_EQ(rec::pow10i(5), 100000.0f);
  EXPECT_EQ(rec::powi(2.0f, -1), 0.5f);
  EXPECT_EQ(rec::powi(2.0f, 31), 2147483648.0f);
  // The smallest int32_t has no positive counterpart, so an exponent that is simply negated would
  // overflow. It is written as a difference because 2147483648 does not fit an int.
  EXPECT_TRUE(std::isfinite(rec::powi(1.0f, -2147483647 - 1)));
}

}  // namespace
