#include <gtest/gtest.h>

#include <vector>

#include "base/Random.h"

namespace {

std::vector<int> Draw(uint32_t seed, int n, int count) {
  TRandom random;
  random.SetSeed(seed);
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(random.Next(n));
  return values;
}

TEST(Random, SameSeedSameSequence) {
  EXPECT_EQ(Draw(42, 1000, 200), Draw(42, 1000, 200));
  EXPECT_NE(Draw(42, 1000, 200), Draw(43, 1000, 200));
}

// A run with a fixed seed stays repeatable through the reseeds of the show:
// the full-screen window and the music list start both ask for one.
TEST(Random, FixedSeedOutlastsReseeding) {
  const std::vector<int> plain = Draw(42, 1000, 50);
  TRandom random;
  random.SetSeed(42);
  std::vector<int> reseeded;
  for (int i = 0; i < 50; ++i) {
    if (i % 10 == 0) random.Randomize();
    reseeded.push_back(random.Next(1000));
  }
  EXPECT_EQ(reseeded, plain);
}

TEST(Random, NonPositiveRangeGivesZero) {
  TRandom random;
  random.SetSeed(7);
  EXPECT_EQ(random.Next(0), 0);
  EXPECT_EQ(random.Next(-5), 0);
  EXPECT_EQ(random.Next(1), 0);
}

// Every bucket of a seeded run lies near its share; a bias in the reduction to
// [0, n) (for example using the low bits) would show here.
TEST(Random, StaysInRangeAndSpreadsEvenly) {
  for (const int n : {2, 3, 10, 100, 1 << 20}) {
    TRandom random;
    random.SetSeed(1);
    constexpr int draws = 100000;
    std::vector<int> buckets(10);
    for (int i = 0; i < draws; ++i) {
      const int v = random.Next(n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
      ++buckets[static_cast<int64_t>(v) * 10 / n];
    }
    for (int b = 0; b < 10; ++b) {
      // Bucket b holds the values v with v * 10 / n == b.
      const int64_t lo = (static_cast<int64_t>(b) * n + 9) / 10;
      const int64_t hi = (static_cast<int64_t>(b + 1) * n + 9) / 10;
      const double expected = static_cast<double>(hi - lo) / n * draws;
      EXPECT_NEAR(buckets[b], expected, 0.05 * draws / 10 + 1) << "n=" << n << " bucket " << b;
    }
  }
}

}  // namespace
