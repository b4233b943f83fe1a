// Units met in files from the field: read leniently, every spelling of a
// unit the readers know (case and exponent forms, "1/A", "A^-1", "Å⁻¹",
// "1/Angstrom", "nm^-1", vendor forms such as "n_m^-1"), with the factor to
// the suite's units. A suite curve holds Q in 1/A; I on an absolute scale is
// held in 1/cm, any other intensity as the file gives it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib::formats {

// The factor that takes a Q in `unit` to 1/A (1/nm gives 0.1, 1/m 1e-10).
// Any text that is no inverse length is refused, the message naming it
// ("unknown Q unit \"1/furlong\""); so is "": a caller whose file states
// no unit decides what Q is and says so itself.
Result<double> q_unit_factor(std::string_view unit);

// What an intensity unit means for the values read with it. Only a
// cross-section per volume (1/cm, 1/m, 1/mm, per steradian or not) is
// converted, to 1/cm; every other unit keeps the values as they are and is
// named: per mass (m2/g, cm2/g), arbitrary units and counts, and any text
// not known (electron units, counts per area, 1/A, misspellings), which is
// never a reason to refuse a file.
enum class IntensityKind {
  Absolute,   // 1/cm, 1/m, 1/mm (also per steradian, cm2/cm3): converted to 1/cm
  PerMass,    // m2/g, cm2/g: kept
  Arbitrary,  // arbitrary, a.u., counts, none, "" (not stated): kept
  Other,      // any other text: kept, named
};

struct IntensityUnit {
  IntensityKind kind = IntensityKind::Other;
  double factor = 1.0;   // Absolute: takes the values to 1/cm; otherwise 1
  std::string text;      // the unit as the file spells it, blanks trimmed
  std::string standard;  // the NXcanSAS spelling of what the values are in after
                         // the factor: "1/cm", "m2/g", "cm2/g", else "arbitrary"
};

IntensityUnit intensity_unit(std::string_view unit);

// The intensity unit of an imported curve travels in one of its extra
// lines, "I unit: 1/cm" (after the conversion) or "I unit: <the unit as
// the file spells it>" for values kept as they are, so that an export can
// state it again. No line for a file that states no unit ("").
inline constexpr std::string_view kIntensityLinePrefix = "I unit: ";
std::optional<std::string> intensity_line(const IntensityUnit& u);  // at most 80 characters
// The unit of the first such line, nothing when there is none.
std::optional<IntensityUnit> intensity_of(const std::vector<std::string>& extra_lines);

// The unit of I that an export states: the one the curve records (its
// standard spelling), else "arbitrary": a suite curve does not say whether
// it is on an absolute scale.
std::string stated_intensity_unit(const std::vector<std::string>& extra_lines);

// The extra lines with the intensity line saying unit (one of
// is_intensity_unit's), in place of one there was; false when there is no
// room for it (most lines).
bool set_intensity_line(std::vector<std::string>& extra_lines, std::string_view unit,
                        size_t most);

// Metres per unit of a length (m, cm, mm, um, nm, A in their spellings, and
// the vendor forms "m_m", "n_m"); refused naming the unit.
Result<double> length_unit_factor(std::string_view unit);

// A temperature in kelvin from K, degrees Celsius or Fahrenheit in their
// spellings; refused naming the unit.
Result<double> to_kelvin(double value, std::string_view unit);

}  // namespace reducelib::formats
