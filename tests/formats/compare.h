// Comparisons of curves bit for bit, for the format tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "reducelib/files.hpp"

namespace rltest {

// Stricter than ==: 0 and -0 differ, and a NaN equals a NaN with the same bits.
inline bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline void expect_same_floats(const std::vector<float>& a, const std::vector<float>& b,
                               const char* what) {
  // Stops this function before the loop could index past the shorter vector; the calling test goes
  // on. ASSERT needs a function returning void, so keep that return type.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(same_bits(a[k], b[k])) << what << " " << k;
}

// Compares by position, so the same descriptors in another order fail.
inline void expect_same_descriptors(const std::vector<reducelib::Descriptor>& a,
                                    const std::vector<reducelib::Descriptor>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].name, b[k].name) << k;
    EXPECT_TRUE(same_bits(a[k].value, b[k].value)) << k;
  }
}

// Everything but title and run.
inline void expect_same_records(const reducelib::Curve& a, const reducelib::Curve& b) {
  // EXPECT is used so that one run reports each field that differs. A caller that needs title and
  // run to match checks them itself.
  EXPECT_EQ(a.reflectometry, b.reflectometry);
  EXPECT_EQ(a.instrument, b.instrument);
  EXPECT_EQ(a.history.program, b.history.program);
  EXPECT_EQ(a.history.date, b.history.date);
  EXPECT_EQ(a.history.mask, b.history.mask);
  EXPECT_EQ(a.extra_lines, b.extra_lines);
  expect_same_floats(a.extra_params, b.extra_params, "extra parameter");
  expect_same_descriptors(a.descriptors, b.descriptors);
  expect_same_floats(a.q, b.q, "Q");
  expect_same_floats(a.i, b.i, "I");
  expect_same_floats(a.di, b.di, "dI");
}

}  // namespace rltest
