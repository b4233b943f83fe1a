// Calls of the typed API on different files from several threads at once:
// every read gives its own file's values, and writers of one run in one
// directory each get an extension of their own.
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "rawwrite.h"
#include "reducelib/files.hpp"
#include "support.h"

namespace {

using namespace apitest;

// Must stay below 10: the tests put the thread number as one digit into file names and into the
// expected messages.
constexpr int kThreads = 8;

// Depends on t alone, so every thread can build its expected curve for itself without sharing one.
// Title, run, length and values all differ between threads.
reducelib::Curve curve_of(int t) {
  reducelib::Curve c;
  c.title = "thread " + std::to_string(t);
  c.run = 100 + t;
  c.ext = 1;
  // Odd threads write reflectometry curves. The flag also goes into curve_name, so names built in
  // the tests must use the same rule.
  c.reflectometry = t % 2 == 1;
  for (int k = 0; k < 32; ++k) c.descriptors.push_back({"d" + std::to_string(k), float(t + k)});
  c.extra_lines = {"line of " + std::to_string(t)};
  for (int i = 1; i <= 50 + t; ++i) {
    c.q.push_back(float(i));  // whole numbers: exact in the six decimals of the file
    // The thread number sets the thousands: thread 2 has 2005 at point 5. Values from another
    // thread's file would show at once.
    c.i.push_back(float(t * 1000 + i));
    c.di.push_back(float(i));
  }
  return c;
}

reducelib::Map map_of(int t) {
  reducelib::Map m;
  m.title = "map of thread " + std::to_string(t);
  m.run = 200 + t;
  m.ext = 1;
  // Sizes differ as well as values: thread 0 has 8 x 5 = 40 cells, thread 7 has 15 x 5 = 75.
  m.nx = 8 + t;
  m.ny = 5;
  for (int c = 0; c < m.nx * m.ny; ++c) {
    m.data.push_back(float(c + 100 * t));
    m.errors.push_back(float(t));
  }
  for (int k = 0; k < 10 + t; ++k) m.descriptors.push_back({"p" + std::to_string(k), float(k)});
  return m;
}

class Threads : public Scratch {};

TEST_F(Threads, MapsAndCurvesReadAndWrittenAtOnce) {
  std::vector<std::string> maps, curves;
  for (int t = 0; t < kThreads; ++t) {
    auto p = reducelib::write_map(map_of(t), {.directory = dir()});
    auto q = reducelib::write_curve(curve_of(t), {.directory = dir()});
    ASSERT_TRUE(p.ok() && q.ok());
    maps.push_back(*p);
    curves.push_back(*q);
    // Each thread writes into a directory of its own, which makes the extensions it gets
    // predictable.
    fs::create_directories(path("maps" + std::to_string(t)));
  }
  // Threads only count their failures; the test checks the sum after the join. A fatal assertion
  // inside a thread would leave just that lambda and not the test.
  std::atomic<int> bad{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([&, t] {
      // t is captured by value because the loop changes it while the threads run. The vectors are
      // shared by reference but only read.
      const reducelib::Map want = map_of(t);
      const reducelib::Curve wantc = curve_of(t);
      for (int round = 0; round < 30; ++round) {
        auto m = reducelib::read_map(maps[t]);
        if (!m || m->title != want.title || m->data != want.data || m->errors != want.errors ||
            m->descriptors.size() != want.descriptors.size())
          ++bad;
        auto c = reducelib::read_curve(curves[t]);
        if (!c || c->i != wantc.i) ++bad;
        // True in rounds 0, 10 and 20, so each thread writes three maps with extensions 1, 2 and
        // 3. The check after the join reads the third.
        if (round % 10 == 0 &&
            !reducelib::write_map(want, {.directory = path("maps" + std::to_string(t))}))
          ++bad;
      }
    });
  for (auto& th : pool) th.join();
  EXPECT_EQ(bad.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    auto again = reducelib::read_map(path("maps" + std::to_string(t)) + "/" +
                                     reducelib::map_name(200 + t, 3));
    ASSERT_TRUE(again.ok()) << t;
    EXPECT_EQ(again->data, map_of(t).data);
  }
}

TEST_F(Threads, CurvesReadAndWrittenAtOnce) {
  std::vector<std::string> paths;
  for (int t = 0; t < kThreads; ++t) {
    auto p = reducelib::write_curve(curve_of(t), {.directory = dir()});
    ASSERT_TRUE(p.ok());
    paths.push_back(*p);
    fs::create_directories(path("out" + std::to_string(t)));
  }
  std::atomic<int> bad{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([&, t] {
      const reducelib::Curve want = curve_of(t);
      for (int round = 0; round < 40; ++round) {
        auto r = reducelib::read_curve(paths[t]);
        if (!r || r->title != want.title || r->q != want.q || r->i != want.i ||
            r->descriptors[5].value != want.descriptors[5].value ||
            r->extra_lines != want.extra_lines)
          ++bad;
        // True in rounds 0, 8, 16, 24 and 32. The five writes take extensions 1 to 5, which is why
        // curve_name is given 5 below.
        if (round % 8 == 0) {
          auto w = reducelib::write_curve(want, {.directory = path("out" + std::to_string(t))});
          if (!w) ++bad;
        }
        // A refusal from a thread carries its own file's message.
        auto missing =
            reducelib::read_curve(path("g00000" + std::to_string(t) + ".00" + std::to_string(t)));
        // Thread 3 asks for g000003.003 and must be told of run 3 and extension 3. A message
        // buffer shared between threads could show another thread's numbers.
        if (missing || missing.error().lines != " No data found for run     " +
                                                      std::to_string(t) + "  ext.   " +
                                                      std::to_string(t))
          ++bad;
      }
    });
  for (auto& th : pool) th.join();
  EXPECT_EQ(bad.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    auto again = reducelib::read_curve(path("out" + std::to_string(t)) + "/" +
                                       reducelib::curve_name(100 + t, 5, t % 2 == 1));
    ASSERT_TRUE(again.ok()) << t;
    EXPECT_EQ(again->q, curve_of(t).q);
  }
}

// Eight threads write the same curve four times each into one directory. All 32 start from the
// same extension, so they compete for the same names.
TEST_F(Threads, WritersOfOneRunTakeExtensionsOfTheirOwn) {
  const reducelib::Curve c = curve_of(3);
  // Sized before the threads start, and each result has its own slot: thread 2 with k = 1 fills
  // slot 9. No lock is needed, as the vector never grows.
  std::vector<std::string> got(kThreads * 4);
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([&, t] {
      for (int k = 0; k < 4; ++k) {
        auto w = reducelib::write_curve(c, {.directory = dir()});
        // A refusal is stored as text in place of a path and then fails the check for the
        // directory prefix, which prints it.
        got[static_cast<size_t>(t * 4 + k)] = w ? *w : "refused: " + w.error().message;
      }
    });
  for (auto& th : pool) th.join();
  std::set<std::string> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct.size(), got.size());
  for (const auto& p : got) {
    ASSERT_EQ(p.rfind(dir(), 0), 0u) << p;
    auto r = reducelib::read_curve(p);
    ASSERT_TRUE(r.ok()) << p;
    EXPECT_EQ(r->q, c.q);
    // The extension inside the file must be the one in its name, so a writer that moved on to
    // another name must also have put the new extension in the record.
    EXPECT_EQ(path(reducelib::curve_name(c.run, r->ext, true)), p);
  }
}

TEST_F(Threads, RawRunsReadAtOnce) {
  for (int t = 0; t < kThreads; ++t)
    ASSERT_TRUE(rl::fixture::write_raw(
        path("raw" + std::to_string(t)),
        rl::fixture::pattern_run(t + 1, 40 + t, {3, 2, 1}, 4, {100 + t, 7})));
  std::atomic<int> bad{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([&, t] {
      for (int round = 0; round < 30; ++round) {
        auto r = reducelib::read_raw(path("raw" + std::to_string(t)));
        // Run, text and spectrum sizes differ for each thread: thread 2 expects run 3, 42
        // characters and 102 + 7 = 109 counts. The last count also shows that the read reached the
        // end of its own file.
        if (!r || r->run != t + 1 || r->text.size() != size_t(40 + t) ||
            r->counts.size() != size_t(107 + t) ||
            r->counts.back() != rl::fixture::pattern_count(t + 1, 107 + t))
          ++bad;
        // None of these files exists. The blank searched for after the name is the one that ends
        // numrd's line.
        auto m = reducelib::read_raw(path("none" + std::to_string(t)));
        if (m || m.error().lines.find("none" + std::to_string(t) + " ") == std::string::npos)
          ++bad;
      }
    });
  for (auto& th : pool) th.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
