// askflt, askflta, askint: values from one typed line, read list-directed
// from a work record whose fixed tail supplies zeros for every value not
// typed. A line that does not read is refused and read again.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "records/format.h"
#include "records/unit.h"
#include "reducelib/detector.h"
#include "text/field.h"

namespace {

using rl::rec::In;

// Tails after the typed part, each blank-padded to its width.
std::string tail(std::string_view t, size_t width) {
  std::string s(t);
  s.resize(std::max(width, s.size()), ' ');
  return s;
}

// One request. load() resets the working copies from the caller's
// values as they were at entry and gives the places to read; the values
// reach the caller only when a line read cleanly, so a refused line leaves
// nothing behind and a null value keeps what the caller had.
template <class Load>
bool ask(int typed, const std::string& tail_text, std::string_view message, Load load) {
  ttyio_.status = 0;
  if (rl::dialogue::interrupted()) {
    ttyio_.status = -1;
    return false;
  }
  std::string work(static_cast<size_t>(typed), ' ');
  work += tail_text;
  rl::Field part(work.data(), typed);
  std::string rec;
  for (;;) {
    rl::dialogue::flush_before_read(ttyio_.lunin);
    if (rl::unit::read(ttyio_.lunin, rec) != 0) {
      ttyio_.status = -1;
      return false;
    }
    part.set(rec);
    rl::rec::RecordSource src(work);
    std::span<const In> items = load();
    if (items.empty() || rl::rec::read_list(items, src) == rl::rec::kOk) return true;
    rl::unit::write(ttyio_.lunout, rl::rec::list_text(message));
  }
}

}  // namespace

extern "C" void askflt_(float* a, float* b, float* c, float* d, float* e, float* f) {
  static const std::string t = tail(" 0,0,0,0,0,0 /", 40);
  float* args[6] = {a, b, c, d, e, f};
  float v[6];
  In item = rl::rec::Rs(v, 6);
  auto load = [&] {
    for (int i = 0; i < 6; ++i) v[i] = *args[i];
    return std::span<const In>(&item, 1);
  };
  if (ask(80, t, "%F INPUT ERROR - RETYPE VALUES", load))
    for (int i = 0; i < 6; ++i) *args[i] = v[i];
}

// The tail holds 20 zeros; for n above 20 it holds n, so that the record
// never runs out and every value not typed is 0.0, as for n up to 20.
extern "C" void askflta_(const int32_t* n, float* vals) {
  static const std::string t20 = tail("  20*0.", 40);
  int nv = std::max(*n, 0);
  std::string t = nv > 20 ? tail("  " + std::to_string(nv) + "*0.", 40) : t20;
  std::vector<float> v(static_cast<size_t>(nv));
  In item = rl::rec::Rs(v.data(), nv);
  auto load = [&] {
    std::copy_n(vals, nv, v.begin());
    return std::span<const In>(&item, nv > 0 ? 1 : 0);
  };
  if (ask(80, t, "%F INPUT ERROR - RETYPE VALUES ", load)) std::copy_n(v.begin(), nv, vals);
}

extern "C" void askint_(int32_t* i, int32_t* j, int32_t* k, int32_t* l) {
  static const std::string t = tail(" 0,0,0,0/", 60);
  int32_t* args[4] = {i, j, k, l};
  int32_t v[4];
  In item = rl::rec::Is(v, 4);
  auto load = [&] {
    for (int m = 0; m < 4; ++m) v[m] = *args[m];
    return std::span<const In>(&item, 1);
  };
  if (ask(60, t, "%I INPUT ERROR - RETYPE VALUES", load))
    for (int m = 0; m < 4; ++m) *args[m] = v[m];
}
