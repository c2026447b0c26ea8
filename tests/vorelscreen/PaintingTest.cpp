// Painting through the back buffer with the four background modes, the
// setters' repaint rules, the paint message rules and the geometry helpers.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Fixture.h"

namespace {

// The surface pixel that a Blue background is expected to show; every background check compares
// against it.
constexpr TColor Blue = 0xFF0000;  // 0x00BBGGRR
constexpr TPixel BluePixel = 0x0000FF;

// Fixture whose component paints its background in Blue, so the test can tell background pixels
// from picture pixels.
class TPaintingTest : public TComponentTest {
 protected:
  TPaintingTest() { Vs.SetColor(Blue); }

  // Shows `b` through an immediate transition.
  void Show(TBitmap b) {
    // Style 0 with threading off runs the whole transition inside StartTransition on this thread,
    // so the frame can be painted as soon as Show returns.
    Vs.SetStyle(0);
    Vs.SetThreaded(false);
    TPictureObject p = PictureOf(std::move(b));
    Vs.SetPicture(&p);
    Vs.StartTransition();
    ASSERT_FALSE(Vs.Busy());
  }
  // Scans the half-open rectangle, Left to Right - 1 and Top to Bottom - 1. An empty rectangle
  // yields true.
  bool SurfaceIs(const TRect& r, TPixel p) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Window.Surface().At(x, y) != p) return false;
    return true;
  }
};

// Builds its own component rather than using the fixture's Vs, whose colour the fixture
// constructor has already changed.
TEST_F(TPaintingTest, InitialValues) {
  TVorelscreen vs(Loop, Random);
  EXPECT_TRUE(vs.AutoSize());
  EXPECT_EQ(vs.BgMode(), bmTiled);
  EXPECT_FALSE(vs.Center());
  EXPECT_EQ(vs.Delay(), 30);
  EXPECT_FALSE(vs.Manual());
  EXPECT_FALSE(vs.Reverse());
  EXPECT_FALSE(vs.Stretch());
  EXPECT_FALSE(vs.StretchFine());
  EXPECT_EQ(vs.Step(), 4);
  EXPECT_EQ(vs.Style(), 101);
  EXPECT_TRUE(vs.Threaded());
  EXPECT_EQ(vs.ThreadPriority(), tpNormal);
  EXPECT_EQ(vs.Width(), 100);
  EXPECT_EQ(vs.Height(), 100);
  EXPECT_TRUE(vs.ScreenBitmap().IsEmpty());
  EXPECT_FALSE(vs.Picture().HasGraphic());
  EXPECT_EQ(vs.Progress(), 0);
  EXPECT_FALSE(vs.Busy());
}

TEST_F(TPaintingTest, StepIsClamped) {
  // Steps below 1 are raised to 1 and steps above 100 are lowered to 100. For example, 0 gives 1
  // and 250 gives 100.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {50, 50}, {100, 100}, {250, 100}};
  for (auto [in, out] : cases) {
    Vs.SetStep(in);
    EXPECT_EQ(Vs.Step(), out) << in;
  }
}

// A picture that is set but not yet shown through a transition does not reach the screen, so the
// whole client shows only the colour.
TEST_F(TPaintingTest, BeforeAnyTransitionOnlyTheBackgroundShows) {
  TPictureObject p = PictureOf(Numbered(5, 5));
  Vs.SetPicture(&p);
  Paint();
  EXPECT_TRUE(SurfaceIs(Window.ClientRect(), BluePixel));
}

TEST_F(TPaintingTest, SettingPictureFiresOnChangeWithoutRepaint) {
  // Painting first empties the invalid area, so the final check sees only what the two SetPicture
  // calls invalidated, and the null picture counts as a change too.
  Paint();
  int changes = 0;
  Vs.OnChange = [&](TCustomVorelscreen&) { ++changes; };
  TPictureObject p = PictureOf(Numbered(5, 5));
  Vs.SetPicture(&p);
  Vs.SetPicture(nullptr);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(Window.InvalidBounds().IsEmpty());
}

TEST_F(TPaintingTest, AutoSizeFollowsThePictureOnlyWithoutAlign) {
  TVorelscreen vs(Loop, Random);
  TPictureObject p = PictureOf(Numbered(7, 3));
  vs.SetPicture(&p);
  EXPECT_EQ(vs.Width(), 7);
  EXPECT_EQ(vs.Height(), 3);
  // The fixture's Vs is aligned to the client area, so it keeps the 20 x 16 client size instead of
  // taking the picture's 7 x 3.
  Vs.SetPicture(&p);  // aligned to the client area
  EXPECT_EQ(Vs.Width(), 20);
  EXPECT_EQ(Vs.Height(), 16);
}

TEST_F(TPaintingTest, FrameAtTopLeftOrCentredWithTruncatedOffsets) {
  Show(Numbered(5, 4));
  Paint();
  EXPECT_EQ(Crop(Window.Surface(), {0, 0, 5, 4}), Numbered(5, 4));
  EXPECT_TRUE(SurfaceIs({5, 0, 20, 16}, BluePixel));

  Vs.SetCenter(true);
  // (20 - 5) div 2 = 7 and (16 - 4) div 2 = 6, so the 5 x 4 frame spans {7, 6, 12, 10}.
  EXPECT_EQ(Vs.PictureRect(), (TRect{7, 6, 12, 10}));
  EXPECT_FALSE(Window.InvalidBounds().IsEmpty());
  Window.Update();
  EXPECT_EQ(Crop(Window.Surface(), {7, 6, 12, 10}), Numbered(5, 4));
  EXPECT_TRUE(SurfaceIs({0, 0, 20, 6}, BluePixel));

  // Larger than the client: (20 - 23) div 2 = -1, (16 - 19) div 2 = -1.
  Show(Numbered(23, 19));
  EXPECT_EQ(Vs.PictureRect(), (TRect{-1, -1, 22, 18}));
  Paint();
  // With the picture at (-1, -1), window pixel (0, 0) shows source pixel (1, 1), so the 20 x 16
  // surface equals the picture cropped to {1, 1, 21, 17}.
  EXPECT_EQ(Window.Surface(), Crop(Numbered(23, 19), {1, 1, 21, 17}));
}

TEST_F(TPaintingTest, StretchedFrames) {
  Show(Numbered(4, 2));
  Vs.SetStretch(true);
  Window.Update();
  // 4 x 2 scaled to 20 x 16: every source pixel becomes a 5 x 8 block.
  EXPECT_EQ(Window.Surface().At(0, 0), Numbered(4, 2).At(0, 0));
  EXPECT_EQ(Window.Surface().At(19, 15), Numbered(4, 2).At(3, 1));
  EXPECT_EQ(Window.Surface().At(10, 7), Numbered(4, 2).At(2, 0));
  // The scale is min(20 / 4, 16 / 2) = 5, which gives 20 x 10. (16 - 10) div 2 puts its top at 3.
  Vs.SetStretchFine(true);
  Window.Update();
  // Fitted: 20 x 10 at (0, 3).
  EXPECT_TRUE(SurfaceIs({0, 0, 20, 3}, BluePixel));
  EXPECT_TRUE(SurfaceIs({0, 13, 20, 16}, BluePixel));
  EXPECT_EQ(Window.Surface().At(0, 3), Numbered(4, 2).At(0, 0));
  EXPECT_EQ(Window.Surface().At(19, 12), Numbered(4, 2).At(3, 1));
}

TEST_F(TPaintingTest, BackgroundModes) {
  const TBitmap tile = Numbered(2, 3, 0x200000);
  TPictureObject bg = PictureOf(tile);
  Vs.SetBgPicture(&bg);
  Vs.SetBgMode(bmTiled);
  Paint();
  // 20 x 16 holds whole tiles and a last row cut off: every pixel shows the
  // tile at its position modulo the tile size.
  bool tiled = true;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x)
      tiled = tiled && Window.Surface().At(x, y) == tile.At(x % 2, y % 3);
  EXPECT_TRUE(tiled);

  Vs.SetBgMode(bmCentered);
  Window.Update();
  // (20 - 2) div 2 = 9, (16 - 3) div 2 = 6.
  EXPECT_EQ(Crop(Window.Surface(), {9, 6, 11, 9}), tile);
  EXPECT_TRUE(SurfaceIs({0, 0, 20, 6}, BluePixel));
  EXPECT_TRUE(SurfaceIs({0, 9, 20, 16}, BluePixel));

  Vs.SetBgMode(bmStretched);
  Window.Update();
  EXPECT_EQ(Window.Surface().At(0, 0), tile.At(0, 0));
  EXPECT_EQ(Window.Surface().At(19, 15), tile.At(1, 2));

  Vs.SetBgMode(bmNone);
  Window.Update();
  EXPECT_TRUE(SurfaceIs(Window.ClientRect(), BluePixel));

  // The frame lies over the background.
  Vs.SetBgMode(bmTiled);
  Show(Numbered(3, 3));
  Paint();
  EXPECT_EQ(Crop(Window.Surface(), {0, 0, 3, 3}), Numbered(3, 3));
  EXPECT_EQ(Window.Surface().At(3, 0), tile.At(1, 0));
}

TEST_F(TPaintingTest, SettersInvalidateOnlyOnARealChange) {
  Show(Numbered(4, 4));
  Paint();
  struct TSetter {
    const char* Name;
    std::function<void()> Same;
    std::function<void()> Changed;
  };
  // Each Same call passes the value already in effect: the Stretch, StretchFine and Center
  // defaults are false, and the fixture set Blue. Each Changed call must invalidate the whole
  // client. The loop leaves all four changed.
  const TSetter setters[] = {
      {"Stretch", [&] { Vs.SetStretch(false); }, [&] { Vs.SetStretch(true); }},
      {"StretchFine", [&] { Vs.SetStretchFine(false); }, [&] { Vs.SetStretchFine(true); }},
      {"Center", [&] { Vs.SetCenter(false); }, [&] { Vs.SetCenter(true); }},
      {"Color", [&] { Vs.SetColor(Blue); }, [&] { Vs.SetColor(clWhite); }},
  };
  for (const TSetter& s : setters) {
    SCOPED_TRACE(s.Name);
    s.Same();
    EXPECT_TRUE(Window.InvalidBounds().IsEmpty());
    s.Changed();
    EXPECT_EQ(Window.InvalidBounds(), Window.ClientRect());
    // This clears the invalid area so the next setter is judged on its own.
    Window.Validate();
  }
  // BgMode repaints only with a background picture.
  Vs.SetBgMode(bmCentered);
  EXPECT_TRUE(Window.InvalidBounds().IsEmpty());
}

TEST_F(TPaintingTest, InvalidatePictureAreaMapsToTheWindow) {
  Show(Numbered(8, 4));
  // The component sits at (2, 1) in the window, so each picture rectangle is shifted by that
  // offset after scaling. For example, {1, 1, 3, 2} becomes {3, 2, 5, 3}.
  Vs.SetBounds(2, 1, 16, 12);
  Window.Validate();
  struct TCase {
    bool Center, Stretch, Fine;
    TRect In, Out;
  };
  const TCase cases[] = {
      {false, false, false, {1, 1, 3, 2}, {3, 2, 5, 3}},
      {false, false, false, {-5, 2, 30, 9}, {2, 3, 10, 5}},  // clipped to the picture
      {true, false, false, {0, 0, 8, 4}, {6, 5, 14, 9}},     // centred at (4, 4)
      {false, true, false, {1, 1, 3, 2}, {4, 4, 8, 7}},      // x2, x3
      {false, true, true, {1, 1, 3, 2}, {4, 5, 8, 7}},       // 16 x 8 at (0, 2)
  };
  for (const TCase& c : cases) {
    Vs.SetCenter(c.Center);
    Vs.SetStretch(c.Stretch);
    Vs.SetStretchFine(c.Fine);
    // The setters above can invalidate the client, so the area is cleared before the call under
    // test.
    Window.Validate();
    Vs.InvalidatePictureArea(c.In);
    EXPECT_EQ(Window.InvalidBounds(), c.Out) << c.Center << c.Stretch << c.Fine;
  }
}

TEST(FitRectTest, Cases) {
  struct TCase {
    TRect S, D, Out;
  };
  // A 400 x 300 rectangle in 800 x 800 scales by 2 to 800 x 600, and (800 - 600) div 2 = 100
  // places its top. A 10 x 10 rectangle in 20 x 10 at (5, 5) stays 10 x 10 and is centred at x = 5
  // + 5.
  const TCase cases[] = {
      {{0, 0, 400, 300}, {0, 0, 800, 800}, {0, 100, 800, 700}},
      {{0, 0, 300, 400}, {0, 0, 800, 800}, {100, 0, 700, 800}},
      {{0, 0, 10, 10}, {5, 5, 25, 15}, {10, 5, 20, 15}},
      {{0, 0, 1000, 500}, {0, 0, 100, 100}, {0, 25, 100, 75}},  // shrinks too
      {{0, 0, 3, 1}, {0, 0, 10, 10}, {0, 3, 10, 6}},            // 10/3 = 3.33 -> 3
  };
  for (const TCase& c : cases) EXPECT_EQ(FitRect(c.S, c.D), c.Out);
}

TEST_F(TPaintingTest, ClearScreenGivesUpWhileAnotherThreadDraws) {
  Show(Numbered(4, 4));
  std::mutex m;
  std::condition_variable cv;
  bool locked = false;
  bool release = false;
  std::thread other([&] {
    // The other thread holds the screen canvas lock until the main thread sets release.
    std::lock_guard canvas(Vs.ScreenCanvasLock());
    std::unique_lock lock(m);
    locked = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(m);
    // This waits until the lock is surely held; otherwise ClearScreen could take the lock first
    // and the test would prove nothing.
    cv.wait(lock, [&] { return locked; });
  }
  Vs.ClearScreen();
  // While the lock is held elsewhere, ClearScreen gives up and leaves the screen bitmap as it was.
  EXPECT_FALSE(Vs.ScreenBitmap().IsEmpty());
  {
    std::lock_guard lock(m);
    // Setting release under m makes the other thread's wait predicate see it.
    release = true;
  }
  cv.notify_all();
  other.join();
  Window.Validate();
  Vs.ClearScreen();
  // Once the lock is free, ClearScreen empties the screen bitmap, and the next repaint shows only
  // the colour.
  EXPECT_TRUE(Vs.ScreenBitmap().IsEmpty());
  Window.Update();
  EXPECT_TRUE(SurfaceIs(Window.ClientRect(), BluePixel));
}

// A paint that asks for another paint of itself while it runs.
class TReentrantVorelscreen : public TVorelscreen {
 public:
  using TVorelscreen::TVorelscreen;
  // This counts every Paint call, including any that run nested inside another.
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    // This asks for a paint while one is already running. The test expects the request to be
    // dropped and its area to stay invalid.
    HandlePaint(BoundsRect());
    TVorelscreen::Paint();
  }
};

TEST_F(TPaintingTest, PaintsThatCannotRunNowStayInvalid) {
  THeadlessWindow w(6, 6);
  TReentrantVorelscreen vs(Loop, Random);
  vs.SetAlign(alClient);
  vs.SetParent(&w);
  w.Validate();
  w.Invalidate({0, 0, 2, 2});
  // With alClient the bounds cover the whole 6 x 6 window, so the dropped nested request leaves
  // all of it invalid, not only the 2 x 2 that was invalidated.
  w.Update();
  EXPECT_EQ(vs.Paints, 1);
  EXPECT_FALSE(vs.Painting());
  // The nested paint was dropped and its area is still invalid.
  EXPECT_EQ(w.InvalidBounds(), (TRect{0, 0, 6, 6}));

  // Off the main thread: dropped, and the area stays invalid.
  Show(Numbered(4, 4));
  Paint();
  // Zeroing the surface makes any drawing done by the other thread visible.
  Window.Surface().FillRect(Window.ClientRect(), 0);
  std::thread([&] { Vs.HandlePaint({0, 0, 4, 4}); }).join();
  EXPECT_TRUE(SurfaceIs({0, 0, 4, 4}, 0));
  EXPECT_EQ(Window.InvalidBounds(), (TRect{0, 0, 4, 4}));
  // Back on the main thread, the area that stayed invalid is painted normally.
  Window.Update();
  EXPECT_EQ(Crop(Window.Surface(), {0, 0, 4, 4}), Numbered(4, 4));
}

}  // namespace
