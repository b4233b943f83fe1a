// The text formats (canSAS 1-D XML, ORSO, plain columns): what their readers
// and writers share, and the recognisers that detect() calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/publish.h"  // file_error, publish, slurp
#include "reducelib/files.hpp"

namespace reducelib::formats {

// Recognisers on the first bytes of a file (4 kB are plenty). They say
// whether the file is of the kind; the reader then says what is wrong with
// it. Ask is_columns last: a suite curve file also holds lines of numbers.
bool is_cansas(std::string_view head);   // an XML document whose root is SASroot
bool is_orso(std::string_view head);     // first line "# # ORSO reflectivity data file"
bool is_pdh(std::string_view head);      // a PDH header: 8 integers, then 2 lines of 5 numbers
bool is_columns(std::string_view head);  // text with a line of 2 to 7 numbers

// Text files are read whole; one larger than this is refused.
inline constexpr size_t kMostTextBytes = size_t{1} << 30;

// The whole text of a column file (curve or 2-D table): refused when it
// holds NUL bytes, as no text file of columns does.
Result<std::string> column_text(const std::string& path);

// A canSAS XML file's tree holds, outside the Idata rows, at most this many
// nodes (elements, attributes, pieces of text) of the parts the reader
// reads; a file with more is refused.
inline constexpr size_t kMostXmlNodes = 500000;

// What every writer checks first: Q, I and dI of the same length, and a
// run from 1 to 999999 (the way back refuses any other).
std::optional<Error> curve_error(const Curve& c, const std::string& path);

// Q resolution of every point of a SANS curve (pinhole_qdev), or empty
// when there is none.
std::vector<float> qdev_of(const Curve& c);

// The lines "Q I dI [dQ]" of the points, each value in full precision
// (text that reads back to the same 32-bit real); dQ when dq is not empty.
std::string data_lines(const Curve& c, const std::vector<float>& dq);

// A text that goes on one line of a text file: refused when it holds a line
// end (the line would read back as two).
bool one_line(std::string_view s);

// The lines of a text, with the line ends the Fortran runtime takes (LF,
// CR LF, a CR alone); an empty last line is not a line.
std::vector<std::string_view> text_lines(std::string_view s);

// Our own texts in formats that hold Unicode text: each byte from 0x80 up
// is written as the character of the same code (Latin-1), and read back
// here; nothing when the text holds a character above 0xFF.
std::string latin1_to_utf8(std::string_view bytes);
std::optional<std::string> bytes_of(std::string_view utf8);

// A UTF-8 byte-order mark at the start of a text is no part of its first line.
std::string_view without_bom(std::string_view s);

// Points as a file gives them, before they become a curve's.
struct RawPoints {
  std::vector<double> q, i, di;
  bool has_di = true;
  // Where each point stands in the file, for the messages: row_word and
  // row[k] ("line 12", "SASentry 1, Idata 3"); no row: "point k+1".
  std::string row_word = "point";
  std::vector<size_t> row;
  std::string where(size_t k) const;
};

// Puts the points into c. Refused (the problem returned, naming the point):
// a value that overflows a 32-bit real, and in a foreign file a negative Q.
// Dropped, each count in a note that begins with where: points with a
// value that is not a finite number and, in a foreign file, points at
// Q = 0; a missing dI is written as 0, with a note.
std::optional<std::string> take_points(Curve& c, const RawPoints& p, bool foreign,
                                       const std::string& where, std::vector<std::string>* notes);

// What a refusal of an overflowing value says after its row: "<what>
// <value> overflows a 32-bit real".
std::string overflow_problem(std::string_view what, std::string_view value);

// The descriptor names of a mode (40; a curve file stores the first 32).
const std::vector<std::string>& names_for(bool reflectometry);

// The numbers of a line of a column file when every field is one, else
// none (fields separated by commas, semicolons, or blanks and tabs).
std::vector<double> line_numbers(std::string_view line);

// What a column file holds instead of scattering data, when its header
// says so: a line naming its columns with the first no Q ("X Y Z ...",
// "r p(r)", "radius weight", "2theta I"), or a header of a vector field on a
// mesh. first_row: the line (from 0) where the data begin. Nothing for a
// file without such a header, which is taken as what it is asked for.
// The text reads on after "holds no I(Q) curve: " (or map).
std::optional<std::string> not_scattering(const std::vector<std::string_view>& lines,
                                          size_t first_row, size_t columns);

// A column file whose data are Qx Qy I [dI ...] (formats/table2d.cpp).
bool is_2d_table(std::string_view text);

// A whole text as a number: decimal or exponent form, an optional sign,
// "inf" and "nan" too, and the forms "1.#INF", "-1.#IND", "1.#QNAN" of some
// writers (non-finite values are dropped later, with a note). A value
// beyond the range of a double is an Overflow (v unset); one too small for
// it reads as 0.
enum class Parsed { Number, NotNumber, Overflow };
Parsed parse_number(std::string_view s, double& v);

}  // namespace reducelib::formats
