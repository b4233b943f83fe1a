// The suite's descriptors in the standard formats, for every format alike.
//
// Two ways a descriptor travels:
//  - its standard place (SASdetector SDD, SASsource wavelength, ...), with
//    the unit of the standard, when the table below has one and the value is
//    set (a zero descriptor is "not set": no standard field);
//  - the free-form places (SASprocess terms and notes, an ORSO extension
//    key): every stored descriptor as a term, and notes for the history, the
//    extra lines and parameters, the instrument, the mode, and the title and
//    run where a format has no place of its own. A reader that finds them
//    rebuilds the curve exactly from them; a foreign file without them gets
//    its descriptors from the standard places only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib::formats {

// The groups of the standard metadata (NXcanSAS canSAS_class, canSAS XML
// element); apertures are told apart by their name.
enum class Group { Detector, Source, Collimation, SourceAperture, SampleAperture, Sample };

// Group class name in NXcanSAS ("SASdetector", ...; both apertures are
// "SASaperture") and the aperture name ("source", "sample"; "" otherwise).
const char* group_class(Group g);
const char* aperture_name(Group g);

// How a descriptor value becomes the value of its standard place.
enum class Conversion {
  Same,            // same number, same unit
  CmToMm,          // descriptor in cm, place in mm (x 10)
  PercentOfWavelength,  // descriptor in % FWHM, place the absolute FWHM in A
};

// One descriptor entry with a standard place (SANS mode).
struct Place {
  int entry;              // descriptor entry, from 1
  Group group;
  const char* nx_field;   // NXcanSAS dataset in the group
  const char* xml_path;   // canSAS XML element below the group ("beam_center/x")
  const char* unit;       // unit of the standard place ("mm", "m", "A", "K", "none")
  Conversion conversion;
};

// The table: entries 2, 3, 5, 6, 7, 13 to 19, 21, 22, 23.
const std::vector<Place>& places();

// Entries of the wavelength and of its spread (the spread's conversion needs
// the wavelength).
inline constexpr int kWavelengthEntry = 6;
inline constexpr int kSpreadEntry = 13;

// Descriptor value (entry from 1) of a list, 0 beyond its end.
float descriptor(const std::vector<Descriptor>& d, int entry);

// The value a place gets from the descriptors; nothing when the descriptor
// is not set (0), or, for the spread, when the wavelength is not set.
std::optional<double> to_place(const Place& p, const std::vector<Descriptor>& d);

// The descriptor value from a place's value (in the place's unit); the
// spread needs the wavelength in A (nothing when it is 0).
std::optional<float> from_place(const Place& p, double value, double wavelength_a);

// ---- Free-form encoding --------------------------------------------------

// A named value with its unit, as a SASprocess term.
struct Term {
  std::string name;   // the descriptor name exactly
  std::string unit;   // the unit word of the name ("m", "cms", "%", ...; "none")
  std::string value;  // text that reads back to the same float ("%.9g")
};

struct FreeForm {
  std::vector<Term> terms;         // descriptors 1 to 32, in entry order
  std::vector<std::string> notes;  // "reducelib <key>: <value>" lines
};

// Keys of the notes (after the "reducelib " prefix).
//   mode: SANS | reflectometry       (always first; marks the encoding)
//   instrument: <text>
//   title: <text>, run: <n>          (only when with_title_run)
//   history program: / history date: / history mask: <text>
//   extra line: <text>               (one per line, in order)
//   extra parameter: <%.9g>          (one per parameter, in order)
inline constexpr std::string_view kNotePrefix = "reducelib ";

// The unit word of a descriptor name: the first of its words that is a
// unit ("SD m Sample-detector distance" -> "m", "counting time secs" ->
// "secs"); "none" when it has none.
std::string unit_word(std::string_view name);

// The history date of the suite (" 5-Mar-2009 14:03:22") as ISO 8601
// ("2009-03-05T14:03:22", local time as the suite writes it); nothing when
// the text is no such date.
std::optional<std::string> iso_date(std::string_view suite_date);

// Now, in ISO 8601 with the offset of local time ("2027-01-02T00:10:00+00:00").
std::string iso_now();

// Float as text that reads back to the same float.
std::string float_text(float v);
// Text to float, the whole text or nothing.
std::optional<float> parse_float(std::string_view s);

// The free-form places of a curve (the first 32 descriptors, as its file)
// or map (all of them).
FreeForm encode(const Curve& c, bool with_title_run);
FreeForm encode(const Map& m, bool with_title_run);

// Rebuilds a curve from the free-form places: true when the notes carry the
// encoding (then descriptors, history, extra lines and parameters,
// instrument, mode, and title/run when present, are set from them). A
// malformed encoding sets *problem and returns false.
bool decode(const FreeForm& f, Curve& c, std::string* problem = nullptr);
bool decode(const FreeForm& f, Map& m, std::string* problem = nullptr);

// Values read from a foreign file's standard places, by entry (0 = absent).
struct PlaceValues {
  std::vector<std::pair<const Place*, double>> found;  // value in the place's unit
};

// Descriptors of a foreign curve: the 32 names of the mode (pass
// sans_names() or reflectometry_names()), values from the standard places
// (with the conversions back), every other entry 0. In reflectometry mode
// only the entries whose names mean the same as the SANS places are set.
std::vector<Descriptor> from_places(const PlaceValues& v, bool reflectometry,
                                    const std::vector<std::string>& names);

// The one note for what a foreign file holds without a place among the
// descriptors: "<where>: <what> without a place in a suite curve (map),
// not kept: a, b, c" (what: "header values", "sample and instrument
// items"). Nothing when names is empty.
std::optional<std::string> not_kept_note(const std::string& where, std::string_view what,
                                         bool map, const std::vector<std::string>& names);

// The note for a foreign file's Q resolution (names: "Qdev", "dQw,dQl").
std::string resolution_note(const std::string& where, const std::string& names);

// ---- Units ---------------------------------------------------------------

// Factor that takes a Q value in `unit` to 1/A ("1/A", "1/angstrom", "A^-1",
// "1/nm", "1/m", ...); an unknown unit is refused with a message naming it.
Result<double> q_to_inverse_angstrom(std::string_view unit);

// Factor that takes a length in `unit` to metres (m, cm, mm, nm, A,
// angstrom, um).
Result<double> length_to_metre(std::string_view unit);

// A length from one unit to another ("mm" -> "m").
Result<double> convert_length(double value, std::string_view from, std::string_view to);

// Intensity unit: "1/cm" (also "cm^-1", "1/cm^1") gives factor 1, "1/m"
// gives 0.01; counts, arbitrary units and "" are kept as they are
// (factor 1, *kept set to the text); anything else is refused.
Result<double> intensity_factor(std::string_view unit, std::string* kept = nullptr);

}  // namespace reducelib::formats
