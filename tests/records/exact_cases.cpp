// Writes the cases that the Fortran runtime and the engine both edit:
//   write_cases.txt: blocks "kind / format / count / values" (kind R: real
//     bits as an integer, I: an integer, A: a length line then a text line);
//   read_cases.txt: "kind count textlen / format / record length / record".
#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::mt19937_64 rng(20261221);

uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }

std::vector<uint32_t> reals_for(int d) {
  std::vector<uint32_t> v;
  auto add = [&](float x) { v.push_back(bits(x)); };
  // Whole exponent range: random bit patterns (NaNs and infinities included).
  for (int i = 0; i < 2000; ++i) v.push_back(static_cast<uint32_t>(rng()));
  // Magnitudes a file holds: random reals from 1e-6 to 1e7, both signs.
  std::uniform_real_distribution<double> ex(-6, 7);
  for (int i = 0; i < 1500; ++i) {
    float x = static_cast<float>(std::pow(10.0, ex(rng)));
    add((rng() & 1) ? -x : x);
  }
  // Exact binary ties at several decimal places: n/2, n/8, n/16, n/1024.
  for (int den : {2, 8, 16, 1024})
    for (int i = 0; i < 150; ++i) {
      float x = static_cast<float>(static_cast<double>(rng() % 200000) / den);
      add(x);
      add(-x);
    }
  // Next to a decimal half: the float nearest to (n + 1/2) 10^s and its
  // neighbours, for the last of d and of d + 1 significant digits (E, 1PE)
  // and for the last of d decimals (F).
  for (int i = 0; i < 240; ++i) {
    const int digits = std::min(9, std::max(1, d + i % 2));
    double n, scale;
    if (i % 3 == 2) {
      n = static_cast<double>(rng() % 10000000);
      scale = std::pow(10.0, -d);
    } else {
      const double lo = std::pow(10.0, digits - 1);
      n = lo + static_cast<double>(rng() % static_cast<uint64_t>(9 * lo));
      scale = std::pow(10.0, static_cast<int>(rng() % 25) - 12 - digits + 1);
    }
    const float x = static_cast<float>((n + 0.5) * scale);
    for (float y : {x, std::nextafter(x, 0.0f), std::nextafter(x, INFINITY)}) {
      add(y);
      add(-y);
    }
  }
  // Neighbours of powers of ten and of the rounding edges for d digits.
  for (int p = -12; p <= 12; ++p) {
    float t = static_cast<float>(std::pow(10.0, p));
    float h = static_cast<float>((1.0 - 0.5 * std::pow(10.0, -(d > 0 ? d : 1))) * std::pow(10.0, p));
    for (float c : {t, h}) {
      float a = c, b = c;
      for (int k = 0; k < 4; ++k) {
        add(a); add(-a); add(b);
        a = std::nextafter(a, 0.0f);
        b = std::nextafter(b, INFINITY);
      }
    }
  }
  // Values that round to a signed zero, and the fixed special values.
  for (float x : {-0.00001f, -0.00004999f, -0.00005f, -0.4f, -0.5f, -0.6f, 0.0f, -0.0f, INFINITY, -INFINITY,
                  NAN, -NAN, FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN, 1e-40f,
                  2.5f, 3.5f, 0.125f, 0.375f, 9.9995f, 99999.99f, 1e6f, -1e5f, 12345.678f, 123.45678f})
    add(x);
  return v;
}

std::vector<uint32_t> ints() {
  std::vector<uint32_t> v;
  for (int i = 0; i < 3000; ++i) v.push_back(static_cast<uint32_t>(rng()));
  std::uniform_int_distribution<int> small(-200000, 200000);
  for (int i = 0; i < 1000; ++i) v.push_back(static_cast<uint32_t>(small(rng)));
  for (int64_t x : {0LL, 1LL, -1LL, 9LL, -9LL, 10LL, -10LL, 99LL, -99LL, 999LL, 9999LL, 99999LL, -99999LL,
                    999999LL, -999999LL, 1000000LL, 99999999LL, -9999999LL, 999999999LL, 2147483647LL,
                    -2147483647LL, -2147483648LL})
    v.push_back(static_cast<uint32_t>(static_cast<int32_t>(x)));
  return v;
}

void write_cases() {
  FILE* f = std::fopen("write_cases.txt", "w");
  const char* real_formats[] = {
      "(F10.4)", "(F10.0)", "(F5.2)", "(F10.3)", "(F8.2)", "(F4.1)", "(F3.0)", "(F12.6)", "(F0.3)",
      "(E16.8)", "(E14.6)", "(E13.5)", "(E10.3)", "(E9.3)", "(E12.4E3)", "(E10.2E1)",
      "(1PE14.6)", "(1PE10.3)", "(2PE14.6)", "(-1PE14.6)", "(1PE8.1)", "(D16.8)",
      "(G12.4)", "(G14.6)", "(G10.3)", "(G12.4E3)", "(1PG12.4)", "(1PF10.3)", "(-2PF10.3)",
      "(SP,F10.4)", "(SP,1PE14.6)", "(1X,1PE10.3)", "(5(E14.6,1X))",
      "(F20.10)", "(F50.40)", "(-5PF12.3)", "(-3PF10.2)", "(-1PF6.0)", "(E30.20)", "(1PE40.30)", "(G20.12)", "(F45.0)",
  };
  for (const char* fmt : real_formats) {
    int d = 0;
    const char* dot = std::strchr(fmt, '.');
    if (dot) d = std::atoi(dot + 1);
    auto v = reals_for(d);
    std::fprintf(f, "R\n%s\n%zu\n", fmt, v.size());
    for (uint32_t b : v) std::fprintf(f, "%d\n", static_cast<int32_t>(b));
  }
  const char* int_formats[] = {"(I5)", "(I6)", "(I8)", "(I9)", "(I10)", "(I11)", "(I3)", "(I1)", "(I6.6)",
                               "(I3.3)", "(I8.4)", "(I5.0)", "(I0)", "(SP,I6)", "(1X,I5)", "(G12.4)",
                               "(I20)", "(I12.10)", "(I17)", "(I16)", "(SP,I16)"};
  auto iv = ints();
  for (const char* fmt : int_formats) {
    std::fprintf(f, "I\n%s\n%zu\n", fmt, iv.size());
    for (uint32_t b : iv) std::fprintf(f, "%d\n", static_cast<int32_t>(b));
  }
  const char* texts[] = {"", "a", "OKR ", "SA2", "abcdefghij", " lead", "trail  ",
                         "SD m Sample-detector distance ", "x'y\"z"};
  for (const char* fmt : {"(A)", "(A1)", "(A3)", "(A4)", "(A30)", "(A40)", "(G8.2)"}) {
    std::fprintf(f, "A\n%s\n%zu\n", fmt, sizeof texts / sizeof *texts);
    for (const char* t : texts) std::fprintf(f, "%zu\n%s\n", std::strlen(t), t);
  }
  std::fclose(f);
}

// A random decimal text as a file might hold it.
std::string number_text() {
  std::string s;
  if (rng() % 3 == 0) s += (rng() & 1) ? '-' : '+';
  int nd = 1 + static_cast<int>(rng() % 12);
  int point = static_cast<int>(rng() % (nd + 2)) - 1;  // -1: no point
  for (int i = 0; i < nd; ++i) {
    if (i == point) s += '.';
    s += static_cast<char>('0' + rng() % 10);
  }
  if (point == nd) s += '.';
  switch (rng() % 5) {
    case 0: break;
    case 1: s += 'E'; break;
    case 2: s += 'e'; break;
    case 3: s += 'D'; break;
    case 4: s += ""; break;
  }
  if (s.back() == 'E' || s.back() == 'e' || s.back() == 'D' || rng() % 4 == 0) {
    int e = static_cast<int>(rng() % 100) - 52;
    char b[8];
    std::snprintf(b, sizeof b, "%+d", e);
    s += b;
  }
  return s;
}

void read_cases() {
  FILE* f = std::fopen("read_cases.txt", "w");
  auto one = [&](int kind, int n, int tl, const std::string& fmt, const std::string& rec) {
    std::fprintf(f, "%d %d %d\n%s\n%zu\n%s\n", kind, n, tl, fmt.c_str(), rec.size(), rec.c_str());
  };
  const char* texts[] = {
      "1.5+3", "12345", "1 2 .5", "1.2.3", "abc", "1e", "--1", ".", "-", "+", "", "   ", "inf", "-Infinity",
      "nan", "NaN(x1)", "nan()", "in f", "inf x", "1e50", "-1e50", "1e-50", "1.5 e 3", "1.5d3", "1.5D+3",
      "1.5q3", "e5", "1.5e+", "1,5", "12,34", "1e9999", "1e10000", "-0", "-0.0", "1.4e-45", "7e-46",
      "1.17549435e-38", "3.4028235e38", "3.4028236e38", "1e39", "0.1", "1.", ".5", "5", "-.5e-1",
      "   1.25", "1.25   ", " - 1 . 2 5 ", "0.000000000000000000000000000000000000000000001",
      "12345678901234567890", "1.0000000596046448", "1.00000006", "16777217", "2147483647",
      "-2147483648", "2147483648", "9999999999", "+ 5", "1 2", "1e3", "0x10", "12,3", "3.", "1+", "1.5-2",
  };
  const char* real_formats[] = {"(F10.4)", "(E16.8)", "(E10.3)", "(F5.2)", "(G12.4)", "(1PF10.4)", "(BZ,F10.4)",
                                "(F10.0)"};
  const char* int_formats[] = {"(I8)", "(I10)", "(I3)", "(BZ,I5)", "(G10.0)"};
  for (const char* t : texts) {
    for (const char* fm : real_formats) one(2, 1, 0, fm, t);
    for (const char* fm : int_formats) one(1, 1, 0, fm, t);
  }
  for (int i = 0; i < 4000; ++i) {
    std::string t = number_text();
    one(2, 1, 0, i % 2 ? "(E16.8)" : "(F10.4)", t);
    if (i % 4 == 0) one(2, 1, 0, "(E30.8)", t);
  }
  // Texts in the shapes the runtime writes E and 1PE fields in (d.ddd and
  // 0.dddd before the exponent), next to the midpoint of two floats, so that
  // the last digits decide the rounding.
  std::uniform_int_distribution<uint32_t> normal(0x0D000000u, 0x72000000u);  // about 1e-30 to 1e30
  for (int i = 0; i < 3000; ++i) {
    const float f = std::bit_cast<float>(normal(rng));
    const double mid = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
    const int sig = 4 + i % 5;
    char b[64];
    std::snprintf(b, sizeof b, "%.*E", sig - 1, mid);
    std::string t = b;
    if (i % 7 == 3) {  // 0.ddddddddE+xx: the same digits one decade up
      std::snprintf(b, sizeof b, "%.7E", mid);
      std::string digits = std::string(1, b[0]) + std::string(b + 2, 7);
      const int ex = std::atoi(b + 10) + 1;
      std::snprintf(b, sizeof b, "0.%sE%c%02d", digits.c_str(), ex < 0 ? '-' : '+', ex < 0 ? -ex : ex);
      t = b;
    }
    if (rng() & 1) t = "-" + t;
    const std::string fmt = "(E" + std::to_string(t.size() + i % 3) + "." + std::to_string(sig - 1) + ")";
    one(2, 1, 0, fmt, std::string(i % 3, ' ') + t);
  }
  // Integer fields of 8 columns as counts are written (blanks, then digits)
  // and damaged: a sign, a blank, a comma or a character near the digits
  // (! ( ) . / differ from digits in one bit) at random columns.
  const char odd[] = " -+,!()./:";
  for (int i = 0; i < 3000; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%8d", static_cast<int>(rng() % 100000000) >> (rng() % 24));
    std::string t(b);
    for (int k = static_cast<int>(rng() % 4) - 1; k > 0; --k) t[rng() % 8] = odd[rng() % (sizeof odd - 1)];
    one(1, 1, 0, "(I8)", t);
    if (i % 10 == 0) one(1, 2, 0, "(10i8)", t + t);
  }
  // Several fields, short records, commas in a record.
  one(1, 2, 0, "(2I5)", "12,34");
  one(1, 2, 0, "(2I5)", "   12   ");
  one(2, 3, 0, "(3E10.3)", "1.5,2.5,,3.5");
  one(2, 2, 0, "(F10.4,3X,F5.1)", "    0.5000 ! 2.5");
  one(1, 3, 0, "(1X,I5,T2,I2,TL1,I3)", " 12345");
  // Texts: A and Aw against the target length, short and long records.
  for (const char* fm : {"(A)", "(A2)", "(A4)", "(A6)", "(A10)", "(6X,A3)", "(G6.0)"})
    for (const char* r : {"", "ab", "abcd", "abcdef", "abcdefghijklmnop", "   x  "})
      for (int tl : {1, 4, 10}) one(3, 1, tl, fm, r);
  one(3, 3, 4, "(3A)", "SA2 run1234567sample");
  // Several records ('|' ends one): '/', reversion, what a read leaves.
  one(1, 12, 0, "(10i8)", "       1       2|       3|after");
  one(1, 0, 0, "(10i8)", "skipped|after");
  one(1, 0, 0, "(1x)", "skipped|after");
  one(1, 2, 0, "(I5/I5)", "    1|    2|after");
  one(1, 1, 0, "(I5/)", "    1|    2|after");
  one(2, 1, 0, "(F10.4/F10.4)", "1.5|2.5|after");
  one(1, 5, 0, "(2I5)", "    1    2|    3    4|    5|after");
  one(1, 5, 0, "(I5,(I5))", "    1    2|    3|    4|    5|after");
  one(1, 6, 0, "(I3,2(I2))", "  1 2 3|4 5|6 7|after");
  one(1, 2, 0, "(I5/I5)", "    1");
  one(1, 2, 0, "(T5,I2,TL4,I2)", "123456789|after");
  one(1, 1, 0, "(5X,I3)", "12|after");
  one(3, 3, 8, "(A/A,A)", "first|second line|after");
  one(5, 6, 0, "list", "1 2|3|4 5 6 7|after");
  one(5, 6, 0, "list", "1 2|3 /|4 5|after");
  one(5, 3, 0, "list", "|  |1,|2|3 9|after");
  one(5, 3, 0, "list", "1 2");
  one(6, 2, 6, "list", "'ab|cd' x|after");
  // List-directed: each line alone, and as the dialogue reads it, typed
  // part then a default tail.
  const char* lines[] = {
      "1.5 2", "", "1 2 /", "1,,3", "1 2 3 4 5 6 7 8", "abc", "1e2", "2*3.5 1d1 -.5E-1", "2* 7", "3 4", "1.5",
      ",5", " , ,", "1 , 2", "1,2,", "5/", "1+2", "1.e2", ".5", ".", "+", "-5", "1e", "0*5", "2*", "*5",
      "3*1,2", "'ab' 'c''d'", "ab cd", "\"x y\",z", "1\t2", "inf nan -Infinity", "1e50", "1e-50",
      "2147483648", "-2147483648", "12345678901", "1.5e3.2", "1.5 abc", "7,", "1/2", "1 2 3 4 5 6,", ", 1",
  };
  for (const char* t : lines) {
    std::string typed(t), flt = typed, itail = typed;
    flt.resize(80, ' ');
    flt += " 0,0,0,0,0,0 /";
    itail.resize(60, ' ');
    itail += " 0,0,0,0/";
    one(5, 6, 0, "list", typed);
    one(5, 6, 0, "list", flt);
    one(4, 4, 0, "list", typed);
    one(4, 4, 0, "list", itail);
    one(6, 3, 4, "list", typed);
  }
  std::fclose(f);
}

}  // namespace

int main() {
  write_cases();
  read_cases();
  return 0;
}
