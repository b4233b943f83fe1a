// The typed C++ faces on files whose end may be cut: the last values read,
// edited as cut_caller edits them, or the refusal's lines.
//   cut_typed c|m|r PATH
#include <cstdio>
#include <string>

#include "reducelib/files.hpp"

namespace {

template <class T>
int refused(const reducelib::Result<T>& r) {
  std::printf("%s\n", r.error().lines.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string kind = argv[1], path = argv[2];
  if (kind == "c") {
    auto r = reducelib::read_curve(path);
    if (!r) return refused(r);
    const size_t n = r->q.size() - 1;
    std::printf("%14.6E %14.6E %14.6E\n", r->q[n], r->i[n], r->di[n]);
  } else if (kind == "m") {
    auto r = reducelib::read_map(path);
    if (!r) return refused(r);
    for (size_t k = r->errors.size() - 5; k < r->errors.size(); ++k) std::printf(" %10.3E", r->errors[k]);
    std::printf("\n");
  } else {
    auto r = reducelib::read_raw(path);
    if (!r) return refused(r);
    for (size_t k = r->counts.size() - 5; k < r->counts.size(); ++k) std::printf("%8d", r->counts[k]);
    std::printf("\n");
  }
  return 0;
}
