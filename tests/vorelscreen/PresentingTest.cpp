// Painting and presenting what each frame invalidated: after every frame of
// every style, both ways and in each layout of the frame, the display shows
// what a whole repaint shows (styles change pixels outside the rectangles they
// report, so what is presented must be what changed since the last frame),
// and the surface holds exactly what is on the display; the next transition
// starts from what a whole repaint would have left, not from what the screen
// kept. Frames are composed into a spare bitmap, so each is also checked
// against one composed afresh.
#include <sstream>
#include <string>

#include "Fixture.h"
#include "base/Random.h"
#include "common/TestSupport.h"
#include "effects/ComposeFrame.h"
#include "effects/StyleNames.h"
#include "raster/Blit.h"

namespace {

constexpr TColor Blue = 0xFF0000;  // 0x00BBGGRR
constexpr TPixel BluePixel = 0x0000FF;

// Where two bitmaps of one size first differ; empty when they are equal.
std::string FirstDifference(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.At(x, y) != b.At(x, y)) {
        std::ostringstream s;
        s << "(" << x << ", " << y << ") shows " << std::hex << a.At(x, y) << " instead of "
          << b.At(x, y);
        return s.str();
      }
  return {};
}

class TPresentingTest : public TComponentTest {
 protected:
  TPresentingTest() : TComponentTest(24, 18), Display(24, 18) {
    Vs.SetColor(Blue);
    Vs.SetThreaded(false);
    Window.OnPresent = [this](const TRect& r) {
      CopyRect(Display, {r.Left, r.Top}, Window.Surface(), r);
      if (r != Window.ClientRect()) SawPart = true;
    };
  }

  // Shows `b` through an immediate transition.
  void Show(TBitmap b) {
    Vs.SetStyle(0);
    Vs.SetManual(false);
    TPictureObject p = PictureOf(std::move(b));
    Vs.SetPicture(&p);
    Vs.StartTransition();
    ASSERT_FALSE(Vs.Busy());
  }

  // Checks the display against a whole repaint, which is then taken back so
  // that the run goes on undisturbed.
  std::string CheckAgainstWholeRepaint() {
    if (std::string d = FirstDifference(Window.Surface(), Display); !d.empty())
      return "the surface differs from the display at " + d;
    const TBitmap kept = Window.Surface();
    auto present = std::move(Window.OnPresent);
    Paint();
    Window.OnPresent = std::move(present);
    std::string d = FirstDifference(Display, Window.Surface());
    Window.Surface() = kept;
    return d;
  }

  // Only what was presented: the display as the user sees it.
  TBitmap Display;
  bool SawPart = false;  // some present covered less than the window
};

TEST_F(TPresentingTest, EveryFrameOfEveryStyleShowsWhatAWholeRepaintShows) {
  struct TLayout {
    const char* Name;
    bool Center, Stretch, Fine, Tiles;
    TPoint From, To;  // picture sizes; the second covers all the first did
  };
  const TLayout layouts[] = {
      {"top left", false, false, false, false, {10, 8}, {16, 12}},
      {"centred on tiles", true, false, false, true, {9, 7}, {15, 11}},
      {"larger than the window", true, false, false, false, {30, 20}, {28, 22}},
      {"stretched", false, true, false, false, {6, 4}, {7, 5}},
      {"stretched to fit", false, true, true, true, {6, 4}, {8, 6}},
      // Frame column 15 is first sampled by window column 22, where the
      // rounded mapping of 22.5 starts at 23.
      {"stretched by one and a half", false, true, false, false, {12, 9}, {16, 12}},
  };
  const TBitmap tile = Numbered(3, 2, 0x300000);
  TPictureObject tiles = PictureOf(tile);
  for (const TLayout& layout : layouts) {
    Vs.SetCenter(layout.Center);
    Vs.SetStretch(layout.Stretch);
    Vs.SetStretchFine(layout.Fine);
    Vs.SetBgMode(layout.Tiles ? bmTiled : bmNone);
    Vs.SetBgPicture(layout.Tiles ? &tiles : nullptr);
    for (int style = 1; style <= StyleCount; ++style) {
      for (const bool reverse : {false, true}) {
        SCOPED_TRACE(std::string(layout.Name) + ", style " + std::to_string(style) +
                     (reverse ? ", reversed" : ""));
        Random.SetSeed(static_cast<uint32_t>(style));
        Show(Numbered(layout.From.X, layout.From.Y, 0x100000));
        Paint();
        const TBitmap to = Numbered(layout.To.X, layout.To.Y, 0x200000);
        TPictureObject p = PictureOf(to);
        Vs.SetPicture(&p);
        Vs.SetStyle(static_cast<TShowStyle>(style));
        Vs.SetReverse(reverse);
        Vs.SetStep(7);
        Vs.SetManual(true);
        Vs.StartTransition();
        ASSERT_TRUE(Vs.Busy());
        for (int n = 1; n <= 15 && Vs.Progress() != (reverse ? 0 : 100); ++n) {
          const int next = reverse ? std::max(Vs.Progress() - 7, 0) : Vs.Progress() + 7;
          const auto seed = static_cast<uint32_t>(style * 1000 + n);
          Random.SetSeed(seed);
          Vs.SetProgress(static_cast<uint8_t>(std::min(next, 100)));
          // The frame does not depend on what the bitmap it is composed in
          // held before.
          TBitmap fresh(1, 1, 0xABCDEF);
          Random.SetSeed(seed);
          ComposeFrame(fresh, *Vs.OldBitmap(), *Vs.NewBitmap(), Vs.Progress(), style, 7, Random);
          ASSERT_EQ(FirstDifference(Vs.ScreenBitmap(), fresh), "") << "frame " << n;
          const std::string difference = CheckAgainstWholeRepaint();
          ASSERT_TRUE(difference.empty())
              << "at progress " << int{Vs.Progress()} << ": " << difference;
        }
        Vs.StopTransition();
        Vs.SetReverse(false);
      }
    }
  }
  EXPECT_TRUE(SawPart);
}

TEST_F(TPresentingTest, ASmallerPictureLeavesTheScreenButNotTheNextStart) {
  Vs.SetCenter(true);
  const TBitmap big = Numbered(16, 12, 0x100000);
  const TBitmap small = Numbered(6, 4, 0x200000);
  Show(big);
  Paint();
  Show(small);
  // The screen keeps the big picture around the small one: only the small
  // one's place was invalidated.
  EXPECT_EQ(Crop(Display, {4, 3, 20, 15}), [&] {
    TBitmap b = big;
    CopyRect(b, {5, 4}, small, small.Bounds());
    return b;
  }());
  // The next picture of the big size starts from the small one on the
  // background, as a whole repaint shows them.
  TPictureObject next = PictureOf(Numbered(16, 12, 0x300000));
  Vs.SetPicture(&next);
  Vs.SetStyle(1);
  Vs.SetManual(true);
  Vs.StartTransition();
  ASSERT_NE(Vs.OldBitmap(), nullptr);
  TBitmap expected(16, 12, BluePixel);
  CopyRect(expected, {5, 4}, small, small.Bounds());
  EXPECT_EQ(FirstDifference(*Vs.OldBitmap(), expected), "");
  Vs.StopTransition();
}

// The caption is taken off from what the last paint drew under it, which a
// style that invalidates only part of the frame leaves partly unpainted.
class TCaptionOverFramesTest : public TComponentTest {
 protected:
  TCaptionOverFramesTest() : TComponentTest(160, 48) {
    Vs.SetColor(Blue);
    Vs.SetThreaded(false);
    Vs.CaptionFont.Name = "Arial";
    Vs.CaptionFont.Size = 12;
    Vs.CaptionFont.Color = clWhite;
    Vs.CaptionPosition = 4;  // over the top of the picture
  }
};

TEST_F(TCaptionOverFramesTest, TakenOffItLeavesWhatAWholeRepaintShows) {
  for (const int style : {1, 9, 58, 118}) {
    SCOPED_TRACE("style " + std::to_string(style));
    Random.SetSeed(static_cast<uint32_t>(style));
    Vs.CaptionText = "Wg Caption";
    TPictureObject first = PictureOf(Numbered(160, 48, 0x100000));
    Vs.SetPicture(&first);
    Vs.SetStyle(0);
    Vs.SetManual(false);
    Vs.StartTransition();
    TPictureObject next = PictureOf(Numbered(160, 48, 0x400000));
    Vs.SetPicture(&next);
    Vs.SetStyle(static_cast<TShowStyle>(style));
    Vs.SetStep(9);
    Vs.SetManual(true);
    Vs.StartTransition();
    for (int p = 9; p < 100; p += 9) Vs.SetProgress(static_cast<uint8_t>(p));
    Vs.CaptionText.clear();
    Vs.DrawCaption();
    const TBitmap shown = Window.Surface();
    Paint();
    EXPECT_EQ(FirstDifference(shown, Window.Surface()), "");
    Vs.StopTransition();
  }
}

// A frame of more than a few bands' pixels reaches the window in bands drawn
// side by side; the window shows what one piece would have drawn, stretched
// or not, with no seam or gap between bands.
TEST(FramesInBandsTest, TheWindowShowsTheFrameAsOnePieceDrawsIt) {
  struct TLayout {
    const char* Name;
    bool Center, Stretch, Fine;
    TPoint Size;  // the pictures'
  };
  const TLayout layouts[] = {
      {"the window's size", false, false, false, {640, 400}},
      {"centred", true, false, false, {501, 333}},
      {"larger than the window, centred", true, false, false, {700, 450}},
      {"stretched by an odd ratio", false, true, false, {213, 157}},
      {"stretched to fit", false, true, true, {250, 100}},
      {"shrunk", false, true, false, {1000, 700}},
  };
  SetEnvironment("VORELSAVER_THREADS", "3");
  for (const TLayout& layout : layouts) {
    SCOPED_TRACE(layout.Name);
    THeadlessLoop loop;
    TRandom random;
    THeadlessWindow window(640, 400);
    TVorelscreen vs(loop, random);
    vs.SetAlign(alClient);
    vs.SetParent(&window);
    vs.SetAutoSize(false);
    vs.SetBgMode(bmNone);
    vs.SetColor(Blue);
    vs.SetThreaded(false);
    vs.SetCenter(layout.Center);
    vs.SetStretch(layout.Stretch);
    vs.SetStretchFine(layout.Fine);
    TPictureObject first = PictureOf(Numbered(layout.Size.X, layout.Size.Y, 0x100000));
    vs.SetPicture(&first);
    vs.SetStyle(0);
    vs.StartTransition();
    TPictureObject second = PictureOf(Numbered(layout.Size.X, layout.Size.Y, 0x400000));
    vs.SetPicture(&second);
    vs.SetStyle(118);  // a cross-fade: every frame changes every pixel
    vs.SetManual(true);
    vs.StartTransition();
    for (const int progress : {30, 70}) {
      vs.SetProgress(static_cast<uint8_t>(progress));
      window.Invalidate(window.ClientRect());
      window.Update();
      const TBitmap& frame = vs.ScreenBitmap();
      TBitmap expected(640, 400, BluePixel);
      if (layout.Stretch) {
        const TRect client = window.ClientRect();
        StretchCopy(expected, layout.Fine ? FitRect(vs.PictureRect(), client) : client, frame,
                    frame.Bounds());
      } else {
        CopyRect(expected, {vs.PictureRect().Left, vs.PictureRect().Top}, frame, frame.Bounds());
      }
      EXPECT_EQ(FirstDifference(window.Surface(), expected), "") << "at progress " << progress;
    }
    vs.StopTransition();
  }
  UnsetEnvironment("VORELSAVER_THREADS");
}

}  // namespace
