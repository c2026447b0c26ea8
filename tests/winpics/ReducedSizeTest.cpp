// Which size a codec's reduced JPEG decode is asked for, with codecs of
// different steps standing in for the real ones (wine's JPEG codec has no
// reduced decode, so the path that uses one is checked here).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/win32/WicCore.h"

namespace {

using TClosest = std::function<std::optional<TSize>(TSize)>;

// A codec that decodes at 1/1, 1/2, 1/4 and 1/8 and answers with the
// nearest of those at or below the request (or 1/8).
std::optional<TSize> PowersOfTwoDown(TSize full, TSize asked) {
  for (int n : {8, 4, 2}) {
    const TSize s = ScaledSize(full, n);
    if (s.Width <= asked.Width && s.Height <= asked.Height) return s;
  }
  return ScaledSize(full, 1);
}

// The same steps, rounding up to the next one that covers the request.
std::optional<TSize> PowersOfTwoUp(TSize full, TSize asked) {
  for (int n : {1, 2, 4}) {
    const TSize s = ScaledSize(full, n);
    if (s.Width >= asked.Width && s.Height >= asked.Height) return s;
  }
  return full;
}

TEST(ReducedJpegSize, FirstOfferedSizeThatCoversBelowFullSize) {
  const TSize full{6000, 4000};
  struct TCase {
    const char* Name;
    TSize Cover;
    TClosest Closest;
    std::optional<TSize> Expected;
  };
  const TCase cases[] = {
      {"eighths: exactly the covering scale (3/8)",
       {1620, 1080},
       [](TSize s) { return std::optional(s); },
       TSize{2250, 1500}},
      {"halves rounding down: 3/8 gives 1/4, too small; 4/8 gives 1/2",
       {1620, 1080},
       [&](TSize s) { return PowersOfTwoDown(full, s); },
       TSize{3000, 2000}},
      {"halves rounding up: 1/2 at the first request",
       {1620, 1080},
       [&](TSize s) { return PowersOfTwoUp(full, s); },
       TSize{3000, 2000}},
      {"a tiny target: 1/8",
       {300, 200},
       [&](TSize s) { return PowersOfTwoDown(full, s); },
       TSize{750, 500}},
      {"only full size on offer",
       {1620, 1080},
       [&](TSize) { return std::optional(full); },
       std::nullopt},
      {"a codec answering larger than the picture is not trusted",
       {1620, 1080},
       [](TSize) {
         return std::optional(TSize{9000, 6000});
       },
       std::nullopt},
      {"the codec refuses",
       {1620, 1080},
       [](TSize) { return std::optional<TSize>(); },
       std::nullopt},
      {"a target past 7/8 needs the full decode",
       {5900, 3900},
       [](TSize s) { return std::optional(s); },
       std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PickReducedSize(full, c.Cover, c.Closest), c.Expected);
  }
}

TEST(ReducedJpegSize, CoveringScaleMatchesTheJpegReaders) {
  struct TCase {
    TSize Full, Cover;
    int Scale;
  };
  const TCase cases[] = {
      {{6000, 4000}, {1620, 1080}, 3}, {{6000, 4000}, {750, 500}, 1}, {{6000, 4000}, {751, 500}, 2},
      {{6000, 4000}, {6000, 4000}, 8}, {{7, 5}, {1, 1}, 1},           {{160, 120}, {57, 41}, 3},
  };
  for (const TCase& c : cases) EXPECT_EQ(CoveringScale(c.Full, c.Cover), c.Scale);
  EXPECT_EQ(ScaledSize({7, 5}, 1), (TSize{1, 1}));
  EXPECT_EQ(ScaledSize({6001, 4001}, 4), (TSize{3001, 2001}));
}

}  // namespace
