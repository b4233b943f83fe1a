// The record engine's input editing against gfortran's own READ on the same
// record: the same outcome (read, end, error) and the same values, bit for
// bit. Byte 0 picks the format and the count; the rest is the input: the
// records of a file for the formatted reads of the file units, one internal
// record for the list-directed reads of the dialogue.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "records/format.h"

namespace rec = rl::rec;

extern "C" {
void rlpeer_internal_(const char* fmt, const char* rec, const int32_t* kind, const int32_t* n,
                      int32_t* ivals, float* rvals, int32_t* ios, size_t fmt_len, size_t rec_len);
void rlpeer_file_(const char* fmt, const char* name, const int32_t* kind, const int32_t* n,
                  int32_t* ivals, float* rvals, int32_t* ios, size_t fmt_len, size_t name_len);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rlfuzz::private_dir("editing");
  return 0;
}

namespace {

struct Form {
  const char* text;
  int32_t kind;  // 0 integers, 1 reals
};
// The numeric formats the readers use; "*" is list-directed.
constexpr Form kForms[] = {
    {"(8I10)", 0},          {"(10i8)", 0},          {"*", 0},
    {"(5E16.8)", 1},        {"(8(1x,E10.3))", 1},   {"(3(1PE14.6,1X))", 1},
    {"(F10.4)", 1},         {"(5(E14.6,1X))", 1},   {"*", 1},
    {"(F10.4,3X,F10.0)", 1}};
constexpr int kForms_n = sizeof kForms / sizeof *kForms;

// Repeat counts as the dialogue meets them (r*c, r a positive integer of
// one or two digits after a separator): gfortran 12 also takes forms such as
// ".*" for a null, and refuses a null repeated more times than values remain.
bool plain_repeats(std::string_view t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '*') continue;
    size_t b = i;
    while (b > 0 && t[b - 1] >= '0' && t[b - 1] <= '9') --b;
    if (b == i || i - b > 2 || t[b] == '0' || (b > 0 && t[b - 1] != ' ' && t[b - 1] != ','))
      return false;
  }
  return true;
}

// Runs of more than nine digits: gfortran wraps a long exponent in 32 bits
// (1E4294967297 under E40.8 reads as 1E-7), where the engine refuses it.
bool short_digit_runs(std::string_view t) {
  int run = 0;
  for (char c : t) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > 9) return false;
  }
  return true;
}

int outcome(int ios) { return ios == 0 ? 0 : ios < 0 ? -1 : 1; }

void compare(const char* where, int engine, int32_t peer_ios, const int32_t* ie,
             const int32_t* ip, const float* re, const float* rp, int n) {
  const int peer = outcome(peer_ios);
  if (engine != peer) {
    std::fprintf(stderr, "%s: engine status %d, gfortran iostat %d\n", where, engine, peer_ios);
    rlfuzz::fault("outcome differs from gfortran");
  }
  if (engine != 0) return;  // after a failure the values are not defined
  if (std::memcmp(ie, ip, sizeof(int32_t) * static_cast<size_t>(n)) != 0 ||
      std::memcmp(re, rp, sizeof(float) * static_cast<size_t>(n)) != 0) {
    for (int i = 0; i < n; ++i)
      std::fprintf(stderr, "%s value %d: engine %d / %a, gfortran %d / %a\n", where, i + 1, ie[i],
                   static_cast<double>(re[i]), ip[i], static_cast<double>(rp[i]));
    rlfuzz::fault("values differ from gfortran");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 400) return 0;
  const Form& f = kForms[data[0] % kForms_n];
  const int32_t n = 1 + (data[0] / kForms_n) % 12;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool list = f.text[0] == '*';
  // gfortran reads a record from a NUL on as blanks (a NUL-filled line is a
  // row of zeros); the engine refuses the field, as a damaged file should be.
  if (text.find('\0') != std::string_view::npos) return 0;
  // gfortran 12 takes ';' for a separator under the decimal point too (later
  // versions refuse it, as the standard says); the engine refuses it.
  if (list && text.find(';') != std::string_view::npos) return 0;
  // Typed lines are compared in printable ASCII: gfortran's list-directed
  // read takes some bytes above 127 for the end of the record.
  if (list)
    for (char c : text)
      if (c < 32 || c > 126) return 0;
  if (list && !plain_repeats(text)) return 0;
  if (!short_digit_runs(text)) return 0;
  // Known: the engine reads a quoted '4' for a number, gfortran refuses it.
  if (list && text.find_first_of("'\"") != std::string_view::npos) return 0;
  // gfortran takes any text in the brackets of "nan(...)", brackets too.
  if (list && text.find('(') != std::string_view::npos) return 0;

  int32_t ie[12], ip[12];
  float re[12], rp[12];
  auto preset = [&] {
    for (int i = 0; i < 12; ++i) {
      ie[i] = ip[i] = 1000 + i;
      re[i] = rp[i] = 0.5f + static_cast<float>(i);
    }
  };
  const rec::In items = f.kind == 0 ? rec::Is(ie, n) : rec::Rs(re, n);

  // List-directed: one internal record, as the dialogue reads its work
  // buffer (a text field, never empty).
  if (list && !text.empty() && text.find('\n') == std::string_view::npos) {
    preset();
    rec::RecordSource src(text);
    int st = list ? rec::read_list({items}, src) : rec::read(f.text, {items}, src);
    int32_t ios = 0;
    rlpeer_internal_(f.text, text.data(), &f.kind, &n, ip, rp, &ios, std::strlen(f.text),
                     text.size());
    // The dialogue tells only a line read from one refused: an end of the
    // record and a bad value are both a refusal there.
    compare("internal", st == rec::kOk ? 0 : 1, ios == 0 ? 0 : 1, ie, ip, re, rp, n);
  }

  // The records of a file, with the formatted forms only, the last record
  // ended (gfortran meets the end of the file early in a last record
  // without its line end when a field ends at a comma).
  // Record ends (a CR before the LF) are the readers' own sources' concern.
  if (!list && text.find('\r') == std::string_view::npos) {
    preset();
    std::string file(text);
    if (file.empty() || file.back() != '\n') file += '\n';
    rlfuzz::put_file("rec.txt", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    rec::TextSource src(file);
    int st = rec::read(f.text, {items}, src);
    int32_t ios = 0;
    rlpeer_file_(f.text, "rec.txt", &f.kind, &n, ip, rp, &ios, std::strlen(f.text), 7);
    compare("file", outcome(st), ios, ie, ip, re, rp, n);
  }
  return 0;
}
