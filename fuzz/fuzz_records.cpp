// The record engine's input editing, list-directed input and format
// parsing, on any bytes. The first byte picks the mode.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "records/format.h"

namespace rec = rl::rec;

static const char* const kFormats[] = {
    "(8I10)", "(F10.4,3X,A30)", "(5E16.8)", "(8(1x,E10.3))", "(10i8)", "(80a1)",
    "(3a)", "(A4,6x,A3)", "(A4,2X,A20,4X,A30)", "(3(1PE14.6,1X))", "(8(I9,1X))",
    "(5(E14.6,1X))", "(2A40)", "(A)", "(a)", "(1x)"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  int32_t ints[64] = {};
  float reals[64] = {};
  char text[200];
  std::memset(text, ' ', sizeof text);
  switch (data[0] % 4) {
    case 0: {  // fixed formats against records
      const char* f = kFormats[(data[0] / 4) % (sizeof kFormats / sizeof *kFormats)];
      rec::TextSource src(in);
      rec::read(f, {rec::Is(ints, 7), rec::Rs(reals, 9), rec::As(text, 30, 3), rec::I(ints[60])}, src);
      break;
    }
    case 1: {  // list-directed
      rec::TextSource src(in);
      rec::read_list({rec::Rs(reals, 6), rec::Is(ints, 4), rec::A(text, 40)}, src);
      break;
    }
    case 2: {  // a format text from outside, used for output and input
      size_t nl = in.find('\n');
      std::string_view f = in.substr(0, nl == std::string_view::npos ? in.size() : nl);
      std::string_view body = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
      std::string out;
      float v[5] = {1.5f, -2.25e-7f, 3e30f, 0.0f, -0.0f};
      rec::write(rec::format(f), {rec::Rs(v, 5), rec::I(-7), rec::A("text"), rec::Is(ints, 3)}, out);
      rec::TextSource src(body);
      rec::read(rec::format(f), {rec::Rs(reals, 5), rec::I(ints[0]), rec::A(text, 10)}, src);
      break;
    }
    default: {  // one internal record, as the dialogue reads it
      rec::RecordSource src(in);
      rec::read_list({rec::Rs(reals, 20)}, src);
      break;
    }
  }
  return 0;
}
