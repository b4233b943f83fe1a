// 1,000 curve files and 100 maps of 320 x 320 to NXcanSAS: the library
// (read the suite file, write the .h5, as sasconv does) and SasView's own
// NXcanSAS writer on the same values, side by side in one run; then the floor
// of libhdf5 itself: each writer's file made again by libhdf5 alone, and an
// empty file.
//   bench_formats [CURVES MAPS]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "curve/names.h"
#include "replica.h"
#include "reducelib/formats.hpp"

using namespace reducelib;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<Descriptor> descriptors() {
  std::vector<Descriptor> d;
  for (int k = 0; k < 32; ++k) d.push_back({rl::curve::kSansNames[k], 0.5f + k});
  // A whole pinhole geometry: every curve gets a Q resolution.
  const std::pair<int, float> g[] = {{2, 16.0f}, {3, 16.0f}, {5, 4.0f}, {6, 6.0f}, {7, 8.0f},
                                     {13, 10.0f}, {14, 30.0f}, {15, 30.0f}, {16, 10.0f},
                                     {17, 10.0f}, {18, 1.0f}, {19, 1.0f}};
  for (auto [e, v] : g) d[e - 1].value = v;
  return d;
}

double seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

int fail(const Error& e) {
  std::fprintf(stderr, "bench_formats: %s\n", e.message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int ncurves = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int nmaps = argc > 2 ? std::atoi(argv[2]) : 100;
  std::string dir = (fs::temp_directory_path() / "rl-bench-formats-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  for (const char* sub : {"suite", "ours", "sasview"}) fs::create_directories(fs::path(dir) / sub);
  WriteOptions w;
  w.directory = dir + "/suite";
  std::vector<std::string> curves, maps;
  for (int k = 0; k < ncurves; ++k) {
    Curve c;
    c.title = "bench curve " + std::to_string(k);
    c.run = 1 + k;
    c.instrument = "D1";
    c.descriptors = descriptors();
    c.extra_lines = {"bench"};
    for (int n = 0; n < 180; ++n) {
      c.q.push_back(0.002f + 0.0015f * n);
      c.i.push_back(100.0f * std::exp(-0.02f * n) + 0.01f * k);
      c.di.push_back(0.03f * c.i.back());
    }
    auto p = write_curve(c, w);
    if (!p) return fail(p.error());
    curves.push_back(*p);
  }
  for (int k = 0; k < nmaps; ++k) {
    Map m;
    m.title = "bench map " + std::to_string(k);
    m.run = 1 + k;
    m.nx = m.ny = 320;
    m.descriptors = descriptors();
    for (int c = 0; c < m.nx * m.ny; ++c) {
      m.data.push_back(static_cast<float>((c * 7919 + k) % 1000));
      m.errors.push_back(std::sqrt(m.data.back() + 1.0f));
    }
    auto p = write_map(m, w);
    if (!p) return fail(p.error());
    maps.push_back(*p);
  }

  // The library: read each suite file and write its NXcanSAS file, as
  // sasconv does; the writing alone is timed too (SasView's writer is given
  // its values in memory).
  auto out = [&](const std::string& p) { return dir + "/ours/" + fs::path(p).filename().string() + ".h5"; };
  double ours_curves = 0, ours_maps = 0, write_curves = 0, write_maps = 0;
  for (const auto& p : curves) {
    auto t = Clock::now();
    auto c = read_curve(p);
    if (!c) return fail(c.error());
    auto tw = Clock::now();
    if (auto r = write_nxcansas(*c, out(p)); !r) return fail(r.error());
    write_curves += seconds(tw);
    ours_curves += seconds(t);
  }
  for (const auto& p : maps) {
    auto t = Clock::now();
    auto m = read_map(p);
    if (!m) return fail(m.error());
    auto tw = Clock::now();
    if (auto r = write_nxcansas(*m, out(p)); !r) return fail(r.error());
    write_maps += seconds(tw);
    ours_maps += seconds(t);
  }

  // SasView's writer on the same values (taken from the files just written,
  // outside its timing).
  const std::string cmd = std::string("/usr/bin/python3 '") + RL_SASVIEW_PEER + "' '" + dir + "'";
  FILE* peer = ::popen(cmd.c_str(), "r");
  double sv_curves = 0, sv_maps = 0;
  int nc = 0, nm = 0;
  if (!peer || std::fscanf(peer, "curves %lf %d\nmaps %lf %d", &sv_curves, &nc, &sv_maps, &nm) != 4) {
    std::fprintf(stderr, "bench_formats: the SasView peer gave no figures\n");
    return 1;
  }
  ::pclose(peer);

  // The floor: libhdf5 alone making each writer's files again (the first
  // of each kind), and an empty file; no writer through libhdf5 of the same
  // file gets below these.
  fs::create_directories(fs::path(dir) / "floor");
  struct Floor {
    const char* what;
    const char* by;
    const std::vector<std::string>* files;
    double writer;  // that writer's own time
    bench::Node tree;
    double seconds = 0;
  };
  Floor floors[] = {{"floor: SasView's curve file again", "sasview", &curves, sv_curves},
                    {"floor: SasView's map file again", "sasview", &maps, sv_maps},
                    {"floor: the library's curve file again", "ours", &curves, write_curves},
                    {"floor: the library's map file again", "ours", &maps, write_maps}};
  int serial = 0;
  for (auto& f : floors) {
    if (f.files->empty()) continue;
    f.tree = bench::read_tree(dir + "/" + f.by + "/" + fs::path(f.files->front()).filename().string() +
                              ".h5");
    auto t = Clock::now();
    for (size_t k = 0; k < f.files->size(); ++k)
      if (!bench::write_tree(f.tree, dir + "/floor/" + std::to_string(serial++) + ".h5"))
        return fail(Error{"", "", "libhdf5 could not write a file again"});
    f.seconds = seconds(t);
  }
  double empty = 0;
  const int nempty = std::max(ncurves, 1);
  {
    auto t = Clock::now();
    for (int k = 0; k < nempty; ++k) {
      const std::string p = dir + "/floor/empty-" + std::to_string(k) + ".h5";
      H5Fclose(H5Fcreate(p.c_str(), H5F_ACC_EXCL, H5P_DEFAULT, H5P_DEFAULT));
    }
    empty = seconds(t);
  }
  auto line = [](const char* what, int n, double ours, double theirs) {
    std::printf("%-44s %5d files  library %7.3f ms/file  SasView %7.3f ms/file  %6.1fx\n",
                what, n, 1e3 * ours / n, 1e3 * theirs / n, theirs / ours);
  };
  std::printf("SasView: NXcanSASWriter.write of values in memory\n");
  line("curves (180 points): read + write .h5", ncurves, ours_curves, sv_curves);
  line("curves (180 points): write .h5", ncurves, write_curves, sv_curves);
  line("maps (320 x 320): read + write .h5", nmaps, ours_maps, sv_maps);
  line("maps (320 x 320): write .h5", nmaps, write_maps, sv_maps);
  for (const auto& f : floors) {
    if (f.files->empty()) continue;
    const int n = static_cast<int>(f.files->size());
    std::printf("%-44s %5d files  libhdf5 %7.3f ms/file  (%d groups, %d datasets, %d attributes)"
                "  writer / floor %4.2f\n",
                f.what, n, 1e3 * f.seconds / n, bench::count(f.tree, 0), bench::count(f.tree, 1),
                bench::count(f.tree, 2), f.writer / f.seconds);
  }
  std::printf("%-44s %5d files  libhdf5 %7.3f ms/file\n", "floor: an empty HDF5 file", nempty,
              1e3 * empty / nempty);
  fs::remove_all(dir);
  return 0;
}
