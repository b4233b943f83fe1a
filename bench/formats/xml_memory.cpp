// Peak memory of the canSAS XML reader against the size of the file, and
// beside it the floor: the same file read whole into memory.
//   xml_memory write FILE MB     a canSAS 1-D XML file of about MB megabytes
//   xml_memory read FILE         read_cansas; points, peak memory, its ratio to the file
//   xml_memory slurp FILE        the file's bytes in memory, nothing else
// Each reading mode is one process, so that its peak is its own;
// bench/formats/xml_memory.sh runs them side by side.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "reducelib/formats.hpp"

namespace {

long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

long file_kb(const char* path) {
  struct stat st{};
  return stat(path, &st) == 0 ? static_cast<long>(st.st_size / 1024) : 0;
}

void report(const char* what, const char* path, size_t points) {
  const long peak = peak_kb(), size = file_kb(path);
  std::printf("%-6s file %ld KB, %zu points, peak %ld KB, %.2f x the file\n", what, size, points, peak,
              size ? static_cast<double>(peak) / static_cast<double>(size) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xml_memory write FILE MB | read FILE | slurp FILE\n");
    return 2;
  }
  const std::string mode = argv[1];
  const char* path = argv[2];
  if (mode == "write" && argc == 4) {
    const double bytes = std::atof(argv[3]) * 1e6;
    FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    std::fprintf(f,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SASroot version=\"1.1\" "
                 "xmlns=\"urn:cansas1d:1.1\">\n<SASentry><Title>memory</Title><Run>1</Run><SASdata>\n");
    long written = 0;
    for (long k = 1; written < bytes; ++k) {
      const double q = 1e-4 * static_cast<double>(k);
      written += std::fprintf(f,
                              "<Idata><Q unit=\"1/A\">%.9g</Q><I unit=\"1/cm\">%.9g</I>"
                              "<Idev unit=\"1/cm\">%.9g</Idev><Qdev unit=\"1/A\">%.9g</Qdev></Idata>\n",
                              q, 100.0 / (1.0 + q), 1.0 / (1.0 + q), q * 0.05);
    }
    std::fprintf(f, "</SASdata></SASentry></SASroot>\n");
    return std::fclose(f) == 0 ? 0 : 1;
  }
  if (mode == "read") {
    auto r = reducelib::read_cansas(path);
    if (!r) {
      std::fprintf(stderr, "%s\n", r.error().message.c_str());
      return 1;
    }
    report("read", path, r->empty() ? 0 : r->front().q.size());
    return 0;
  }
  if (mode == "slurp") {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    report("slurp", path, 0);
    return bytes.empty() ? 1 : 0;
  }
  std::fprintf(stderr, "usage: xml_memory write FILE MB | read FILE | slurp FILE\n");
  return 2;
}
