// A frame composed over an earlier frame of the same two pictures, told by
// that frame's trace, is the frame composed from scratch: for every style,
// in any order of progress and style, in bands or on one thread. And a trace
// tells the truth about the frame it comes with.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "base/Random.h"
#include "base/WorkerPool.h"
#include "effects/ComposeFrame.h"
#include "effects/StyleTable.h"

namespace {

// A bitmap frames are composed into, with what it holds.
struct TTracedBitmap {
  TBitmap Bitmap;
  std::optional<TFrameTrace> Trace;
};

// The first pixel where the frame does not hold what its trace says.
std::string TraceLie(const TBitmap& frame, const TBitmap& old, const TBitmap& picture,
                     const TFrameTrace& trace) {
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      const bool isNew = trace.NewArea && trace.NewArea->Contains(x, y);
      const bool known = trace.NewArea || !trace.Drawn.Contains(x, y);
      if (known && frame.At(x, y) != (isNew ? picture : old).At(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return {};
}

// The first pixel outside `differ` where the two frames differ.
std::string MissedDifference(const TBitmap& a, const TBitmap& b, const std::vector<TRect>& differ) {
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const bool inside = std::any_of(differ.begin(), differ.end(),
                                      [&](const TRect& r) { return r.Contains(x, y); });
      if (!inside && a.At(x, y) != b.At(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return {};
}

struct TFrameStep {
  int Style, Progress;
};

// Composes `steps` into two bitmaps by turns, as a show does with its screen
// and spare bitmaps, each over the frame it held, and compares every frame
// with the same frame composed into a fresh bitmap; and where the traces
// tell where two frames in a row differ, they differ nowhere else.
void CheckSequence(const TBitmap& old, const TBitmap& picture, const std::vector<TFrameStep>& steps,
                   int step, TWorkerPool* pool, const std::string& what, int* told) {
  TTracedBitmap both[2] = {{TBitmap(picture.Width(), picture.Height(), 0x00ABCDEF), {}},
                           {TBitmap(picture.Width(), picture.Height(), 0x00FEDCBA), {}}};
  TRandom random;
  for (size_t n = 0; n < steps.size(); ++n) {
    const TFrameStep& s = steps[n];
    TTracedBitmap& into = both[n % 2];
    TBitmap expected(1, 1, 0x00123456);
    random.SetSeed(static_cast<uint32_t>(1000 * n + 7));
    const TFrameResult fresh =
        ComposeFrame(expected, old, picture, s.Progress, s.Style, step, random, {}, pool);
    random.SetSeed(static_cast<uint32_t>(1000 * n + 7));
    const TFrameResult frame =
        ComposeFrame(into.Bitmap, old, picture, s.Progress, s.Style, step, random, {}, pool, 0,
                     into.Trace ? &*into.Trace : nullptr);
    const std::string at = what + ", frame " + std::to_string(n) + ": style " +
                           std::to_string(s.Style) + " P=" + std::to_string(s.Progress);
    ASSERT_TRUE(into.Bitmap == expected) << at;
    ASSERT_EQ(frame.Changed, fresh.Changed) << at;
    ASSERT_EQ(frame.Drawn, fresh.Drawn) << at;
    ASSERT_TRUE(frame.Trace.has_value()) << at;
    ASSERT_EQ(TraceLie(into.Bitmap, old, picture, *frame.Trace), "") << at;
    const TTracedBitmap& before = both[(n + 1) % 2];
    if (n > 0 && before.Trace) {
      const auto differ = WhereFramesDiffer(*before.Trace, *frame.Trace, expected.Bounds());
      // Read side by side on the pool, the rows give the same rectangles.
      if (pool) {
        ASSERT_EQ(WhereFramesDiffer(*before.Trace, *frame.Trace, expected.Bounds(), pool), differ)
            << at;
      }
      if (differ) {
        ASSERT_EQ(MissedDifference(before.Bitmap, expected, *differ), "") << at;
        ++*told;
      }
    }
    into.Trace = frame.Trace;
  }
}

std::vector<TFrameStep> OneStyle(int style, const std::vector<int>& progresses) {
  std::vector<TFrameStep> steps;
  for (const int p : progresses) steps.push_back({style, p});
  return steps;
}

TEST(ComposeFrameTrace, OverAnEarlierFrameEveryStyleIsTheFreshFrame) {
  TWorkerPool pool(3);
  struct TSize {
    int Width, Height;
    bool Pooled;
  };
  // The largest splits into bands by itself.
  const TSize sizes[] = {{37, 23, false}, {23, 37, false}, {400, 330, true}};
  const std::vector<int> forward = {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 100};
  const std::vector<int> backward = {100, 93, 86, 79, 51, 44, 30, 2, 0};
  const std::vector<int> jumps = {0, 50, 13, 99, 100, 0, 64, 65, 1, 100, 37};
  int told = 0;  // frames in a row whose traces told where they differ
  for (const TSize& size : sizes) {
    const TBitmap old = OldPicture(size.Width, size.Height);
    const TBitmap picture = NewPicture(size.Width, size.Height);
    for (int style = 0; style <= StyleCount + 1; ++style) {
      for (const auto* progresses : {&forward, &backward, &jumps}) {
        const std::string what = std::to_string(size.Width) + "x" + std::to_string(size.Height);
        CheckSequence(old, picture, OneStyle(style, *progresses), 1 + style % 9,
                      size.Pooled ? &pool : nullptr, what, &told);
      }
    }
  }
  EXPECT_GT(told, 1000);
}

// A frame of one kind of style over a frame of another: the traces of region,
// rectangle, pixel and other frames are read by each other.
TEST(ComposeFrameTrace, StylesOfEveryKindFollowEachOther) {
  const TBitmap old = OldPicture(61, 47);
  const TBitmap picture = NewPicture(61, 47);
  const int styles[] = {1, 14, 31, 54, 57, 58, 60, 77, 101, 117, 118, 122, 123, 127, 0, 200};
  TRandom order;
  order.SetSeed(5);
  std::vector<TFrameStep> steps;
  for (int n = 0; n < 400; ++n)
    steps.push_back({styles[order.Next(static_cast<int>(std::size(styles)))], order.Next(101)});
  int told = 0;
  CheckSequence(old, picture, steps, 6, nullptr, "mixed", &told);
  EXPECT_GT(told, 50);
}

// What the trace cannot tell: a bitmap of another size is composed afresh, and
// a frame of pictures of two sizes or one a hook drew into has no trace.
TEST(ComposeFrameTrace, NoTraceWhereItCannotBeKept) {
  TRandom random;
  const TBitmap old = OldPicture(30, 20), picture = NewPicture(30, 20);
  TBitmap frame(30, 20);
  const TFrameResult first = ComposeFrame(frame, old, picture, 40, 60, 4, random);
  ASSERT_TRUE(first.Trace.has_value());
  TBitmap larger = NewPicture(32, 20), expected;
  ComposeFrame(expected, old, picture, 70, 60, 4, random);
  ComposeFrame(larger, old, picture, 70, 60, 4, random, {}, nullptr, 0, &*first.Trace);
  EXPECT_TRUE(larger == expected);

  EXPECT_FALSE(ComposeFrame(frame, OldPicture(20, 20), picture, 40, 60, 4, random).Trace);
  TFrameHooks before;
  before.BeforeNewFrame = [](const TBitmap&, TBitmap& screen) { screen.At(0, 0) = 0; };
  EXPECT_FALSE(ComposeFrame(frame, old, picture, 40, 60, 4, random, before).Trace);
  TFrameHooks custom;
  custom.CustomDraw = [](const TBitmap&, TBitmap&, std::optional<TRegion>&) {};
  EXPECT_FALSE(ComposeFrame(frame, old, picture, 40, 0, 4, random, custom).Trace);
}

}  // namespace
