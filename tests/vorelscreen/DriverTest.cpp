// Frame sequences, stopping, pausing and failures of the animation driver, with
// the real worker thread and with the stepping loop.
#include <stdexcept>

#include "Fixture.h"
#include "platform/PictureDecoder.h"
#include "raster/Blit.h"

namespace {

struct TDriverCase {
  const char* Name;
  int Step;
  bool Reverse;
  std::vector<int> Frames;
};

std::vector<int> Range(int from, int to, int step) {
  std::vector<int> v;
  for (int p = from; p <= to; p += step) v.push_back(p);
  return v;
}

const TDriverCase DriverCases[] = {
    {"Step3", 3, false,
     [] {
       auto v = Range(3, 99, 3);
       v.push_back(100);
       return v;
     }()},
    {"Reverse30", 30, true, {100, 70, 40, 10, 0}},
    {"Step100", 100, false, {100}},
};

class TDriverTest : public TComponentTest, public ::testing::WithParamInterface<bool> {
 protected:
  TDriverTest() {
    Vs.SetThreaded(GetParam());
    Vs.SetStyle(1);
    Vs.SetPicture(&Pic);
    Paint();
  }
  TPictureObject Pic = PictureOf(Numbered(12, 10));
};

TEST_P(TDriverTest, FrameSequences) {
  for (const TDriverCase& c : DriverCases) {
    SCOPED_TRACE(c.Name);
    TVorelscreen vs(Loop, Random);
    vs.SetParent(&Window);
    std::vector<int> frames;
    int completions = 0;
    vs.OnProgress = [&](TCustomVorelscreen& s) { frames.push_back(s.Progress()); };
    vs.OnComplete = [&](TCustomVorelscreen&) { ++completions; };
    vs.SetThreaded(GetParam());
    vs.SetStyle(1);
    vs.SetStep(c.Step);
    vs.SetReverse(c.Reverse);
    vs.SetPicture(&Pic);
    vs.StartTransition();
    while (vs.Busy()) Loop.Advance(100);
    EXPECT_EQ(frames, c.Frames);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(vs.OldBitmap(), nullptr);
    EXPECT_EQ(vs.NewBitmap(), nullptr);
    vs.SetParent(nullptr);
  }
}

// Each frame lasts Delay ms on the loop's clock (the frame itself takes no
// virtual time).
TEST_P(TDriverTest, FramesArePacedByDelay) {
  std::vector<uint64_t> times;
  Vs.OnProgress = [&](TCustomVorelscreen&) { times.push_back(Loop.TickCount()); };
  Vs.SetStep(25);
  Vs.SetDelay(40);
  const uint64_t start = Loop.TickCount();
  Vs.StartTransition();
  RunToEnd();
  // The stepping loop waits until more than Delay ms have passed.
  const uint64_t period = GetParam() ? 40 : 41;
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i] - start, period * i) << i;
}

TEST_P(TDriverTest, LastFrameShowsTheNewPictureAndStaysAfterwards) {
  Vs.StartTransition();
  RunToEnd();
  EXPECT_EQ(Completions, 1);
  EXPECT_EQ(Vs.ScreenBitmap(), Pic.Bitmap());
  // The picture is at the top left of the client area (no centring).
  EXPECT_EQ(Crop(Window.Surface(), {0, 0, 12, 10}), Pic.Bitmap());
  Paint();
  EXPECT_EQ(Crop(Window.Surface(), {0, 0, 12, 10}), Pic.Bitmap());
}

TEST_P(TDriverTest, StartWithoutPictureOrWhileBusyDoesNothing) {
  TVorelscreen empty(Loop, Random);
  int events = 0;
  empty.OnProgress = [&](TCustomVorelscreen&) { ++events; };
  empty.OnComplete = [&](TCustomVorelscreen&) { ++events; };
  empty.StartTransition();
  EXPECT_FALSE(empty.Busy());
  EXPECT_EQ(events, 0);

  Vs.SetManual(true);  // stays prepared and busy
  Vs.StartTransition();
  ASSERT_TRUE(Vs.Busy());
  const std::vector<int> before = Frames;
  Vs.StartTransition();
  EXPECT_EQ(Frames, before);
  Vs.StopTransition();
}

// The stop comes from a timer while the driver waits between frames 40 and
// 50 (frames every 30 or 31 ms from 0, the timer at 100).
TEST_P(TDriverTest, StopMidwayKeepsThePartialFrame) {
  Vs.SetStep(10);
  TTimer stopper(Loop);
  stopper.SetInterval(100);
  stopper.OnTimer = [&] {
    stopper.SetEnabled(false);
    Vs.StopTransition();
  };
  Vs.StartTransition();
  RunToEnd();
  EXPECT_FALSE(Vs.Busy());
  EXPECT_FALSE(Vs.HasAnimateThread());
  EXPECT_EQ(Completions, 0);
  EXPECT_EQ(Frames, (std::vector<int>{10, 20, 30, 40}));
  const int last = Frames.back();
  EXPECT_EQ(Vs.Progress(), last);
  const TBitmap partial = Vs.ScreenBitmap();
  EXPECT_NE(partial, Pic.Bitmap());
  EXPECT_EQ(Crop(Window.Surface(), {0, 0, 12, 10}), partial);
  // Nothing more happens later, and a second stop does nothing.
  Loop.Advance(1000);
  Vs.StopTransition();
  EXPECT_EQ(Frames.back(), last);
  EXPECT_EQ(Completions, 0);

  // The next transition snapshots the partial frame as the old screen.
  Vs.SetManual(true);
  Vs.StartTransition();
  ASSERT_NE(Vs.OldBitmap(), nullptr);
  EXPECT_EQ(*Vs.OldBitmap(), partial);
  Vs.StopTransition();
}

// The snapshot of a centred picture larger than the client area: what lies
// outside the painted area counts as background.
TEST_P(TDriverTest, SnapshotOfAPictureLargerThanTheClient) {
  Vs.SetColor(0x0000FF);  // red: 0xFF0000 as a pixel
  Vs.SetCenter(true);
  TPictureObject bg = PictureOf(Numbered(20, 16, 0x300000));
  Vs.SetBgPicture(&bg);
  Paint();
  TPictureObject big = PictureOf(Numbered(24, 20));
  Vs.SetPicture(&big);
  Vs.SetManual(true);
  Vs.StartTransition();
  ASSERT_NE(Vs.OldBitmap(), nullptr);
  EXPECT_EQ(Vs.PictureRect(), (TRect{-2, -2, 22, 18}));
  TBitmap expected(24, 20, 0xFF0000);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) expected.At(x + 2, y + 2) = bg.Bitmap().At(x, y);
  EXPECT_EQ(*Vs.OldBitmap(), expected);
  Vs.StopTransition();
}

TEST_P(TDriverTest, SecondForwardRunStartsWithFrameZeroOverTheWholeArea) {
  Vs.SetStep(50);
  Vs.StartTransition();
  RunToEnd();
  EXPECT_EQ(Frames, (std::vector<int>{50, 100}));
  Frames.clear();
  bool wholeAreaInvalid = false;
  Vs.OnBeforeNewFrame = [&](TCustomVorelscreen& s, const TBitmap&, TBitmap&) {
    if (s.Progress() == 0) wholeAreaInvalid = Window.InvalidBounds() == TRect{0, 0, 12, 10};
  };
  Vs.StartTransition();
  RunToEnd();
  EXPECT_EQ(Frames, (std::vector<int>{0, 50, 100}));
  EXPECT_TRUE(wholeAreaInvalid);
}

TEST_P(TDriverTest, ManualPausesAndResumes) {
  Vs.SetManual(true);
  Vs.StartTransition();
  EXPECT_TRUE(Vs.Busy());
  EXPECT_TRUE(Frames.empty());  // progress already at the start value
  Vs.SetProgress(40);
  Vs.SetProgress(40);
  EXPECT_EQ(Frames, (std::vector<int>{40}));
  Loop.Advance(500);
  EXPECT_EQ(Frames.size(), 1u);
  Vs.SetStep(30);
  Vs.SetManual(false);
  RunToEnd();
  EXPECT_EQ(Frames, (std::vector<int>{40, 70, 100}));
  EXPECT_EQ(Completions, 1);

  // Idle: switching Manual resets the progress without a frame or event.
  Frames.clear();
  Vs.SetReverse(true);
  Vs.SetManual(true);
  EXPECT_EQ(Vs.Progress(), 100);
  Vs.SetReverse(false);
  Vs.SetManual(false);
  EXPECT_EQ(Vs.Progress(), 0);
  EXPECT_TRUE(Frames.empty());
}

TEST_P(TDriverTest, ManualSetWhileRunningPausesAtTheNextFrame) {
  Vs.SetStep(10);
  Vs.OnProgress = [this](TCustomVorelscreen& s) {
    Frames.push_back(s.Progress());
    if (s.Progress() == 30) s.SetManual(true);
  };
  Vs.StartTransition();
  for (int i = 0; i < 20; ++i) Loop.Advance(50);
  EXPECT_TRUE(Vs.Busy());
  EXPECT_FALSE(Vs.HasAnimateThread());
  EXPECT_EQ(Frames, (std::vector<int>{10, 20, 30}));
  EXPECT_NE(Vs.OldBitmap(), nullptr);
  Vs.SetManual(false);
  RunToEnd();
  EXPECT_EQ(Frames.back(), 100);
  EXPECT_EQ(Completions, 1);
}

TEST_P(TDriverTest, StyleZeroWithoutHandlerEndsAfterOneFrameInBothDirections) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    Frames.clear();
    Completions = 0;
    Vs.SetStyle(0);
    Vs.SetReverse(reverse);
    Vs.SetManual(true);  // idle: puts the progress at the start value
    Vs.SetManual(false);
    Vs.StartTransition();
    RunToEnd();
    EXPECT_EQ(Frames, (std::vector<int>{100}));
    EXPECT_EQ(Completions, 1);
    EXPECT_EQ(Vs.ScreenBitmap(), Pic.Bitmap());
  }
}

// A failing frame: threaded, the transition ends as if complete; without a
// worker the error reaches the caller and the component is idle again.
TEST_P(TDriverTest, FailingFrame) {
  Vs.SetStep(25);
  Vs.OnProgress = [this](TCustomVorelscreen& s) {
    Frames.push_back(s.Progress());
    if (s.Progress() == 50) throw std::runtime_error("frame");
  };
  if (GetParam()) {
    Vs.StartTransition();
    RunToEnd();
    EXPECT_EQ(Frames, (std::vector<int>{25, 50}));
    EXPECT_EQ(Completions, 1);
  } else {
    EXPECT_THROW(Vs.StartTransition(), std::runtime_error);
    EXPECT_EQ(Frames, (std::vector<int>{25, 50}));
    EXPECT_EQ(Completions, 0);
  }
  EXPECT_FALSE(Vs.Busy());
  EXPECT_EQ(Vs.OldBitmap(), nullptr);
  EXPECT_EQ(Vs.NewBitmap(), nullptr);
}

// A stop requested from inside a frame (the worker waits for that frame).
TEST_P(TDriverTest, StopFromInsideAFrame) {
  Vs.SetStep(20);
  Vs.OnProgress = [this](TCustomVorelscreen& s) {
    Frames.push_back(s.Progress());
    if (s.Progress() == 40) s.StopTransition();
  };
  Vs.StartTransition();
  for (int i = 0; i < 20; ++i) Loop.Advance(50);
  EXPECT_FALSE(Vs.Busy());
  EXPECT_EQ(Frames, (std::vector<int>{20, 40}));
  EXPECT_EQ(Completions, 0);
}

TEST_P(TDriverTest, DestroyingDuringATransitionWaitsAndFiresNothing) {
  int completions = 0;
  {
    TVorelscreen vs(Loop, Random);
    vs.SetThreaded(GetParam());
    vs.SetPicture(&Pic);
    vs.SetManual(!GetParam());  // without a worker, a start would run to the end
    vs.OnComplete = [&](TCustomVorelscreen&) { ++completions; };
    vs.StartTransition();
    Loop.Advance(35);
    EXPECT_TRUE(vs.Busy());
  }
  Loop.Advance(1000);
  EXPECT_EQ(completions, 0);
}

INSTANTIATE_TEST_SUITE_P(Driver, TDriverTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Threaded" : "Stepping"; });

// Memory reserved ahead of a transition is taken over by it, whatever the
// picture's size against the control's (the screen bitmap's by the first
// transition only); the transition's bitmaps are the same as without it,
// background and snapshot included, and so is the next transition's, which
// finds nothing reserved.
TEST(ReservedTransitionBitmaps, SameBitmapsAsWithoutThem) {
  struct TCase {
    const char* Name;
    int Width, Height;
  } cases[] = {{"smaller", 12, 10}, {"the control's size", 20, 16}, {"larger", 24, 20}};
  struct THost {
    THeadlessLoop Loop;
    TRandom Random;
    THeadlessWindow Window{20, 16};
    TVorelscreen Vs{Loop, Random};
    TPictureObject Bg = PictureOf(Numbered(20, 16, 0x300000));
    explicit THost(bool reserve) {
      Vs.SetAlign(alClient);
      Vs.SetParent(&Window);
      Vs.SetThreaded(false);
      Vs.SetManual(true);
      Vs.SetStyle(1);
      Vs.SetColor(0x0000FF);
      Vs.SetCenter(true);
      Vs.SetBgPicture(&Bg);
      Window.Invalidate(Window.ClientRect());
      Window.Update();
      if (reserve) Vs.ReserveTransitionBitmaps();
    }
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THost reserved(true), plain(false);
    ASSERT_EQ(reserved.Vs.ReservedOldBitmap().Bounds(), (TRect{0, 0, 20, 16}));
    ASSERT_EQ(reserved.Vs.ReservedNewBitmap().Bounds(), (TRect{0, 0, 20, 16}));
    const TPixel* oldMemory = reserved.Vs.ReservedOldBitmap().Data();
    const TPixel* newMemory = reserved.Vs.ReservedNewBitmap().Data();
    ASSERT_EQ(reserved.Vs.ReservedScreenBitmap().Bounds(), (TRect{0, 0, 20, 16}));
    const TPixel* screenMemory = reserved.Vs.ReservedScreenBitmap().Data();
    TPictureObject first = PictureOf(Numbered(c.Width, c.Height));
    TPictureObject second = PictureOf(Numbered(c.Height, c.Width, 0x500000));
    for (TPictureObject* picture : {&first, &second}) {
      for (THost* h : {&reserved, &plain}) {
        h->Vs.SetPicture(picture);
        h->Vs.StartTransition();
      }
      EXPECT_EQ(reserved.Vs.ReservedOldBitmap().Data(), nullptr);
      EXPECT_EQ(reserved.Vs.ReservedNewBitmap().Data(), nullptr);
      EXPECT_EQ(reserved.Vs.ReservedScreenBitmap().Data(), nullptr);
      // A picture that fits keeps the reserved memory.
      if (picture == &first && c.Width * c.Height <= 20 * 16) {
        EXPECT_EQ(reserved.Vs.OldBitmap()->Data(), oldMemory);
        EXPECT_EQ(reserved.Vs.NewBitmap()->Data(), newMemory);
        EXPECT_EQ(reserved.Vs.ScreenBitmap().Data(), screenMemory);
      }
      for (THost* h : {&reserved, &plain}) h->Vs.SetProgress(50);
      ASSERT_NE(reserved.Vs.OldBitmap(), nullptr);
      ASSERT_NE(plain.Vs.OldBitmap(), nullptr);
      EXPECT_EQ(*reserved.Vs.OldBitmap(), *plain.Vs.OldBitmap());
      EXPECT_EQ(*reserved.Vs.NewBitmap(), *plain.Vs.NewBitmap());
      EXPECT_EQ(reserved.Vs.ScreenBitmap(), plain.Vs.ScreenBitmap());
      for (THost* h : {&reserved, &plain}) h->Vs.StopTransition();
    }
  }
}

// A transition's old bitmap is the painted control under the coming picture,
// background where nothing was painted, and its new bitmap the picture over
// the background, whatever the memory they are made in held before: pictures
// smaller and larger than the control, centred and stretched, opaque and
// partly transparent, at sizes that are prepared in bands.
TEST(PreparedTransitionBitmaps, PaintedControlUnderPictureAndPictureOverBackground) {
  struct TCase {
    const char* Name;
    int Width, Height;
    bool Stretch, Fine, Transparent;
  } cases[] = {
      {"smaller, centred", 250, 200, false, false, false},
      {"the control's size", 320, 240, false, false, false},
      {"larger, centred", 400, 300, false, false, false},
      {"smaller, stretched", 250, 200, true, false, false},
      {"larger, stretched to fit", 400, 260, true, true, false},
      {"partly transparent", 320, 240, false, false, true},
  };
  constexpr TColor Red = 0x0000FF;
  const TPixel background = ColorToPixel(Red);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THeadlessLoop loop;
    TRandom random;
    THeadlessWindow window{320, 240};
    TVorelscreen vs{loop, random};
    const TPictureObject bg = PictureOf(Numbered(320, 240, 0x300000));
    vs.SetAlign(alClient);
    vs.SetParent(&window);
    vs.SetThreaded(false);
    vs.SetManual(true);
    vs.SetStyle(1);
    vs.SetColor(Red);
    vs.SetCenter(true);
    vs.SetStretch(c.Stretch);
    vs.SetStretchFine(c.Fine);
    vs.SetBgPicture(&bg);
    window.Invalidate(window.ClientRect());
    window.Update();
    vs.ReserveTransitionBitmaps();
    TPictureObject first = PictureOf(Numbered(c.Width, c.Height));
    TPictureObject second = PictureOf(Numbered(c.Width, c.Height, 0x500000));
    if (c.Transparent) {
      TPicture p{Numbered(c.Width, c.Height, 0x700000), {}};
      for (int i = 0; i < c.Width * c.Height; ++i)
        p.Alpha.push_back(static_cast<uint8_t>(i % 3 * 127));
      second.SetTransparent(std::move(p));
    }
    for (const TPictureObject* picture : {&first, &second}) {
      vs.SetPicture(picture);
      const TBitmap painted = vs.PaintBuffer();
      vs.StartTransition();
      ASSERT_NE(vs.OldBitmap(), nullptr);
      const TRect client = window.ClientRect();
      const TRect target =
          !c.Stretch ? vs.PictureRect() : (c.Fine ? FitRect(vs.PictureRect(), client) : client);
      TBitmap oldExpected(c.Width, c.Height, background);
      StretchCopy(oldExpected, oldExpected.Bounds(), painted, target);
      TBitmap newExpected(c.Width, c.Height, background);
      picture->Draw(newExpected, {0, 0});
      EXPECT_EQ(*vs.OldBitmap(), oldExpected);
      EXPECT_EQ(*vs.NewBitmap(), newExpected);
      vs.SetProgress(100);
      window.Invalidate(client);
      window.Update();
      vs.StopTransition();
    }
  }
}

}  // namespace
