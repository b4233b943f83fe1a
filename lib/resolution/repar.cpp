// repar: descriptor values of a map taken straight from a raw run.
#include <cmath>
#include <cstdlib>
#include <string>

#include "records/format.h"
#include "records/unit.h"
#include "reducelib/resolution.h"
#include "text/field.h"

extern "C" void repar_(float* res, const float* raw) {
  for (int k = 0; k < 40; ++k) res[k] = 0.0f;
  auto r = [raw](int i) { return raw[i - 1]; };
  res[0] = r(15);
  res[1] = r(51);
  res[2] = r(52);
  res[3] = 1.0f;
  res[4] = r(26);
  res[5] = r(53);
  res[6] = r(58);
  res[7] = 1.0f;
  res[9] = r(5);
  res[10] = 180.0f;
  res[12] = r(54);
  res[13] = std::fabs(r(68) - r(69));
  res[14] = std::fabs(r(71) - r(70));
  res[15] = r(73);
  res[16] = r(74);
  res[17] = r(55);
  res[18] = r(56);
  res[19] = r(65);
  res[20] = r(31);
  res[23] = r(3) / 10.0f;
}

namespace {

// Overrides found at the first call of the viewer form, -1 = not given:
// source x, source y, sample x, sample y (mm), spread (%), collimation (m).
struct Overrides {
  bool set_up = false;
  float o[6] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
};
Overrides g_over;

void set_up() {
  namespace rec = rl::rec;
  g_over.set_up = true;
  char field[60];
  const char* v = std::getenv("SAS_RESOLUTION");
  rl::assign(field, v ? v : "");
  field[59] = '/';  // the list always ends here
  float o[6] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
  rec::RecordSource src(std::string_view(field, 60));
  if (rec::read_list({rec::Rs(o, 6)}, src) != rec::kOk)
    return;  // not a list of numbers: nothing given
  int given = 0;
  for (int k = 0; k < 6; ++k)
    if (o[k] >= 0.0f) {
      g_over.o[k] = o[k];
      ++given;
    }
  if (given == 0) return;
  std::string msg(" Resolution data from environment variable \n SAS_RESOLUTION contains ");
  msg.append(field, 59);
  msg.append("\n Source_x_mm Source_y_mm Sample_x_mm Sample_y_mm %Dlambda/lambda collimation_m\n");
  rl::unit::write(16, msg);
}

}  // namespace

extern "C" void reparv_(float* res, const float* raw) {
  if (!g_over.set_up) set_up();
  repar_(res, raw);
  static constexpr int kEntry[6] = {14, 15, 16, 17, 13, 7};
  for (int k = 0; k < 6; ++k)
    if (g_over.o[k] >= 0.0f) res[kEntry[k] - 1] = g_over.o[k];
}
