// ORSO reflectivity text files (".ort"): a YAML header, every line behind
// "# ", then lines of numbers. The header takes the wavelength and its
// spread; every descriptor and note of the curve also goes under
// reduction.reducelib, which ORSO readers keep, so the way back is exact.
// The header is read with libyaml, the YAML library of Debian (libyaml-dev).
#include <yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "curve/typed.h"  // title_text: the one title rule
#include "formats/metadata.h"
#include "formats/text.h"
#include "reducelib/formats.hpp"
#include "text/field.h"

namespace reducelib {
namespace formats {
namespace {

constexpr std::string_view kFirstLine =
    "# # ORSO reflectivity data file | 1.0 standard | YAML encoding | https://www.reflectometry.org/";
constexpr std::string_view kFirstLineStart = "# # ORSO reflectivity data file";

// A YAML double-quoted scalar that reads back to the same bytes: bytes
// outside printable ASCII are escaped as \xNN (code points up to 0xFF,
// which the reader of our own key turns back into bytes).
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20 || ch >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out + "\"";
}

// A number that a YAML 1.1 reader takes as a float (it wants a point).
std::string yaml_number(double v) {
  if (std::isnan(v)) return ".nan";
  if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
  std::string t = float_text(static_cast<float>(v));
  if (t.find_first_of(".") != std::string::npos) return t;
  const size_t e = t.find_first_of("eE");
  if (e == std::string::npos) return t + ".0";
  return t.substr(0, e) + ".0" + t.substr(e);
}

const Place* place_of(int entry) {
  for (const auto& p : places())
    if (p.entry == entry) return &p;
  return nullptr;
}

// ---- Reading the header --------------------------------------------------

// A loaded YAML document; nodes are looked up by path.
class Yaml {
 public:
  Yaml() { yaml_parser_initialize(&parser_); }
  ~Yaml() {
    if (loaded_) yaml_document_delete(&doc_);
    yaml_parser_delete(&parser_);
  }
  Yaml(const Yaml&) = delete;
  Yaml& operator=(const Yaml&) = delete;

  // False with *problem set when the text is not YAML.
  bool load(const std::string& text, std::string* problem) {
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    if (!yaml_parser_load(&parser_, &doc_)) {
      *problem = std::string(parser_.problem ? parser_.problem : "not YAML") + " (header line " +
                 std::to_string(parser_.problem_mark.line + 2) + ")";
      return false;
    }
    loaded_ = true;
    return true;
  }
  yaml_node_t* root() { return loaded_ ? yaml_document_get_root_node(&doc_) : nullptr; }
  yaml_node_t* node(int index) { return yaml_document_get_node(&doc_, index); }

  // The value under key in a mapping, or nothing.
  yaml_node_t* get(yaml_node_t* map, std::string_view key) {
    if (!map || map->type != YAML_MAPPING_NODE) return nullptr;
    for (auto* p = map->data.mapping.pairs.start; p < map->data.mapping.pairs.top; ++p) {
      yaml_node_t* k = node(p->key);
      if (k && k->type == YAML_SCALAR_NODE && text(k) == key) return node(p->value);
    }
    return nullptr;
  }
  yaml_node_t* path(yaml_node_t* n, std::initializer_list<std::string_view> keys) {
    for (auto k : keys) n = get(n, k);
    return n;
  }
  std::vector<yaml_node_t*> items(yaml_node_t* seq) {
    std::vector<yaml_node_t*> out;
    if (!seq || seq->type != YAML_SEQUENCE_NODE) return out;
    for (auto* i = seq->data.sequence.items.start; i < seq->data.sequence.items.top; ++i)
      if (auto* n = node(*i)) out.push_back(n);
    return out;
  }
  static std::string_view text(yaml_node_t* n) {
    return {reinterpret_cast<const char*>(n->data.scalar.value), n->data.scalar.length};
  }
  // A scalar's text, nothing for a null or a non-scalar.
  static std::optional<std::string> scalar(yaml_node_t* n) {
    if (!n || n->type != YAML_SCALAR_NODE) return std::nullopt;
    const auto t = text(n);
    if (n->data.scalar.style == YAML_PLAIN_SCALAR_STYLE &&
        (t.empty() || t == "null" || t == "Null" || t == "NULL" || t == "~"))
      return std::nullopt;
    return std::string(t);
  }

 private:
  yaml_parser_t parser_;
  yaml_document_t doc_;
  bool loaded_ = false;
};

// One data set of the file: its header text and its lines of numbers.
struct DataSet {
  std::string header;                  // YAML, the "# " taken off
  size_t header_line = 0;              // line of the file where it starts (from 1)
  std::vector<std::pair<size_t, std::string_view>> rows;  // line number, text
};

}  // namespace

bool is_orso(std::string_view head) {
  return without_bom(head).substr(0, kFirstLineStart.size()) == kFirstLineStart;
}

}  // namespace formats

Result<void> write_orso(const Curve& c, const std::string& path) {
  using namespace formats;
  if (auto e = curve_error(c, path)) return *e;
  const FreeForm ff = encode(c, true);
  std::string y;  // the YAML header, one line at a time
  auto line = [&](std::string_view s) { y += "# " + std::string(s) + "\n"; };
  auto text_or_null = [](std::string_view s) {
    return rl::is_blank(s) ? std::string("null") : quoted(s);
  };
  line("data_source:");
  line("  owner:");
  line("    name: null");
  line("    affiliation: null");
  line("  experiment:");
  line("    title: " + text_or_null(rl::files::title_text(c.title)));
  line("    instrument: " + text_or_null(c.instrument));
  const auto date = iso_date(c.history.date);
  line("    start_date: " + (date ? *date : std::string("null")));
  line("    probe: neutron");
  line("  sample:");
  line("    name: " + text_or_null(rl::files::title_text(c.title)));
  line("  measurement:");
  line("    instrument_settings:");
  line("      incident_angle: {magnitude: null, unit: deg}");
  const auto wl = to_place(*place_of(kWavelengthEntry), c.descriptors);
  const auto spread = to_place(*place_of(kSpreadEntry), c.descriptors);
  std::string w = "      wavelength: {magnitude: " + (wl ? yaml_number(*wl) : "null") + ", unit: angstrom";
  if (spread)
    w += ", error: {error_value: " + yaml_number(*spread) +
         ", error_type: resolution, value_is: FWHM}";
  line(w + "}");
  line("    data_files:");
  line("    - file: " + quoted(curve_name(c.run, c.ext, c.reflectometry)));
  line("reduction:");
  line("  software: {name: reducelib}");
  if (date) line("  timestamp: " + *date);
  line("  comment: null");
  line("  reducelib:");
  line("    terms:");
  for (const auto& t : ff.terms)
    line("    - {name: " + quoted(t.name) + ", unit: " + quoted(t.unit) + ", value: " +
         quoted(t.value) + "}");
  line("    notes:");
  for (const auto& n : ff.notes) line("    - " + quoted(n));
  // All four columns, as the ORSO specification advises: sQz is "nan"
  // where the curve has no Q resolution (a reflectivity always).
  const std::vector<float> dq = qdev_of(c);
  line("columns:");
  line("- {name: Qz, unit: 1/angstrom, physical_quantity: normal_wavevector_transfer}");
  line("- {name: R, physical_quantity: reflectivity}");
  line("- {error_of: R, error_type: uncertainty, value_is: sigma}");
  line("- {error_of: Qz, error_type: resolution, value_is: sigma}");
  std::string out = std::string(kFirstLine) + "\n" + y + "# # Qz R sR sQz\n";
  if (!dq.empty()) return publish(path, out + data_lines(c, dq));
  std::string rows = data_lines(c, {});
  for (size_t k = rows.find('\n'); k != std::string::npos; k = rows.find('\n', k + 5))
    rows.replace(k, 1, " nan\n");
  return publish(path, out + rows);
}

Result<std::vector<Curve>> read_orso(const std::string& path, std::vector<std::string>* notes) {
  using namespace formats;
  auto bytes = slurp(path, kMostTextBytes);
  if (!bytes) return bytes.error();
  if (!is_orso(*bytes))
    return file_error(path, "does not begin with \"" + std::string(kFirstLineStart) +
                                "\": not an ORSO file");
  const auto lines = text_lines(without_bom(*bytes));

  // Data sets: a block of header lines ('#'), then its lines of numbers.
  std::vector<DataSet> sets;
  bool in_rows = true;
  for (size_t k = 1; k < lines.size(); ++k) {
    const auto l = lines[k];
    if (l.empty() || l.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (l[0] == '#') {
      if (in_rows || sets.empty()) {
        sets.push_back({});
        sets.back().header_line = k + 1;
        in_rows = false;
      }
      auto body = l.substr(1);
      if (!body.empty() && body[0] == ' ') body.remove_prefix(1);
      sets.back().header += std::string(body) + "\n";
    } else {
      if (sets.empty()) sets.push_back({});
      in_rows = true;
      sets.back().rows.push_back({k + 1, l});
    }
  }
  if (sets.empty()) return file_error(path, "holds no data set");

  std::vector<Curve> out;
  Yaml first;
  std::string problem;
  if (!first.load(sets[0].header, &problem)) return file_error(path, "header: " + problem);
  for (size_t s = 0; s < sets.size(); ++s) {
    const std::string where = sets.size() > 1 ? " (data set " + std::to_string(s + 1) + ")" : "";
    Yaml own;
    Yaml* y = &first;
    if (s > 0) {
      if (!own.load(sets[s].header, &problem))
        return file_error(path, "header of data set " + std::to_string(s + 1) + ": " + problem);
      y = &own;
    }
    // A later data set repeats only what changes: look there first, then in
    // the first header.
    auto find = [&](std::initializer_list<std::string_view> keys) -> std::pair<Yaml*, yaml_node_t*> {
      if (auto* n = y->path(y->root(), keys)) return {y, n};
      return {&first, first.path(first.root(), keys)};
    };

    // Columns: Qz (its unit), R, and the column that is the error of R.
    size_t qi = 0, ri = 1, ei = 2;
    bool has_error = false;
    double qf = 1.0;
    auto [cy, cols] = find({"columns"});
    const auto col = cy->items(cols);
    if (col.empty()) return file_error(path, "header" + where + " has no columns");
    for (size_t k = 0; k < col.size(); ++k) {
      const auto name = Yaml::scalar(cy->get(col[k], "name"));
      const auto err = Yaml::scalar(cy->get(col[k], "error_of"));
      if (k == 0) {
        if (auto u = Yaml::scalar(cy->get(col[k], "unit"))) {
          auto f = q_to_inverse_angstrom(*u);
          if (!f) return file_error(path, "column " + name.value_or("1") + ": " + f.error().message);
          qf = *f;
        }
      }
      if (name && *name == "R") ri = k;
      if (err && *err == "R" && !has_error) {
        ei = k;
        has_error = true;
      }
    }

    RawPoints p;
    p.has_di = has_error;
    p.row_word = "line";
    const size_t need = std::max({qi, ri, has_error ? ei : 0}) + 1;
    for (const auto& [n, text] : sets[s].rows) {
      std::vector<double> v;
      size_t k = 0;
      while (k < text.size()) {
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
        if (k >= text.size()) break;
        size_t j = k;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
        double x;
        const auto field = text.substr(k, j - k);
        const Parsed got = parse_number(field, x);
        if (got == Parsed::Overflow)
          return file_error(path, "line " + std::to_string(n) + ": " +
                                      overflow_problem("column " + std::to_string(v.size() + 1), field));
        if (got != Parsed::Number)
          return file_error(path, "line " + std::to_string(n) + ": \"" + std::string(field) +
                                      "\" is not a number");
        v.push_back(x);
        k = j;
      }
      if (v.size() < need)
        return file_error(path, "line " + std::to_string(n) + ": " + std::to_string(v.size()) +
                                    " number(s), the columns need " + std::to_string(need));
      p.q.push_back(v[qi] * qf);
      p.i.push_back(v[ri]);
      p.di.push_back(has_error ? v[ei] : 0.0);
      p.row.push_back(n);
    }

    // Our own key gives the curve back exactly.
    Curve c;
    c.reflectometry = true;
    FreeForm ff;
    auto [ky, key] = find({"reduction", "reducelib"});
    bool damaged = false;
    for (auto* t : ky->items(ky->get(key, "terms"))) {
      auto name = Yaml::scalar(ky->get(t, "name"));
      auto unit = Yaml::scalar(ky->get(t, "unit"));
      auto value = Yaml::scalar(ky->get(t, "value"));
      auto nb = name ? bytes_of(*name) : std::nullopt;
      if (!nb || !value) damaged = true;
      else ff.terms.push_back({*nb, unit.value_or("none"), *value});
    }
    for (auto* n : ky->items(ky->get(key, "notes"))) {
      auto t = Yaml::scalar(n);
      auto b = t ? bytes_of(*t) : std::nullopt;
      if (!b) damaged = true;
      else ff.notes.push_back(*b);
    }
    if (damaged) return file_error(path, "reduction.reducelib" + where + " is damaged");
    const bool ours = decode(ff, c, &problem);
    if (!problem.empty()) return file_error(path, "reduction.reducelib" + where + ": " + problem);
    if (!ours) {
      // A foreign file: the title, instrument and wavelength of the header.
      PlaceValues v;
      auto [wy, w] = find({"data_source", "measurement", "instrument_settings", "wavelength"});
      auto mag = Yaml::scalar(wy->get(w, "magnitude"));
      double wl = 0.0;
      if (mag && parse_number(*mag, wl) == Parsed::Number) {
        auto unit = Yaml::scalar(wy->get(w, "unit")).value_or("angstrom");
        auto a = convert_length(wl, unit, "A");
        if (a) {
          wl = *a;
          v.found.push_back({place_of(kWavelengthEntry), wl});
        } else if (notes) {
          notes->push_back(path + ": wavelength not kept: " + a.error().message);
        }
      }
      c.descriptors = from_places(v, true, names_for(true));
      auto [ty, t] = find({"data_source", "experiment", "title"});
      c.title = Yaml::scalar(t).value_or("");
      auto [iy, ins] = find({"data_source", "experiment", "instrument"});
      c.instrument = Yaml::scalar(ins).value_or("");
      if (c.title.size() > 50) {
        if (notes) notes->push_back(path + ": title cut to 50 characters");
        c.title.resize(50);
      }
      if (c.instrument.size() > 3) c.instrument.resize(3);
      c.run = 0;  // ORSO names no run
    }
    if (auto bad = take_points(c, p, !ours, path + where, notes))
      return file_error(path, *bad);
    if (c.q.empty() && !ours) {
      // A header block without lines of numbers (a trailing comment, say).
      if (notes) notes->push_back(path + where + ": no point: no curve");
      continue;
    }
    out.push_back(std::move(c));
  }
  if (out.empty()) return file_error(path, "holds no data set with points");
  return out;
}

}  // namespace reducelib
