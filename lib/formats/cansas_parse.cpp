// The streamed parse of canSAS 1-D XML: libxml2's push parser, fed from the
// file in blocks, with SAX handlers in front of the library's own tree
// builder. Elements the reader never looks at are passed over with their
// content; the Idata rows of each SASdata become numbers at once.
#include "formats/cansas_parse.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "formats/publish.h"
#include "formats/units.h"

namespace reducelib::formats {

const char* group_path(Group g) {
  switch (g) {
    case Group::Detector: return "SASinstrument/SASdetector";
    case Group::Source: return "SASinstrument/SASsource";
    case Group::Collimation: return "SASinstrument/SAScollimation";
    case Group::SourceAperture:
    case Group::SampleAperture: return "SASinstrument/SAScollimation/aperture";
    case Group::Sample: return "SASsample";
  }
  return "";
}

IdataRows& CansasDoc::rows(xmlNodePtr sasdata) {
  // Every SASdata of the tree was given its rows when it began.
  return sets_[reinterpret_cast<size_t>(sasdata->_private) - 1];
}

namespace {

constexpr std::string_view kRowPath = "SASentry/SASdata/Idata";
// Names of other elements of the rows kept for the notes.
constexpr size_t kMostOthers = 16;

// Paths below the root of the elements the reader reads: the leaves (kept
// with all they hold) and the elements on the way to them.
struct KeptPaths {
  std::set<std::string, std::less<>> leaves, inner;
};

const KeptPaths& kept_paths() {
  static const KeptPaths k = [] {
    KeptPaths k;
    auto leaf = [&](const std::string& p) {
      k.leaves.insert(p);
      for (size_t s = p.find('/'); s != std::string::npos; s = p.find('/', s + 1))
        k.inner.insert(p.substr(0, s));
    };
    // The sample and instrument whole: the places, and the items without
    // one for the reader's note.
    for (const char* p : {"Title", "Run", "SASprocess/term", "SASprocess/SASprocessnote",
                          "SASsample", "SASinstrument"})
      leaf(std::string("SASentry/") + p);
    k.inner.insert("SASentry/SASdata");
    // A transmission spectrum: only that there is one.
    k.inner.insert("SASentry/SAStransmission_spectrum");
    return k;
  }();
  return k;
}

// Factors of the units met, looked up once per unit text.
class Units {
 public:
  Result<double> q(const std::string& u) {
    // The schema requires a unit; a row without one is taken as 1/A (the
    // reader's note says so).
    return get(q_, u, [](const std::string& s) { return q_unit_factor(s.empty() ? "1/A" : s); });
  }
  Result<double> i(const std::string& u, std::vector<std::string>& kept) {
    return get(i_, u, [&](const std::string& s) {
      const IntensityUnit iu = intensity_unit(s);
      if (iu.kind != IntensityKind::Absolute)
        kept.push_back(iu.text.empty() ? std::string("no unit stated") : iu.text);
      return Result<double>(iu.factor);
    });
  }

 private:
  template <class F>
  Result<double> get(std::map<std::string, double>& m, const std::string& u, F f) {
    auto it = m.find(u);
    if (it != m.end()) return it->second;
    auto r = f(u);
    if (r) m[u] = *r;
    return r;
  }
  std::map<std::string, double> q_, i_;
};

// One value of the row being read (Q, I or Idev): the text of the first
// such child element, without the blanks around it, and its unit.
struct Cell {
  static constexpr size_t kMostText = 1024;  // longer is no number
  bool present = false;
  std::string text, unit;
  size_t blanks = 0;  // blanks met after the text so far

  void add(std::string_view s) {
    for (char c : s) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        if (!text.empty()) ++blanks;
      } else if (text.size() + blanks < kMostText) {
        text.append(blanks, ' ');
        blanks = 0;
        text += c;
      } else {
        blanks = kMostText;  // marks the text as too long
      }
    }
  }
};

struct State {
  const KeptPaths& kept = kept_paths();
  std::vector<IdataRows> sets;
  // Why the parse was stopped, when it was.
  std::string refused;
  size_t nodes = 0;
  // Where the parse stands: the path of the innermost kept element below
  // the root, the depth inside an element passed over, inside a kept leaf,
  // and inside a row.
  std::string path;
  std::vector<size_t> path_sizes;
  int skip = 0, leaf = 0, row = 0;
  // The row being read.
  IdataRows* set = nullptr;
  Cell cells[3];  // Q, I, Idev
  int cell = -1;  // the cell whose element is open
  Units units;    // of the current SASdata
};

State& state(void* ctx) {
  return *static_cast<State*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void stop(void* ctx, std::string why) {
  State& st = state(ctx);
  if (st.refused.empty()) st.refused = std::move(why);
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

bool count(void* ctx, size_t n) {
  State& st = state(ctx);
  st.nodes += n;
  if (st.nodes <= kMostXmlNodes) return true;
  stop(ctx, "holds more than " + std::to_string(kMostXmlNodes) +
                " XML nodes outside the Idata rows in the parts that are read: refused");
  return false;
}

std::string_view sv(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

void on_entity_decl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  stop(ctx, "declares entities (<!ENTITY>): refused, entities are never expanded or loaded");
}

void on_reference(void* ctx, const xmlChar* name) {
  stop(ctx, "refers to the entity &" + std::string(sv(name)) + "; which is never expanded: refused");
}

// A row ends: its point, or what is wrong with it (the first fault of a
// SASdata ends its rows).
void finish_row(State& st, size_t number) {
  IdataRows& s = *st.set;
  if (s.bad_row) return;
  auto fail = [&](std::string why) {
    s.bad_row = number;
    s.problem = std::move(why);
    s.points = RawPoints{};  // no point of this SASdata is taken
  };
  static const char* const kNames[3] = {"Q", "I", "Idev"};
  double v[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const Cell& c = st.cells[k];
    // A row without Q or I is no point (some writers leave empty rows).
    if (k == 2 && (!st.cells[0].present || !st.cells[1].present)) return;
    if (!c.present) continue;
    const bool too_long = c.blanks >= Cell::kMostText;
    const std::string shown = c.text.substr(0, 40);
    const Parsed p = too_long ? Parsed::NotNumber : parse_number(c.text, v[k]);
    if (p == Parsed::Overflow) return fail(overflow_problem(kNames[k], shown));
    if (p != Parsed::Number) return fail(std::string(kNames[k]) + " \"" + shown + "\" is not a number");
  }
  auto qf = st.units.q(st.cells[0].unit);
  if (!qf) return fail(qf.error().message);
  if (s.points.q.empty()) s.units_seen = st.cells[1].unit;
  auto fi = st.units.i(st.cells[1].unit, s.kept);
  if (!fi) return fail(fi.error().message);
  double di = 0.0;
  if (st.cells[2].present) {
    auto fd = st.units.i(st.cells[2].unit.empty() ? st.cells[1].unit : st.cells[2].unit, s.kept);
    if (!fd) return fail("Idev: " + fd.error().message);
    di = v[2] * *fd;
  } else {
    ++s.without_idev;
  }
  s.points.q.push_back(v[0] * *qf);
  s.points.i.push_back(v[1] * *fi);
  s.points.di.push_back(di);
  s.points.row.push_back(number);
}

void on_start(void* ctx, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
              int nb_ns, const xmlChar** ns, int nb_attr, int nb_def, const xmlChar** attrs) {
  State& st = state(ctx);
  if (st.skip) {
    ++st.skip;
    return;
  }
  if (st.row) {
    ++st.row;
    if (st.row == 2) {
      st.cell = -1;
      for (int k = 0; k < 3; ++k)
        if (sv(name) == (k == 0 ? "Q" : k == 1 ? "I" : "Idev") && !st.cells[k].present) st.cell = k;
      auto& others = st.set->others;
      if (st.cell < 0 && sv(name) != "Q" && sv(name) != "I" && sv(name) != "Idev" &&
          others.size() < kMostOthers &&
          std::find(others.begin(), others.end(), sv(name)) == others.end())
        others.emplace_back(sv(name));
      if (st.cell >= 0) {
        Cell& c = st.cells[st.cell];
        c.present = true;
        for (int a = 0; a < nb_attr; ++a)
          if (sv(attrs[5 * a]) == "unit") {
            const std::string_view u(reinterpret_cast<const char*>(attrs[5 * a + 3]),
                                     static_cast<size_t>(attrs[5 * a + 4] - attrs[5 * a + 3]));
            const size_t b = u.find_first_not_of(" \t\r\n");
            c.unit = b == std::string_view::npos
                         ? std::string()
                         : std::string(u.substr(b, u.find_last_not_of(" \t\r\n") - b + 1));
            break;
          }
      }
    }
    return;
  }
  auto keep = [&] {
    if (!count(ctx, 1 + 2 * static_cast<size_t>(nb_attr))) return false;
    xmlSAX2StartElementNs(ctx, name, prefix, uri, nb_ns, ns, nb_attr, nb_def, attrs);
    return true;
  };
  if (st.leaf) {
    if (keep()) ++st.leaf;
    return;
  }
  xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  const bool root = st.path_sizes.empty() && !ctxt->node;
  std::string p = root ? std::string() : st.path.empty() ? std::string(sv(name)) : st.path + "/" + std::string(sv(name));
  if (!root && p == kRowPath && ctxt->node && ctxt->node->_private) {
    st.row = 1;
    st.set = &st.sets[reinterpret_cast<size_t>(ctxt->node->_private) - 1];
    for (Cell& c : st.cells) c = Cell{};
    return;
  }
  const bool is_leaf = !root && st.kept.leaves.count(p);
  if (!root && !is_leaf && !st.kept.inner.count(p)) {
    st.skip = 1;
    return;
  }
  if (!keep()) return;
  st.path_sizes.push_back(st.path.size());
  st.path = std::move(p);
  if (is_leaf) st.leaf = 1;
  if (st.path == "SASentry/SASdata" && ctxt->node) {
    st.sets.emplace_back();
    ctxt->node->_private = reinterpret_cast<void*>(st.sets.size());
    st.units = Units{};
  }
}

void on_end(void* ctx, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri) {
  State& st = state(ctx);
  if (st.skip) {
    --st.skip;
    return;
  }
  if (st.row) {
    if (st.row == 2) st.cell = -1;
    if (--st.row == 0) finish_row(st, ++st.set->rows);
    return;
  }
  if (st.leaf && --st.leaf > 0) {
    xmlSAX2EndElementNs(ctx, name, prefix, uri);
    return;
  }
  if (!st.path_sizes.empty()) {
    st.path.resize(st.path_sizes.back());
    st.path_sizes.pop_back();
  }
  xmlSAX2EndElementNs(ctx, name, prefix, uri);
}

void on_text(void* ctx, const xmlChar* ch, int len) {
  State& st = state(ctx);
  if (st.skip) return;
  if (st.row) {
    if (st.cell >= 0) st.cells[st.cell].add({reinterpret_cast<const char*>(ch), static_cast<size_t>(len)});
    return;
  }
  // Text between the elements on the way to the leaves is never read.
  if (st.leaf && count(ctx, 1)) xmlSAX2Characters(ctx, ch, len);
}

// libxml2 reports some faults (of an encoding, say) to its handlers of this
// thread rather than the parser's: none of them reaches the terminal while
// a file is read.
void silent(void*, const char*, ...) {}
void silent_structured(void*, xmlErrorPtr) {}

class Quiet {
 public:
  Quiet() : generic_(xmlGenericError), generic_ctx_(xmlGenericErrorContext),
            structured_(xmlStructuredError), structured_ctx_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, silent);
    xmlSetStructuredErrorFunc(nullptr, silent_structured);
  }
  ~Quiet() {
    xmlSetGenericErrorFunc(generic_ctx_, generic_);
    xmlSetStructuredErrorFunc(structured_ctx_, structured_);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* generic_ctx_;
  xmlStructuredErrorFunc structured_;
  void* structured_ctx_;
};

}  // namespace

Result<std::unique_ptr<CansasDoc>> parse_cansas(const std::string& path) {
  static const bool ready = (xmlInitParser(), true);  // once, before any thread parses
  (void)ready;
  auto opened = open_regular(path, kMostTextBytes);
  if (!opened) return opened.error();
  const int fd = *opened;

  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  xmlSAXVersion(&sax, 2);
  sax.entityDecl = on_entity_decl;
  sax.externalSubset = nullptr;  // an external DTD is never read
  sax.reference = on_reference;
  sax.startElementNs = on_start;
  sax.endElementNs = on_end;
  sax.characters = on_text;
  sax.cdataBlock = on_text;
  sax.ignorableWhitespace = on_text;
  sax.comment = nullptr;
  sax.processingInstruction = nullptr;
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  if (!ctxt) {
    ::close(fd);
    return file_error(path, "no memory for the XML parser");
  }
  State st;
  ctxt->_private = &st;
  const Quiet quiet;
  xmlResetLastError();
  // No XML_PARSE_NOENT (entity substitution), DTDLOAD, DTDATTR, XINCLUDE or
  // HUGE; no network; no messages on the terminal.
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);

  std::string read_error;
  int parse_error = 0;
  static constexpr size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> buf(new char[kBlock]);
  for (;;) {
    const ssize_t n = ::read(fd, buf.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read_error = std::strerror(errno);
      break;
    }
    parse_error = xmlParseChunk(ctxt, buf.get(), static_cast<int>(n), n == 0);
    if (parse_error != 0 || n == 0) break;
    if (!st.refused.empty()) break;
  }
  ::close(fd);

  std::string problem;
  if (!read_error.empty()) {
    problem = "cannot be read: " + read_error;
  } else if (!st.refused.empty()) {
    problem = st.refused;
  } else if (parse_error != 0 || !ctxt->wellFormed || !ctxt->myDoc) {
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    if (!e || e->code == 0) e = xmlGetLastError();  // one of the encoding, say
    std::string m = e && e->message ? e->message : "not well-formed";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    problem = "not a well-formed XML document: " + m;
    if (e && e->line > 0) problem += " (line " + std::to_string(e->line) + ")";
  }
  auto doc = std::make_unique<CansasDoc>();
  doc->doc_ = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  xmlFreeParserCtxt(ctxt);
  if (!problem.empty()) return file_error(path, problem);
  doc->sets_ = std::move(st.sets);
  return doc;
}

}  // namespace reducelib::formats
