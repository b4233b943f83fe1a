// canSAS 1-D XML: written as version 1.1, in the order of the schema; read
// leniently (1.0 and 1.1, any namespace), one curve per SASentry/SASdata.
// libxml2 parses and writes. The reader streams the file (cansas_parse.h):
// it never loads a DTD or an external entity and expands no entity.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "curve/typed.h"  // title_text: the one title rule
#include "formats/cansas_parse.h"
#include "formats/metadata.h"
#include "formats/text.h"
#include "formats/units.h"
#include "reducelib/formats.hpp"
#include "text/field.h"

namespace reducelib {
namespace formats {
namespace {

// The same URI opens kSchemaLocation, which pairs the namespace with its schema, and root() states
// the version once more as an attribute: a change of version has to reach all three.
constexpr const char* kNamespace = "urn:cansas1d:1.1";
constexpr const char* kSchemaLocation =
    "urn:cansas1d:1.1 http://www.cansas.org/formats/1.1/cansas1d.xsd";
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// libxml2's strings are unsigned char. This is a cast without a copy, so the result lives only as
// long as s.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// ---- Writing ---------------------------------------------------------------

class Writer {
 public:
  // The comma expression runs init() before xmlNewDoc, so the library is set up before its first
  // use. The "1.0" is the XML version, not that of canSAS.
  Writer() : doc_((init(), xmlNewDoc(X("1.0")))) {}
  // The document owns its whole tree: the node pointers that root(), text() and node() give out
  // are valid only while the Writer lives.
  ~Writer() { xmlFreeDoc(doc_); }
  // Two Writers holding one document would free it twice.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  static void init() {
    // A function-local static is initialised once, even when several threads write their first
    // file together.
    static const bool ready = (xmlInitParser(), true);
    (void)ready;
  }
  // To be called before text() and node(), since it sets the ns_ they give to their elements.
  xmlNodePtr root() {
    xmlNodePtr r = xmlNewDocNode(doc_, nullptr, X("SASroot"), nullptr);
    // A null prefix makes this the default namespace, so the elements are written without a
    // prefix.
    ns_ = xmlNewNs(r, X(kNamespace), nullptr);
    xmlSetNs(r, ns_);
    xmlNsPtr xsi = xmlNewNs(r, X(kXsi), X("xsi"));
    xmlNewProp(r, X("version"), X("1.1"));
    xmlNewNsProp(r, xsi, X("schemaLocation"), X(kSchemaLocation));
    xmlDocSetRootElement(doc_, r);
    return r;
  }
  // A child element holding text (escaped by libxml2).
  xmlNodePtr text(xmlNodePtr parent, const char* name, std::string_view value) {
    // The curve's texts are Latin-1 while libxml2 works in UTF-8. xmlNewTextChild escapes & and <;
    // xmlNewChild would take its content as markup and read an & as the start of a reference.
    const std::string u = latin1_to_utf8(value);
    return xmlNewTextChild(parent, ns_, X(name), X(u.c_str()));
  }
  xmlNodePtr node(xmlNodePtr parent, const char* name) {
    return xmlNewChild(parent, ns_, X(name), nullptr);
  }
  // The value is narrowed to float before it becomes text. A null unit leaves the attribute out.
  xmlNodePtr number(xmlNodePtr parent, const char* name, double v, const char* unit) {
    xmlNodePtr n = text(parent, name, float_text(static_cast<float>(v)));
    if (unit) xmlNewProp(n, X("unit"), X(unit));
    return n;
  }
  static void attr(xmlNodePtr n, const char* name, std::string_view value) {
    const std::string u = latin1_to_utf8(value);
    xmlNewProp(n, X(name), X(u.c_str()));
  }
  std::string bytes() {
    xmlChar* mem = nullptr;
    int size = 0;
    // The buffer is allocated by libxml2 and must go back through xmlFree. The last argument asks
    // for indented output.
    xmlDocDumpFormatMemoryEnc(doc_, &mem, &size, "UTF-8", 1);
    std::string out(reinterpret_cast<const char*>(mem), mem ? static_cast<size_t>(size) : 0);
    xmlFree(mem);
    return out;
  }

 private:
  xmlDocPtr doc_;
  // Belongs to the root element and is freed with the document; null until root() has run.
  xmlNsPtr ns_ = nullptr;
};

// XML 1.0 has no place for control characters, not even as references.
bool xml_text(std::string_view s) {
  // Read as unsigned char, so that Latin-1 letters from 0x80 up are not taken for negative values
  // and refused. Tab passes; line feed and carriage return do not.
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') return false;
  return true;
}

// The place's value, when the descriptor at its entry is the one the table
// means (it carries the SANS name) and is set.
std::optional<double> place_value(const Place& p, const Curve& c) {
  const auto& names = sans_names();
  // Entries count from 1. An entry of 0 would wrap to the largest size_t and fail the range test
  // below.
  const size_t k = static_cast<size_t>(p.entry - 1);
  if (k >= c.descriptors.size() || k >= names.size() || c.descriptors[k].name != names[k])
    return std::nullopt;
  // A spread in percent is worked out from the wavelength, so the wavelength's descriptor must
  // also carry its SANS name.
  if (p.conversion == Conversion::PercentOfWavelength) {
    const size_t w = kWavelengthEntry - 1;
    if (w >= c.descriptors.size() || c.descriptors[w].name != names[w]) return std::nullopt;
  }
  return to_place(p, c.descriptors);
}

// ---- Reading ---------------------------------------------------------------

bool named(xmlNodePtr n, const char* name) {
  // libxml2 keeps the prefix apart from n->name, so the element matches in any namespace.
  return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, X(name)) == 0;
}

// Direct children only, in document order; a null node has none, so callers need not test the
// result of a search first.
std::vector<xmlNodePtr> children(xmlNodePtr n, const char* name) {
  std::vector<xmlNodePtr> out;
  if (!n) return out;
  for (xmlNodePtr c = n->children; c; c = c->next)
    if (named(c, name)) out.push_back(c);
  return out;
}

// The first match wins. Null in gives null out, which lets calls be nested, as for the
// instrument's name.
xmlNodePtr child(xmlNodePtr n, const char* name) {
  if (!n) return nullptr;
  for (xmlNodePtr c = n->children; c; c = c->next)
    if (named(c, name)) return c;
  return nullptr;
}

// A path of element names below n ("beam_center/x").
xmlNodePtr descend(xmlNodePtr n, std::string_view path) {
  // For "beam_center/x" the slash is at 11: the first round goes to beam_center and leaves "x".
  // The second finds no slash, takes "x" whole and empties the path. A missing element ends the
  // walk with null, and an empty path gives n itself.
  while (n && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string part(path.substr(0, slash));
    n = child(n, part.c_str());
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return n;
}

std::string content(xmlNodePtr n) {
  if (!n) return {};
  // Joins the text of the element and everything below it. The copy is the caller's to free.
  xmlChar* t = xmlNodeGetContent(n);
  std::string s = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return s;
}

// An absent attribute gives no value, an empty one an empty string; callers that do not care use
// value_or.
std::optional<std::string> attribute(xmlNodePtr n, const char* name) {
  if (!n) return std::nullopt;
  xmlChar* t = xmlGetProp(n, X(name));
  if (!t) return std::nullopt;
  std::string s = reinterpret_cast<const char*>(t);
  xmlFree(t);
  return s;
}

// Returns a view into the argument, so a temporary must be copied within the same expression, as
// the callers do. For " 12 \n" a is 1 and b is 2, which gives "12".
std::string_view strip(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The standard places of a foreign entry.
PlaceValues read_places(xmlNodePtr entry, const std::string& where, std::vector<std::string>* notes) {
  // Each value found is stored with a pointer to its row of the table, not a copy of the row.
  PlaceValues v;
  for (const auto& p : places()) {
    xmlNodePtr group = nullptr;
    // A non-empty aperture name marks the two aperture groups; the other groups are reached by
    // their path alone.
    if (*aperture_name(p.group)) {
      // One of the apertures of the collimation, told apart by its name.
      const std::string_view at = group_path(p.group);
      // Cutting the last name off the aperture's path leaves that of the collimation, whose
      // apertures are then searched; the first one with the right name is taken.
      xmlNodePtr coll = descend(entry, at.substr(0, at.rfind('/')));
      for (xmlNodePtr a : children(coll, "aperture"))
        if (!group && attribute(a, "name").value_or("") == aperture_name(p.group)) group = a;
    } else {
      group = descend(entry, group_path(p.group));
    }
    // A group that was not found is null, and descend passes that on, so a missing group and a
    // missing element are both skipped here.
    xmlNodePtr n = descend(group, p.xml_path);
    if (!n) continue;
    const std::string t(strip(content(n)));
    double x;
    // Text that is not a number loses only this one value, with a note; an empty element is passed
    // over silently.
    if (parse_number(t, x) != Parsed::Number) {
      if (notes && !t.empty())
        notes->push_back(where + ": " + p.xml_path + " \"" + t.substr(0, 40) + "\" is not a number: not kept");
      continue;
    }
    const std::string unit(strip(attribute(n, "unit").value_or("")));
    const std::string want = p.unit;
    // A dimensionless place takes the number whatever unit the file states. For the others the
    // unit must match exactly or be converted below.
    if (want == "none" || unit == want) {
      v.found.push_back({&p, x});
    } else if (want == "K") {
      // Temperatures are not converted: one in any unit but K is dropped.
      if (notes) notes->push_back(where + ": temperature in \"" + unit + "\" not kept (K wanted)");
    } else if (auto c = convert_length(x, unit, want)) {
      // A length in another unit is stored converted to the unit of the place.
      v.found.push_back({&p, *c});
    } else if (notes) {
      notes->push_back(where + ": " + p.xml_path + " not kept: " + c.error().message);
    }
  }
  return v;
}

// The paths (below its group) of the places read from a group.
std::vector<std::string> place_paths(Group g) {
  std::vector<std::string> out;
  for (const auto& p : places())
    if (p.group == g) out.push_back(p.xml_path);
  return out;
}

// Whether an element holds a value that none of the paths (below its
// group; rel: the element's own) holds: a leaf with text not among them.
bool unplaced_value(xmlNodePtr n, const std::string& rel, const std::vector<std::string>& placed) {
  // An element with child elements is judged by them alone; only a leaf's own text counts as a
  // value.
  bool inner = false;
  for (xmlNodePtr c = n->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    inner = true;
    // The path grows on the way down, so that a leaf's rel, such as "beam_center/x", can be
    // compared with the xml_path of a place.
    if (unplaced_value(c, rel + "/" + reinterpret_cast<const char*>(c->name), placed)) return true;
  }
  if (inner) return false;
  if (strip(content(n)).empty()) return false;
  return std::find(placed.begin(), placed.end(), rel) == placed.end();
}

// The sample and instrument items of an entry that no descriptor holds,
// each named by its group ("SASdetector[2]" for the second) and element.
// The places are read from the first of each group (read_places), and the
// apertures named source and sample.
void unplaced_items(xmlNodePtr entry, std::vector<std::string>& out) {
  // The list is shared by all entries of the file, so an item missing from several of them is
  // named once.
  auto add = [&](std::string n) {
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(std::move(n));
  };
  // The groups below a group.
  const auto groups_in = [](std::string_view parent) -> std::vector<const char*> {
    if (parent == "SASinstrument") return {"SASsource", "SAScollimation", "SASdetector"};
    if (parent == "SAScollimation") return {"aperture"};
    return {};
  };
  // A std::function, because the lambda has to call itself for nested groups.
  std::function<void(xmlNodePtr, const std::string&, std::vector<std::string>, bool)> walk;
  // placed holds the paths already taken from this group. first tells whether read_places looks
  // into the group at all; below any other, no place counts as read.
  walk = [&](xmlNodePtr g, const std::string& label, std::vector<std::string> placed, bool first) {
    const std::string name = reinterpret_cast<const char*>(g->name);
    const auto inside = groups_in(name);
    // The children are counted beforehand, because the first of several must already get its
    // "[1]"; a single one stays without a number.
    std::map<std::string, int> count, seen;
    for (xmlNodePtr c = g->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) ++count[reinterpret_cast<const char*>(c->name)];
    // read_places takes the first aperture of each name, so a second one of the same name must be
    // reported in full.
    bool source_seen = false, sample_seen = false;
    for (xmlNodePtr c = g->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      const std::string cn = reinterpret_cast<const char*>(c->name);
      const int nth = ++seen[cn];
      const std::string own = count[cn] > 1 ? cn + "[" + std::to_string(nth) + "]" : cn;
      if (std::find_if(inside.begin(), inside.end(), [&](const char* i) { return cn == i; }) !=
          inside.end()) {
        // Stays empty for a group that was not read, so that each leaf with text in it is
        // reported.
        std::vector<std::string> sub;
        if (first && nth == 1 && cn == "SASsource") sub = place_paths(Group::Source);
        if (first && nth == 1 && cn == "SAScollimation") sub = place_paths(Group::Collimation);
        if (first && nth == 1 && cn == "SASdetector") sub = place_paths(Group::Detector);
        // Apertures are told apart by name and not by position, hence no test of nth here.
        if (first && cn == "aperture") {
          const std::string an = attribute(c, "name").value_or("");
          if (an == aperture_name(Group::SourceAperture) && !source_seen) {
            sub = place_paths(Group::SourceAperture);
            source_seen = true;
          } else if (an == aperture_name(Group::SampleAperture) && !sample_seen) {
            sub = place_paths(Group::SampleAperture);
            sample_seen = true;
          }
        }
        // The outer label is kept only if it bears a number: a detector of the second instrument
        // is "SASinstrument[2]/SASdetector", that of a single instrument just "SASdetector". An
        // aperture stays first whatever its position, as it is chosen by name.
        walk(c, label.find('[') != std::string::npos ? label + "/" + own : own, sub,
             first && (nth == 1 || cn == "aperture"));
        continue;
      }
      if (unplaced_value(c, cn, placed)) add(label + "/" + cn);
    }
  };
  std::map<std::string, int> count, seen;
  for (xmlNodePtr c = entry->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) ++count[reinterpret_cast<const char*>(c->name)];
  for (xmlNodePtr c = entry->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string cn = reinterpret_cast<const char*>(c->name);
    // Other elements of the entry, such as Title, Run and SASdata, are not sample or instrument
    // items and are left out of the list.
    if (cn != "SASsample" && cn != "SASinstrument" && cn != "SAStransmission_spectrum") continue;
    const int nth = ++seen[cn];
    const std::string label = count[cn] > 1 ? cn + "[" + std::to_string(nth) + "]" : cn;
    // No place exists for a transmission spectrum, so it is named as a whole. For the first
    // instrument below, only "name" counts as read directly, since read_cansas takes it.
    if (cn == "SAStransmission_spectrum") add(label);
    else if (cn == "SASsample") walk(c, label, nth == 1 ? place_paths(Group::Sample) : std::vector<std::string>{}, nth == 1);
    else walk(c, label, nth == 1 ? std::vector<std::string>{"name"} : std::vector<std::string>{}, nth == 1);
  }
}

}  // namespace

// Judges by the leading bytes alone, without parsing; if they end before the root element shows,
// the answer is no.
bool is_cansas(std::string_view head) {
  // Drops the UTF-8 byte order mark, which would otherwise stand before the first '<'.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  const size_t a = head.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos || head[a] != '<') return false;
  // The root element: the first start tag that is not a declaration,
  // processing instruction or comment.
  size_t k = a;
  while (k < head.size()) {
    k = head.find('<', k);
    if (k == std::string_view::npos || k + 1 >= head.size()) return false;
    const char c = head[k + 1];
    if (c == '?' || c == '!') {
      const size_t e = head.find('>', k);
      if (e == std::string_view::npos) return false;
      k = e + 1;
      continue;
    }
    size_t e = k + 1;
    while (e < head.size() && head[e] != ' ' && head[e] != '>' && head[e] != '\t' &&
           head[e] != '\r' && head[e] != '\n' && head[e] != '/')
      ++e;
    std::string_view name = head.substr(k + 1, e - k - 1);
    // Any prefix is accepted: "<cs:SASroot>" gives the name "cs:SASroot", and dropping three
    // characters leaves "SASroot".
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name == "SASroot";
  }
  return false;
}

}  // namespace formats

// Builds the whole document in memory and hands it to publish at the end, so a curve refused by
// the checks does not get as far as the output path.
Result<void> write_cansas(const Curve& c, const std::string& path) {
  using namespace formats;
  if (auto e = curve_error(c, path)) return *e;
  const FreeForm ff = encode(c, false);
  // Covers the curve's own texts as well as the encoded terms and notes, since all of them end up
  // in the document.
  auto texts_ok = [&] {
    if (!xml_text(c.title) || !xml_text(c.instrument)) return false;
    for (const auto& t : ff.terms)
      if (!xml_text(t.name) || !xml_text(t.unit)) return false;
    for (const auto& n : ff.notes)
      if (!xml_text(n)) return false;
    return true;
  };
  if (!texts_ok()) return file_error(path, "a text of the curve holds a control character");

  Writer w;
  xmlNodePtr root = w.root();
  xmlNodePtr entry = w.node(root, "SASentry");
  Writer::attr(entry, "name", curve_name(c.run, c.ext, c.reflectometry));
  w.text(entry, "Title", rl::files::title_text(c.title));
  w.text(entry, "Run", std::to_string(c.run));

  xmlNodePtr data = w.node(entry, "SASdata");
  // Empty when the curve has no Q resolution; the Qdev column is then left out altogether.
  const std::vector<float> dq = qdev_of(c);
  const bool with_dq = !dq.empty();
  // canSAS's word for a dimensionless value is "none".
  const std::string unit =
      c.reflectometry ? "none" : stated_intensity_unit(c.extra_lines);
  // The columns are indexed by the length of q, so i, di and a non-empty dq must be at least as
  // long.
  for (size_t k = 0; k < c.q.size(); ++k) {
    xmlNodePtr row = w.node(data, "Idata");
    w.number(row, "Q", c.q[k], "1/A");
    w.number(row, "I", c.i[k], unit.c_str());
    w.number(row, "Idev", c.di[k], unit.c_str());
    if (with_dq) w.number(row, "Qdev", dq[k], "1/A");
  }

  // The standard places, in the schema's order within each group.
  auto value = [&](int entry_no) -> std::optional<std::pair<double, const Place*>> {
    // A row of the table without a usable value does not end the search: a later row for the same
    // entry may still have one. The row is returned too, for its unit.
    for (const auto& p : places())
      if (p.entry == entry_no)
        if (auto v = place_value(p, c)) return std::make_pair(*v, &p);
    return std::nullopt;
  };
  auto put = [&](xmlNodePtr parent, const char* name, int entry_no) {
    // Without a value no element is written at all, so a reader sees it as absent and not as zero.
    if (auto v = value(entry_no))
      w.number(parent, name, v->first, std::string(v->second->unit) == "none" ? nullptr : v->second->unit);
  };
  auto pair = [&](xmlNodePtr parent, const char* name, int x, int y) {
    // Tested first so that no empty parent element is left behind; with only one of the two set,
    // that one is written alone.
    if (!value(x) && !value(y)) return;
    xmlNodePtr n = w.node(parent, name);
    put(n, "x", x);
    put(n, "y", y);
  };

  xmlNodePtr sample = w.node(entry, "SASsample");
  w.text(sample, "ID", rl::files::title_text(c.title));
  // The numbers are descriptor entries, counted from 1. They do not ascend because the order of
  // the elements is the schema's.
  put(sample, "thickness", 23);
  put(sample, "transmission", 22);
  put(sample, "temperature", 21);

  xmlNodePtr inst = w.node(entry, "SASinstrument");
  w.text(inst, "name", c.instrument);
  xmlNodePtr source = w.node(inst, "SASsource");
  w.text(source, "radiation", "neutron");
  put(source, "wavelength", kWavelengthEntry);
  put(source, "wavelength_spread", kSpreadEntry);
  xmlNodePtr coll = w.node(inst, "SAScollimation");
  put(coll, "length", 7);
  // The name attribute is what read_places and unplaced_items tell the two apertures apart by, so
  // it must agree with aperture_name.
  for (auto [name, x, y] : {std::tuple{"source", 14, 15}, std::tuple{"sample", 16, 17}}) {
    if (!value(x) && !value(y)) continue;
    xmlNodePtr a = w.node(coll, "aperture");
    Writer::attr(a, "name", name);
    pair(a, "size", x, y);
  }
  xmlNodePtr det = w.node(inst, "SASdetector");
  w.text(det, "name", "detector");
  put(det, "SDD", 5);
  pair(det, "beam_center", 2, 3);
  pair(det, "pixel_size", 18, 19);

  // Every descriptor and note, for the way back.
  xmlNodePtr proc = w.node(entry, "SASprocess");
  // This name is not what marks the file as our own: read_cansas goes by the note that holds the
  // mode.
  w.text(proc, "name", "reducelib");
  // ISO 8601; the suite's own text of the date travels in the notes.
  if (auto date = iso_date(c.history.date)) w.text(proc, "date", *date);
  for (const auto& t : ff.terms) {
    xmlNodePtr n = w.text(proc, "term", t.value);
    Writer::attr(n, "name", t.name);
    Writer::attr(n, "unit", t.unit);
  }
  for (const auto& n : ff.notes) w.text(proc, "SASprocessnote", n);
  w.node(entry, "SASnote");
  return publish(path, w.bytes());
}

Result<std::vector<Curve>> read_cansas(const std::string& path, std::vector<std::string>* notes) {
  using namespace formats;
  // The parsed document owns the tree and the rows, so the node pointers below are good only while
  // doc is alive.
  auto doc = parse_cansas(path);
  if (!doc) return doc.error();
  xmlNodePtr root = (*doc)->root();
  if (!named(root, "SASroot"))
    return file_error(path, "the root element is not SASroot: not a canSAS 1-D XML file");

  std::vector<Curve> out;
  std::vector<std::string> unplaced;  // of every entry, one note for the file
  const auto entries = children(root, "SASentry");
  for (size_t e = 0; e < entries.size(); ++e) {
    xmlNodePtr entry = entries[e];
    const std::string loc_entry = "SASentry " + std::to_string(e + 1);
    const std::string where_entry = path + " (" + loc_entry + ")";
    const std::string title_raw = content(child(entry, "Title"));
    const std::string run_text(strip(content(child(entry, "Run"))));

    // Our own SASprocess: the one whose notes carry the encoding.
    FreeForm ff;
    // Other programs may add a SASprocess of their own. The first one with a mode note is taken
    // and the rest are ignored.
    for (xmlNodePtr proc : children(entry, "SASprocess")) {
      FreeForm f;
      for (xmlNodePtr t : children(proc, "term"))
        f.terms.push_back({attribute(t, "name").value_or(""), attribute(t, "unit").value_or(""),
                           std::string(strip(content(t)))});
      // Notes are kept with their blanks, unlike the values of the terms above.
      for (xmlNodePtr n : children(proc, "SASprocessnote")) f.notes.push_back(content(n));
      bool marked = false;
      for (const auto& n : f.notes)
        if (n.rfind(std::string(kNotePrefix) + "mode:", 0) == 0) marked = true;
      if (marked) {
        ff = std::move(f);
        break;
      }
    }
    bool ours = false;
    Curve base;
    // Notes are present only if a marked SASprocess was found, so a foreign entry skips the
    // decoding.
    if (!ff.notes.empty()) {
      for (auto& t : ff.terms) {
        auto b = bytes_of(t.name);
        // Damage in our own encoding refuses the whole file rather than giving a curve with
        // altered descriptors.
        if (!b) return file_error(path, "SASprocess term \"" + t.name + "\" is damaged");
        t.name = *b;
      }
      for (auto& n : ff.notes) {
        auto b = bytes_of(n);
        if (!b) return file_error(path, "SASprocessnote \"" + n + "\" is damaged");
        n = *b;
      }
      std::string problem;
      // Without a problem, decode may still answer no; the entry is then read as a foreign one.
      ours = decode(ff, base, &problem);
      if (!problem.empty()) return file_error(path, loc_entry + ": " + problem);
    }
    if (ours) {
      base.title = bytes_of(title_raw).value_or(title_raw);
    } else {
      base.title = std::string(strip(title_raw));
      // Counted in bytes of the text as read. The cut is noted, while that of the instrument to 3
      // characters below is silent.
      if (base.title.size() > 50) {
        if (notes) notes->push_back(where_entry + ": title cut to 50 characters");
        base.title.resize(50);
      }
      base.instrument = std::string(strip(content(child(child(entry, "SASinstrument"), "name"))));
      if (base.instrument.size() > 3) base.instrument.resize(3);
      base.descriptors = from_places(read_places(entry, where_entry, notes), false, names_for(false));
      unplaced_items(entry, unplaced);
    }
    char* end = nullptr;
    const long run = std::strtol(run_text.c_str(), &end, 10);
    // The whole text must be a number from 1 to 999999: "12345" is kept, while "12345_1" stops at
    // the underscore and gives 0. A number too long for strtol comes back as the largest long and
    // gives 0 too.
    base.run = (!run_text.empty() && *end == '\0' && run >= 1 && run <= 999999) ? static_cast<int32_t>(run) : 0;

    const auto sets = children(entry, "SASdata");
    // Each SASdata becomes a curve of its own, starting from a copy of the entry's title, run and
    // descriptors.
    for (size_t s = 0; s < sets.size(); ++s) {
      const std::string loc =
          sets.size() > 1 ? loc_entry + ", SASdata " + std::to_string(s + 1) : loc_entry;
      const std::string where = path + " (" + loc + ")";
      // The points are kept beside the tree, under their SASdata node. A reference, so that they
      // can be released below once taken.
      IdataRows& rows = (*doc)->rows(sets[s]);
      if (rows.bad_row)
        return file_error(path, loc + ", Idata " + std::to_string(rows.bad_row) + ": " + rows.problem);
      RawPoints& p = rows.points;
      p.row_word = loc + ", Idata";
      // True if at least one point has an Idev: with 3 of 100 missing the column is kept, with 100
      // of 100 it is not. The copy in has_di is needed because p is reset before the notes are
      // made.
      const bool has_di = p.has_di = rows.without_idev < p.q.size();
      Curve c = base;
      auto bad = take_points(c, p, !ours, where, notes);
      // Frees this set's points before the next is taken, so that a large file is not held twice;
      // the result is examined only afterwards.
      p = RawPoints{};  // taken
      if (bad) return file_error(path, *bad);
      if (notes) {
        if (has_di && rows.without_idev)
          notes->push_back(where + ": " + std::to_string(rows.without_idev) +
                           " point(s) without Idev: written as 0");
        // Our own exports state the unit the curve had: nothing to say.
        if (!rows.kept.empty() && !ours)
          notes->push_back(where + ": I in \"" + rows.kept.front() + "\", kept as it is");
        // What a suite curve has no place for (our own exports carry a Q
        // resolution that their descriptors give again).
        std::string res;
        std::vector<std::string> other;
        for (const auto& n : rows.others) {
          // Resolution columns are joined into one text, such as "Qdev,dQw", for a note of their
          // own; other names go to the general note.
          if (n == "Qdev" || n == "dQw" || n == "dQl") res += (res.empty() ? "" : ",") + n;
          else other.push_back(n);
        }
        if (!ours && !res.empty()) notes->push_back(resolution_note(where, res));
        if (auto n = not_kept_note(where, "Idata values", false, other); n && !ours)
          notes->push_back(*n);
      }
      // A foreign file's intensity unit travels with the curve, for an
      // export to state it again.
      if (!ours && !rows.units_seen.empty() && c.extra_lines.size() < 10)
        if (auto line = intensity_line(intensity_unit(rows.units_seen)))
          c.extra_lines.push_back(*line);
      // Only a foreign set is dropped for having no points; an empty curve of our own export comes
      // back as it was.
      if (c.q.empty() && !ours) {
        if (notes) notes->push_back(where + ": no point: no curve");
        continue;
      }
      out.push_back(std::move(c));
    }
  }
  // Also reached when the sets of a foreign file were all empty, so a successful result holds at
  // least one curve.
  if (out.empty()) return file_error(path, "holds no SASentry with SASdata points");
  if (auto n = not_kept_note(path, "sample and instrument items", false, unplaced); n && notes)
    notes->push_back(*n);
  return out;
}

}  // namespace reducelib
