// Frames composed on the animation worker (a show per monitor) are the
// frames the main thread composes: the same pixels, progress values, paced
// frames and presented screen, also when a frame handler changes the step
// while the worker composes the next frame. The worker also starts the
// transition, so the main thread is not held up meanwhile. Runs under
// ThreadSanitizer.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.h"

namespace {

struct TRun {
  std::vector<int> Progress;
  std::vector<uint64_t> Times;
  std::vector<TBitmap> Frames;
  TBitmap Surface;
  int Completions = 0;
};

class TWorkerComposeTest : public TComponentTest {
 protected:
  TWorkerComposeTest() : TComponentTest(24, 18) {
    Vs.SetThreaded(true);
    Vs.SetCenter(true);
    Vs.SetDelay(20);
  }

  // One transition from a picture to the next; `changeStep` sets a new step
  // from the frame handler at that progress.
  TRun Run(bool onWorker, int style, bool reverse, int changeStep) {
    TRun run;
    Vs.SetComposeOnWorker(onWorker);
    Vs.OnProgress = [&](TCustomVorelscreen& s) {
      run.Progress.push_back(s.Progress());
      run.Times.push_back(Loop.TickCount());
      run.Frames.push_back(s.ScreenBitmap());
      if (changeStep != 0 && s.Progress() == changeStep) s.SetStep(17);
    };
    Vs.OnComplete = [&](TCustomVorelscreen&) { ++run.Completions; };
    Random.SetSeed(static_cast<uint32_t>(style));
    TPictureObject first = PictureOf(Numbered(20, 14, 0x100000));
    Vs.SetPicture(&first);
    Vs.SetStyle(0);
    Vs.StartTransition();
    RunToEnd();
    Paint();
    run.Completions = 0;
    TPictureObject next = PictureOf(Numbered(22, 16, 0x200000));
    Vs.SetPicture(&next);
    Vs.SetStyle(static_cast<TShowStyle>(style));
    Vs.SetStep(9);
    Vs.SetReverse(reverse);
    const uint64_t start = Loop.TickCount();
    Vs.StartTransition();
    RunToEnd();
    for (uint64_t& t : run.Times) t -= start;
    run.Surface = Window.Surface();
    Vs.SetReverse(false);
    return run;
  }
};

TEST_F(TWorkerComposeTest, FramesEqualThoseOfTheMainThread) {
  struct TCase {
    int Style;
    bool Reverse;
    int ChangeStep;  // progress at which a handler sets another step; 0: none
  };
  const TCase cases[] = {
      {1, false, 0},  {14, true, 0},   {32, false, 0}, {58, false, 0},
      {118, true, 0}, {120, false, 0}, {5, false, 27}, {119, true, 73},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.Style) + (c.Reverse ? ", reversed" : ""));
    const TRun main = Run(false, c.Style, c.Reverse, c.ChangeStep);
    const TRun worker = Run(true, c.Style, c.Reverse, c.ChangeStep);
    ASSERT_FALSE(main.Progress.empty());
    EXPECT_EQ(worker.Progress, main.Progress);
    EXPECT_EQ(worker.Times, main.Times);
    EXPECT_EQ(worker.Completions, 1);
    ASSERT_EQ(worker.Frames.size(), main.Frames.size());
    for (size_t i = 0; i < main.Frames.size(); ++i)
      EXPECT_EQ(worker.Frames[i], main.Frames[i]) << "frame " << i;
    EXPECT_EQ(worker.Surface, main.Surface);
  }
}

// A frame handler makes the main thread compose: style 0's custom drawing
// runs there, with the worker only pacing.
TEST_F(TWorkerComposeTest, CustomDrawingStaysOnTheMainThread) {
  Vs.SetComposeOnWorker(true);
  const std::thread::id mainThread = std::this_thread::get_id();
  int draws = 0;
  Vs.OnCustomDraw = [&](TCustomVorelscreen&, const TBitmap&, TBitmap&) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++draws;
  };
  TPictureObject p = PictureOf(Numbered(20, 14));
  Vs.SetPicture(&p);
  Vs.SetStyle(0);
  Vs.SetStep(25);
  Vs.StartTransition();
  RunToEnd();
  EXPECT_EQ(draws, 4);
}

// The screen's lock, held by another thread, stands in for the long work of
// a start (a screen-sized picture's bitmaps): the main thread comes back from
// StartTransition while it is held, free for the other monitors' frames, and
// the transition then runs as ever. Stopped before the worker is done, the
// transition shows no frame (its first one from 100 back to 0 included) and
// reports no completion.
TEST_F(TWorkerComposeTest, StartLeavesTheMainThreadFree) {
  using namespace std::chrono_literals;
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped at once" : "run to the end");
    Frames.clear();
    Completions = 0;
    Vs.SetComposeOnWorker(true);
    TPictureObject p = PictureOf(Numbered(20, 14, stop ? 0x300000 : 0x100000));
    Vs.SetPicture(&p);
    Vs.SetStyle(1);
    Vs.SetStep(25);
    std::atomic<bool> held = false;
    std::atomic<bool> started = false;
    bool startedWhileHeld = false;
    std::thread holder([&] {
      std::lock_guard lock(Vs.ScreenCanvasLock());
      held = true;
      const auto until = std::chrono::steady_clock::now() + 3s;
      while (!started && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
      startedWhileHeld = started;
    });
    while (!held) std::this_thread::yield();
    Vs.StartTransition();
    started = true;
    if (stop) Vs.StopTransition();
    holder.join();
    EXPECT_TRUE(startedWhileHeld);
    RunToEnd();
    EXPECT_FALSE(Vs.Busy());
    EXPECT_EQ(Frames, stop ? std::vector<int>{} : (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(Completions, stop ? 0 : 1);
  }
}

}  // namespace
