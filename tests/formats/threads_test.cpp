// Conversions from several threads at once, every format both ways: each
// thread gets back its own values, and no temporary file is left behind.
// Run also under ThreadSanitizer (.ci/run).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "reducelib/files.hpp"
#include "reducelib/formats.hpp"

using namespace reducelib;
namespace fs = std::filesystem;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;

Curve curve_of(int t) {
  Curve c;
  c.title = "thread " + std::to_string(t);
  c.run = 300 + t;
  c.ext = 1;
  c.reflectometry = t % 2 == 1;  // ORSO is for reflectivities, the rest for both
  for (int i = 1; i <= 40 + t; ++i) {
    c.q.push_back(0.001f * i);
    c.i.push_back(float(t * 1000 + i));
    c.di.push_back(float(i) / 8);
  }
  return c;
}

Map map_of(int t) {
  Map m;
  m.title = "map " + std::to_string(t);
  m.run = 400 + t;
  m.ext = 1;
  m.nx = 16 + t;
  m.ny = 12;
  for (int k = 0; k < m.nx * m.ny; ++k) {
    m.data.push_back(float(k + 100 * t));
    m.errors.push_back(float(t + 1));
  }
  // The geometry Q of the cells needs: centre, distance, wavelength, pixels.
  m.descriptors.resize(20, Descriptor{"", 0.0f});
  m.descriptors[1].value = 1.0f;   // X0 cm
  m.descriptors[2].value = 0.8f;   // Y0 cm
  m.descriptors[4].value = 4.0f;   // SDD m
  m.descriptors[5].value = 6.0f;   // wavelength A
  m.descriptors[17].value = 5.0f;  // pixel x mm
  m.descriptors[18].value = 5.0f;  // pixel y mm
  return m;
}

// One thread's work: its curve through every format and back, its map out.
std::string round_trips(int t, const fs::path& dir) {
  auto written = write_curve(curve_of(t), {.directory = dir.string()});
  if (!written) return written.error().message;
  // The values as the suite file holds them.
  auto stored = read_curve(*written);
  if (!stored) return stored.error().message;
  const Curve& want = *stored;
  auto map = write_map(map_of(t), {.directory = dir.string()});
  if (!map) return map.error().message;
  for (int round = 0; round < kRounds; ++round) {
    for (Format f : {Format::Nxcansas, Format::Cansas, Format::Orso, Format::Columns}) {
      if (f == Format::Orso && !want.reflectometry) continue;
      const fs::path out = dir / ("r" + std::to_string(round) + "-" + std::to_string(int(f)));
      fs::create_directories(out);
      ConvertOptions to;
      to.to = f;
      to.output = out.string();
      auto exported = convert(*written, to);
      if (!exported) return exported.error().message;
      ConvertOptions back;
      back.to = Format::Curve;
      back.output = out.string();
      back.run = want.run;
      std::vector<std::string> notes;
      auto imported = convert(exported->front(), back, &notes);
      if (!imported) return imported.error().message;
      auto got = read_curve(imported->front());
      if (!got) return got.error().message;
      if (got->q != want.q || got->i != want.i || got->di != want.di)
        return exported->front() + ": other values came back";
    }
    ConvertOptions to;
    to.output = (dir / ("m" + std::to_string(round) + ".h5")).string();
    auto m = convert(*map, to);
    if (!m) return m.error().message;
  }
  return "";
}

TEST(FormatThreads, EveryFormatBothWaysFromManyThreads) {
  const fs::path top = fs::temp_directory_path() / ("rl-format-threads-" + std::to_string(::getpid()));
  fs::remove_all(top);
  std::vector<std::string> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    fs::create_directories(top / std::to_string(t));
    threads.emplace_back([&, t] { faults[t] = round_trips(t, top / std::to_string(t)); });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
  for (const auto& e : fs::recursive_directory_iterator(top))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  if (!HasFailure()) fs::remove_all(top);
}

// Two callers each converting a batch in worker processes at once (the
// workers' pool is shared): each gets its own files back, in input order.
TEST(FormatThreads, BatchesInWorkersFromTwoThreads) {
  const fs::path top = fs::temp_directory_path() / ("rl-format-batches-" + std::to_string(::getpid()));
  fs::remove_all(top);
  std::vector<std::string> faults(2);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    const fs::path dir = top / std::to_string(t);
    fs::create_directories(dir / "h5");
    threads.emplace_back([&faults, t, dir] {
      std::vector<std::string> curves;
      for (int k = 0; k < 12; ++k) {
        Curve c = curve_of(k);
        c.reflectometry = false;
        c.run = 1000 * (t + 1) + k;
        auto w = write_curve(c, {.directory = dir.string()});
        if (!w) return void(faults[t] = w.error().message);
        curves.push_back(*w);
      }
      ConvertOptions to;
      to.output = (dir / "h5").string();
      to.jobs = 3;
      std::vector<std::string> exported;
      convert_all(curves, to, [&](size_t k, const Converted& c) {
        if (k != exported.size()) faults[t] = "outcome out of order";
        else if (!c.written) faults[t] = c.written.error().message;
        else exported.push_back(c.written->front());
      });
      if (!faults[t].empty()) return;
      ConvertOptions back;
      back.to = Format::Curve;
      back.output = dir.string();
      back.jobs = 3;
      convert_all(exported, back, [&](size_t k, const Converted& c) {
        auto got = c.written ? read_curve(c.written->front()) : Result<Curve>(c.written.error());
        if (!got) faults[t] = got.error().message;
        else if (got->run != 1000 * (t + 1) + int(k) || got->i != read_curve(curves[k])->i)
          faults[t] = exported[k] + ": other values came back";
      });
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 2; ++t) EXPECT_EQ(faults[t], "") << "caller " << t;
  if (!HasFailure()) fs::remove_all(top);
}

}  // namespace
