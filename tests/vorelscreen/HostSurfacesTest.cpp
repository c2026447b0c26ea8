// Frames drawn in place in the window's two surfaces (a frame that covers the
// window 1:1): every frame is shown as composed with no copy, and the window
// shows, frame by frame, exactly what a window with one surface shows, the
// caption included. The caption's ink stays out of what the next transition
// starts from; a repaint does not blend it twice; a resize or the window's end
// leaves the component with pixels of its own.
#include <memory>
#include <string>
#include <vector>

#include "Fixture.h"
#include "raster/Blit.h"

namespace {

constexpr TColor Blue = 0xFF0000;  // 0x00BBGGRR
constexpr int W = 160;
constexpr int H = 48;

// A centred component over its whole window with a white caption over the
// top of the picture.
void SetUpCaptioned(TVorelscreen& vs) {
  vs.SetAlign(alClient);
  vs.SetAutoSize(false);
  vs.SetCenter(true);
  vs.SetThreaded(false);
  vs.CaptionFont.Name = "Arial";
  vs.CaptionFont.Size = 12;
  vs.CaptionFont.Color = clWhite;
  vs.CaptionPosition = 4;
  vs.CaptionText = "Wg Caption";
}

// One component in one window, with what the window's presents showed.
struct TSide {
  explicit TSide(THeadlessLoop& loop, bool twoSurfaces) : Window(W, H), Vs(loop, Random) {
    Window.SetOffersBackSurface(twoSurfaces);
    Window.OnPresent = [this](const TRect& r) {
      CopyRect(Display, {r.Left, r.Top}, Window.Surface(), r);
    };
    SetUpCaptioned(Vs);
    Vs.SetParent(&Window);
    Vs.SetBgMode(bmNone);
    Vs.SetColor(Blue);
  }
  void Paint() {
    Window.Invalidate(Window.ClientRect());
    Window.Update();
  }
  // The frame is the window's surface: nothing is copied to show it.
  [[nodiscard]] bool FrameIsSurface() {
    return Vs.ScreenBitmap().Data() == Window.Surface().Data();
  }

  TRandom Random;
  THeadlessWindow Window;
  TBitmap Display{W, H};
  TVorelscreen Vs;
};

std::string FirstDifference(const TBitmap& a, const TBitmap& b) {
  if (a.Size() != b.Size()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.At(x, y) != b.At(x, y)) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return {};
}

class THostSurfacesTest : public ::testing::Test {
 protected:
  // Runs `step` on both sides with the same random draws.
  template <class F>
  void Both(F step) {
    for (TSide* side : {&One, &Two}) {
      side->Random.SetSeed(Seed);
      step(*side);
    }
    ++Seed;
  }
  void StartBoth(uint32_t base, int style, int step) {
    Both([&](TSide& s) {
      TPictureObject p = PictureOf(Numbered(W, H, base));
      s.Vs.SetPicture(&p);
      s.Vs.SetStyle(static_cast<TShowStyle>(style));
      s.Vs.SetStep(step);
      s.Vs.SetManual(style != 0);
      s.Vs.StartTransition();
    });
  }

  THeadlessLoop Loop;
  TSide One{Loop, false};
  TSide Two{Loop, true};
  uint32_t Seed = 1;
};

TEST_F(THostSurfacesTest, EveryFrameShowsWhatOneSurfaceShows) {
  // A wipe, a style that reaches past the rectangles it reports, a random
  // one and a cross-fade.
  for (const int style : {1, 14, 58, 118}) {
    SCOPED_TRACE("style " + std::to_string(style));
    StartBoth(0x100000, 0, 1);
    Both([](TSide& s) { s.Paint(); });
    StartBoth(0x400000, style, 9);
    ASSERT_TRUE(Two.FrameIsSurface());
    for (int p = 9; p <= 100; p += 9) {
      Both([&](TSide& s) { s.Vs.SetProgress(static_cast<uint8_t>(p)); });
      SCOPED_TRACE("progress " + std::to_string(p));
      ASSERT_TRUE(Two.FrameIsSurface());
      ASSERT_EQ(FirstDifference(Two.Display, One.Display), "");
      if (p == 45) {
        // A whole repaint (the window was uncovered), then the caption
        // again: neither leaves the caption blended onto itself.
        Both([](TSide& s) { s.Paint(); });
        ASSERT_EQ(FirstDifference(Two.Display, One.Display), "") << "after a repaint";
        Both([](TSide& s) { s.Vs.DrawCaption(); });
        ASSERT_EQ(FirstDifference(Two.Display, One.Display), "") << "after the caption";
      }
    }
    Both([](TSide& s) { s.Vs.StopTransition(); });
    // The next transition starts from the frame without the caption.
    StartBoth(0x700000, 1, 9);
    ASSERT_NE(Two.Vs.OldBitmap(), nullptr);
    EXPECT_EQ(FirstDifference(*Two.Vs.OldBitmap(), *One.Vs.OldBitmap()), "");
    Both([](TSide& s) { s.Vs.StopTransition(); });
  }
}

// A worker composes into the back surface while the main thread shows the
// surface (a show on each monitor); runs under ThreadSanitizer.
TEST_F(THostSurfacesTest, FramesComposedOnTheWorkerShowTheSame) {
  std::vector<TBitmap> shown[2];
  for (int i = 0; i < 2; ++i) {
    TSide& side = i == 0 ? One : Two;
    side.Vs.SetThreaded(true);
    side.Vs.SetComposeOnWorker(true);
    side.Vs.SetDelay(20);
    side.Random.SetSeed(7);
    TPictureObject first = PictureOf(Numbered(W, H, 0x100000));
    side.Vs.SetPicture(&first);
    side.Vs.SetStyle(0);
    side.Vs.StartTransition();
    for (int t = 0; t < 1000 && side.Vs.Busy(); ++t) Loop.Advance(10);
    side.Paint();
    side.Vs.OnProgress = [&shown, &side, i](TCustomVorelscreen&) {
      shown[i].push_back(side.Display);
    };
    TPictureObject next = PictureOf(Numbered(W, H, 0x400000));
    side.Vs.SetPicture(&next);
    side.Vs.SetStyle(58);
    side.Vs.SetStep(9);
    side.Vs.StartTransition();
    for (int t = 0; t < 1000 && side.Vs.Busy(); ++t) Loop.Advance(10);
    ASSERT_FALSE(side.Vs.Busy());
  }
  ASSERT_TRUE(Two.FrameIsSurface());
  ASSERT_EQ(shown[0].size(), shown[1].size());
  ASSERT_GT(shown[0].size(), 5u);
  for (size_t k = 0; k < shown[0].size(); ++k)
    EXPECT_EQ(FirstDifference(shown[1][k], shown[0][k]), "") << "frame " << k;
}

TEST_F(THostSurfacesTest, FramesThatDoNotCoverTheWindowOneToOneAreCopied) {
  struct TCase {
    const char* Name;
    bool Stretch;
    TPoint Size;  // the pictures'
  };
  const TCase cases[] = {
      {"smaller, centred", false, {100, 30}},
      {"stretched from another size", true, {80, 24}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Both([&](TSide& s) {
      s.Vs.SetStretch(c.Stretch);
      for (const TPixel base : {0x100000u, 0x400000u}) {
        TPictureObject p = PictureOf(Numbered(c.Size.X, c.Size.Y, base));
        s.Vs.SetPicture(&p);
        s.Vs.SetStyle(118);
        s.Vs.SetStep(30);
        s.Vs.SetManual(false);
        s.Vs.StartTransition();
      }
    });
    EXPECT_FALSE(Two.FrameIsSurface());
    EXPECT_EQ(FirstDifference(Two.Display, One.Display), "");
  }
}

// The window's surfaces go on a resize and with the window: the component
// keeps the frame in pixels of its own, without the caption.
TEST(HostSurfacesLostTest, AResizeOrTheWindowsEndLeavesTheFrameWithTheComponent) {
  for (const bool resize : {true, false}) {
    SCOPED_TRACE(resize ? "resize" : "the window's end");
    THeadlessLoop loop;
    TRandom random;
    auto window = std::make_unique<THeadlessWindow>(W, H);
    window->SetOffersBackSurface(true);
    TVorelscreen vs(loop, random);
    SetUpCaptioned(vs);
    vs.SetParent(window.get());
    const TBitmap picture = Numbered(W, H, 0x100000);
    TPictureObject p = PictureOf(picture);
    vs.SetPicture(&p);
    vs.SetStyle(0);
    vs.StartTransition();
    ASSERT_EQ(vs.ScreenBitmap().Data(), window->Surface().Data());
    if (resize) {
      window->Resize(W / 2, H);
      vs.ParentResized();
    } else {
      vs.SetParent(nullptr);
      window.reset();
    }
    ASSERT_FALSE(vs.ScreenBitmap().Borrowed());
    EXPECT_EQ(vs.ScreenBitmap(), picture);
    if (resize) {
      // Repainted at the new size, the frame comes from the component's
      // own pixels.
      window->Update();
      EXPECT_EQ(
          FirstDifference(window->Surface(), Crop(picture, TRect::FromSize(W / 4, 0, W / 2, H))),
          "");
    }
  }
}

}  // namespace
