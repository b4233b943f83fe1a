// The recording PGPLOT layer (see record_pg.h).
#include "record_pg.h"

#include <cpgplot.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

namespace pgrec {
namespace {
// Stands in for the PGPLOT library: each cpg function here appends one text line with its name and
// arguments to a shared log instead of drawing. Window, line style, colour and fill style are also
// kept in g_state, so that the query functions can answer with what was set before. Cursor reads
// take their keys from a queue, filled by script() or, for programs that call neither script() nor
// reset(), from a file at the first read.
std::vector<std::string> g_log;
State g_state;
std::deque<Key> g_keys;
bool g_script_loaded = false;

// %g keeps six significant digits, so 1.3000001 is logged as 1.3; differences in the last bit
// cannot be seen in the log.
std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
  return b;
}
std::string arr(int n, const float* p) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + num(p[i]);
  return s + "]";
}
template <typename... T>
void put(const char* name, const T&... parts) {
  std::string s = name;
  ((s += " ", s += parts), ...);
  g_log.push_back(s);
}
// Fortran test programs give their cursor script in cursor.txt: x y key
// (key as a character code) per line.
void load_script_file() {
  // The flag is set before the file is opened, so a missing cursor.txt is tried once and then
  // counts as an empty script.
  if (g_script_loaded) return;
  g_script_loaded = true;
  std::ifstream f("cursor.txt");
  float x, y;
  int k;
  while (f >> x >> y >> k) g_keys.push_back({x, y, static_cast<char>(k)});
}
}  // namespace

// Returned by reference, so callers can clear the log or put back a saved copy.
std::vector<std::string>& log() { return g_log; }
State& state() { return g_state; }
void script(std::vector<Key> keys) {
  g_script_loaded = true;
  g_keys.assign(keys.begin(), keys.end());
}
void reset() {
  g_log.clear();
  g_state = State{};
  g_keys.clear();
  // Left true so that a test without a script gets an empty queue, not the keys of a cursor.txt
  // that happens to be in the working directory.
  g_script_loaded = true;
}
std::vector<std::string> only(const std::vector<std::string>& names) {
  std::vector<std::string> r;
  for (const auto& l : g_log) {
    // For a call without arguments find() returns npos, and substr then takes the whole line, so
    // page matches too.
    std::string first = l.substr(0, l.find(' '));
    for (const auto& n : names)
      if (first == n) r.push_back(l);
  }
  return r;
}
}  // namespace pgrec

using namespace pgrec;

extern "C" {
void cpgpage(void) { put("page"); }
void cpgbbuf(void) { put("bbuf"); }
void cpgebuf(void) { put("ebuf"); }
void cpgsvp(float a, float b, float c, float d) { put("svp", num(a), num(b), num(c), num(d)); }
void cpgswin(float a, float b, float c, float d) {
  // Kept for cpgqwin, from which ptpick_ gets its starting point; cpgwnad only logs and leaves
  // this window unchanged.
  g_state.win[0] = a; g_state.win[1] = b; g_state.win[2] = c; g_state.win[3] = d;
  put("swin", num(a), num(b), num(c), num(d));
}
void cpgwnad(float a, float b, float c, float d) { put("wnad", num(a), num(b), num(c), num(d)); }
void cpgqwin(float* a, float* b, float* c, float* d) {
  *a = g_state.win[0]; *b = g_state.win[1]; *c = g_state.win[2]; *d = g_state.win[3];
  put("qwin");
}
void cpgbox(const char* xo, float xt, int nx, const char* yo, float yt, int ny) {
  put("box", "'" + std::string(xo) + "'", num(xt), std::to_string(nx), "'" + std::string(yo) + "'",
      num(yt), std::to_string(ny));
}
void cpgmtxt(const char* side, float disp, float coord, float fjust, const char* text) {
  put("mtxt", std::string(side), num(disp), num(coord), num(fjust), "'" + std::string(text) + "'");
}
void cpgtext(float x, float y, const char* text) {
  put("text", num(x), num(y), "'" + std::string(text) + "'");
}
void cpgqls(int* ls) { *ls = g_state.ls; put("qls"); }
void cpgsls(int ls) { g_state.ls = ls; put("sls", std::to_string(ls)); }
void cpgqci(int* ci) { *ci = g_state.ci; put("qci"); }
void cpgsci(int ci) { g_state.ci = ci; put("sci", std::to_string(ci)); }
void cpgsfs(int fs) { g_state.fs = fs; put("sfs", std::to_string(fs)); }
void cpgline(int n, const float* x, const float* y) { put("line", std::to_string(n), arr(n, x), arr(n, y)); }
void cpgpt(int n, const float* x, const float* y, int sym) {
  put("pt", std::to_string(n), arr(n, x), arr(n, y), std::to_string(sym));
}
void cpgerry(int n, const float* x, const float* y1, const float* y2, float t) {
  put("erry", std::to_string(n), arr(n, x), arr(n, y1), arr(n, y2), num(t));
}
void cpgerrx(int n, const float* x1, const float* x2, const float* y, float t) {
  put("errx", std::to_string(n), arr(n, x1), arr(n, x2), arr(n, y), num(t));
}
void cpgcirc(float x, float y, float r) { put("circ", num(x), num(y), num(r)); }
void cpgrect(float a, float b, float c, float d) { put("rect", num(a), num(b), num(c), num(d)); }
int cpgcurs(float* x, float* y, char* ch) {
  load_script_file();
  // Logged before the key overwrites x and y, so the line shows where the caller asked the cursor
  // to start.
  put("curs", num(*x), num(*y));
  // An empty queue acts as a device without a cursor: the position becomes 0, the key is not
  // written and the result is 1.
  if (g_keys.empty()) {
    *x = *y = 0.0f;
    return 1;
  }
  Key k = g_keys.front();
  g_keys.pop_front();
  *x = k.x; *y = k.y; *ch = k.key;
  return k.ret;
}

// For Fortran test programs: appends the log to calls.txt under a heading
// and clears it.
void recdump_(const char* name, int len) {
  std::FILE* f = std::fopen("calls.txt", "a");
  if (!f) return;
  // A Fortran name has no terminating zero, so its length limits the print.
  std::fprintf(f, "== %.*s\n", len, name);
  for (const auto& l : g_log) std::fprintf(f, "%s\n", l.c_str());
  std::fclose(f);
  g_log.clear();
}
}
