// Pictures decoded off the main thread: the hand-over of a load to the main
// thread, cancelling a load at each point of its way, and a show whose
// picture is slow to decode while the loop goes on with another show's
// frames, input and timers. On a real-time loop, so that a blocked main
// thread shows as time that passes.
#include "show/PictureLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Random.h"
#include "platform/LoopCore.h"
#include "platform/PictureDecoder.h"
#include "platform/headless/HeadlessWindow.h"
#include "show/RunVorelscreen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto Patience = 10s;  // far beyond any wait a sound run needs

// A real-time loop without platform events that counts the calls posted
// to it, so that a test can wait until a worker has handed its result over.
class TCountingLoop final : public TRealTimeLoop {
 public:
  void Post(std::function<void()> call) override {
    TRealTimeLoop::Post(std::move(call));
    std::lock_guard lock(FLock);
    ++FPosts;
    FSignal.notify_all();
  }
  // Any thread: waits until `n` calls have been posted in all.
  bool WaitForPosts(int n) {
    std::unique_lock lock(FLock);
    return FSignal.wait_for(lock, Patience, [&] { return FPosts >= n; });
  }
  // Main thread: pumps until `done` holds; false when it never does.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      ProcessMessages(5);
    }
    return true;
  }

 protected:
  bool WaitForEvent(int32_t timeoutMs) override {
    std::unique_lock lock(FLock);
    const auto woken = [&] { return FWoken; };
    if (timeoutMs < 0)
      FSignal.wait(lock, woken);
    else
      FSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
    return std::exchange(FWoken, false);
  }
  void Wake() override {
    std::lock_guard lock(FLock);
    FWoken = true;
    FSignal.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FSignal;
  bool FWoken = false;
  int FPosts = 0;
};

// Holds each decode that enters it until opened: a decode as slow as the
// test wants, without depending on the machine's speed.
class TGate {
 public:
  void Enter(const std::string& path) {
    std::unique_lock lock(FLock);
    FEntered.push_back(path);
    FSignal.notify_all();
    FSignal.wait(lock, [&] { return FOpen; });
  }
  bool WaitEntered(size_t n) {
    std::unique_lock lock(FLock);
    return FSignal.wait_for(lock, Patience, [&] { return FEntered.size() >= n; });
  }
  void Open() {
    std::lock_guard lock(FLock);
    FOpen = true;
    FSignal.notify_all();
  }
  std::vector<std::string> Entered() {
    std::lock_guard lock(FLock);
    return FEntered;
  }

 private:
  std::mutex FLock;
  std::condition_variable FSignal;
  std::vector<std::string> FEntered;
  bool FOpen = false;
};

class TLoaderTest : public testing::Test {
 protected:
  TLoaderTest() : FDir(fs::temp_directory_path() / ("loader-test-" + std::to_string(getpid()))) {
    fs::create_directories(FDir);
  }
  ~TLoaderTest() override { fs::remove_all(FDir); }

  std::string Picture(const std::string& name, TPixel colour, int w, int h) {
    const std::string path = (FDir / name).string();
    EXPECT_EQ(WritePngFile(path, TBitmap(w, h, colour)), "");
    return path;
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = (FDir / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }

  fs::path FDir;
  TCountingLoop Loop;
  TRandom Random;
};

// A component over its own window, fitting as the show does.
struct TViewer {
  TViewer(TEventLoop& loop, TRandom& random) : Component(loop, random) {
    Component.SetParent(&Window);
    Component.SetAlign(alClient);
    Component.SetAutoSize(false);
    Component.SetCenter(true);
    Component.SetShrinkToFit(true);
    Component.SetSmoothStretch(true);
  }
  THeadlessWindow Window{40, 30};
  TVorelscreen Component;
};

TEST_F(TLoaderTest, ALoadOnTheWorkerEndsAsTheSynchronousLoadDoes) {
  struct TCase {
    const char* Name;
    std::string Path;
  };
  // In this order: a broken GIF as the first load leaves an empty bitmap
  // where there was no picture, a broken PNG leaves the picture before.
  const TCase cases[] = {
      {"broken GIF first", File("cut.gif", "GIF89a")},
      {"shrunk", Picture("big.png", 0x336699, 400, 90)},
      {"as it is, padded to the one before", Picture("small.png", 0xAA0000, 10, 8)},
      {"broken PNG", File("cut.png", "\x89PNG\r\n\x1a\n")},
      {"unknown extension", File("notes.txt", "text")},
  };
  const auto mainThread = std::this_thread::get_id();
  TViewer async(Loop, Random);
  TViewer sync(Loop, Random);
  TPictureLoader loader(Loop);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string want = sync.Component.TryLoadPictureFromFile(c.Path);
    std::optional<std::string> got;
    loader.Start(async.Component.PreparePictureLoad(c.Path),
                 [&](TPictureLoad& load, std::chrono::steady_clock::duration) {
                   EXPECT_EQ(std::this_thread::get_id(), mainThread);
                   got = async.Component.FinishPictureLoad(load);
                 });
    EXPECT_TRUE(loader.Loading());
    ASSERT_TRUE(Loop.PumpUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(loader.Loading());
    EXPECT_EQ(*got, want);
    const TPictureObject& a = async.Component.Picture();
    const TPictureObject& s = sync.Component.Picture();
    EXPECT_EQ(a.HasGraphic(), s.HasGraphic());
    EXPECT_EQ(a.IsBitmap(), s.IsBitmap());
    ASSERT_EQ(a.Width(), s.Width());
    ASSERT_EQ(a.Height(), s.Height());
    if (a.IsBitmap() && s.IsBitmap()) {
      EXPECT_TRUE(a.Bitmap() == s.Bitmap());
    }
    EXPECT_EQ(async.Component.ImageRect(), sync.Component.ImageRect());
  }
}

// The priority of the calling thread as the system counts it: higher runs
// first.
int CurrentPriority() {
#ifdef _WIN32
  return ::GetThreadPriority(::GetCurrentThread());
#else
  return -::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
#endif
}

// A decode runs below the thread that started it, so that it never takes a
// core from a transition's frames.
TEST_F(TLoaderTest, TheDecodeRunsBelowTheStartingThread) {
  TViewer viewer(Loop, Random);
  TPictureLoader loader(Loop);
  std::atomic<int> decodePriority = 0;
  bool done = false;
  loader.Start(
      viewer.Component.PreparePictureLoad(Picture("p.png", 0x102030, 8, 8)),
      [&](TPictureLoad&, std::chrono::steady_clock::duration) { done = true; },
      [&](const std::string&) { decodePriority = CurrentPriority(); });
  ASSERT_TRUE(Loop.PumpUntil([&] { return done; }));
  EXPECT_LT(decodePriority.load(), CurrentPriority());
}

TEST_F(TLoaderTest, ACancelledLoadNeverCallsBackWhereverItWas) {
  enum TWhen { wDecoding, wPosted, wDestroyedDecoding, wDestroyedPosted };
  struct TCase {
    const char* Name;
    TWhen When;
  };
  const TCase cases[] = {
      {"cancelled while it decodes", wDecoding},
      {"cancelled with its result on the way", wPosted},
      {"loader destroyed while it decodes", wDestroyedDecoding},
      {"loader destroyed with its result on the way", wDestroyedPosted},
  };
  const std::string path = Picture("a.png", 0x123456, 300, 200);
  TViewer viewer(Loop, Random);
  int posts = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGate gate;
    bool called = false;
    auto loader = std::make_unique<TPictureLoader>(Loop);
    loader->Start(
        viewer.Component.PreparePictureLoad(path),
        [&](TPictureLoad&, std::chrono::steady_clock::duration) { called = true; },
        [&](const std::string& p) { gate.Enter(p); });
    ASSERT_TRUE(gate.WaitEntered(1));
    std::thread opener;
    switch (c.When) {
      case wDecoding:
        loader->Cancel();
        EXPECT_FALSE(loader->Loading());
        gate.Open();
        break;
      case wPosted:
        gate.Open();
        ASSERT_TRUE(Loop.WaitForPosts(++posts));
        loader->Cancel();
        break;
      case wDestroyedDecoding:
        // The destructor waits for the decode, which ends a little later.
        opener = std::thread([&] {
          std::this_thread::sleep_for(50ms);
          gate.Open();
        });
        loader.reset();
        break;
      case wDestroyedPosted:
        gate.Open();
        ASSERT_TRUE(Loop.WaitForPosts(++posts));
        loader.reset();  // the posted call runs after its loader is gone
        break;
    }
    if (opener.joinable()) opener.join();
    loader.reset();
    for (int i = 0; i < 20; ++i) Loop.ProcessMessages(2);
    EXPECT_FALSE(called);
  }
}

// A window that changes size while its picture is decoded gets the picture
// fitted to its new size, not the one it had when the decode began.
TEST_F(TLoaderTest, APictureDecodedWhileTheWindowResizedIsFittedAgain) {
  TSaverSetting settings;
  settings.TransitionSet.set();
  settings.TransitionSet.reset(0);
  settings.EffectSpeed = 1;
  settings.PictureList = {Picture("wide.png", 0x2040F0, 400, 300)};
  THeadlessWindow window(40, 30);
  TGate gate;
  bool loaded = false;
  TRunVorelscreen show(window, settings, Random, false, Loop);
  ASSERT_NE(show.Viewer(), nullptr);
  show.Trace.DecodeStarts = [&](const std::string& p) { gate.Enter(p); };
  show.Trace.Picture = [&](const std::string&, bool ok) { loaded = ok; };
  ASSERT_TRUE(Loop.PumpUntil([&] { return !gate.Entered().empty(); }));
  window.Resize(20, 15);
  show.Viewer()->ParentResized();
  gate.Open();
  ASSERT_TRUE(Loop.PumpUntil([&] { return loaded; }));
  EXPECT_EQ(gate.Entered().size(), 2u);
  const TPictureObject& shown = show.Viewer()->Picture();
  EXPECT_EQ(shown.Width(), 20);
  EXPECT_EQ(shown.Height(), 15);
  show.StopShow();
}

// The primary show's picture is held in its decode. Meanwhile the loop must
// go on: the other monitor's show runs its transition, input reaches the
// hook, a timer fires. Then the held picture arrives and its show goes on
// as it would have.
TEST_F(TLoaderTest, ASlowDecodeLeavesTheLoopAnswering) {
  TSaverSetting settings;
  settings.TransitionSet.set();
  settings.TransitionSet.reset(0);
  settings.ImageInterval = 1;
  settings.EffectSpeed = 3;  // 25 frames, 30 ms apart
  settings.RandomImage = false;
  settings.PictureList = {Picture("a.png", 0xFF0000, 60, 40), Picture("b.png", 0x00FF00, 60, 40)};
  THeadlessWindow primaryWindow(40, 30);
  THeadlessWindow otherWindow(40, 30);
  TRandom otherRandom;
  TGate gate;
  std::atomic<int> otherFrames = 0;
  std::atomic<int> keys = 0;
  std::atomic<int> ticks = 0;
  std::atomic<bool> primaryPicture = false;
  std::atomic<bool> primaryTransition = false;
  std::atomic<bool> quitByTimeout = false;

  auto primary = std::make_unique<TRunVorelscreen>(primaryWindow, settings, Random, false, Loop);
  auto other = std::make_unique<TRunVorelscreen>(otherWindow, settings, otherRandom, false, Loop);
  ASSERT_NE(primary->Viewer(), nullptr);
  ASSERT_NE(other->Viewer(), nullptr);
  other->Viewer()->SetComposeOnWorker(true);
  primary->Trace.DecodeStarts = [&](const std::string& p) { gate.Enter(p); };
  primary->Trace.Picture = [&](const std::string&, bool loaded) {
    EXPECT_TRUE(loaded);
    primaryPicture = true;
  };
  primary->Trace.Transition = [&](TShowStyle, bool) { primaryTransition = true; };
  other->Viewer()->OnProgress = [&](TCustomVorelscreen&) { ++otherFrames; };
  Loop.InputHook = [&](const TInputMessage& m) {
    if (m.Kind == ikKeyDown) ++keys;
    return true;
  };
  TTimer timer(Loop);
  timer.SetInterval(10);
  timer.OnTimer = [&] { ++ticks; };

  struct TSeen {
    int FramesWhileHeld = 0;
    int KeysWhileHeld = 0;
    int TicksWhileHeld = 0;
    bool PictureWhileHeld = false;
  } seen;
  std::thread control([&] {
    const auto waitFor = [&](const std::function<bool()>& done) {
      const auto until = std::chrono::steady_clock::now() + Patience;
      while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
      return done();
    };
    bool ok = gate.WaitEntered(1);
    const int ticksAtHold = ticks;
    ok = ok && waitFor([&] { return otherFrames >= 5; });
    Loop.Post([&] { Loop.DispatchInput({ikKeyDown, 0, 0, 13}); });
    ok = ok && waitFor([&] { return keys >= 1; });
    ok = ok && waitFor([&] { return ticks >= ticksAtHold + 3; });
    seen = {otherFrames, keys, ticks - ticksAtHold, primaryPicture};
    gate.Open();
    ok = ok && waitFor([&] { return primaryTransition.load(); });
    quitByTimeout = !ok;
    gate.Open();
    Loop.Quit();
  });
  Loop.Run();
  control.join();
  EXPECT_FALSE(quitByTimeout) << "frames " << otherFrames << ", keys " << keys << ", ticks "
                              << ticks;
  EXPECT_GE(seen.FramesWhileHeld, 5);
  EXPECT_EQ(seen.KeysWhileHeld, 1);
  EXPECT_GE(seen.TicksWhileHeld, 3);
  EXPECT_FALSE(seen.PictureWhileHeld) << "the picture arrived before its decode ended";
  EXPECT_TRUE(primaryPicture);
  EXPECT_EQ(gate.Entered(), std::vector<std::string>{settings.PictureList[0]});
  primary->StopShow();
  other->StopShow();
  other.reset();
  primary.reset();
  Loop.InputHook = nullptr;
}

}  // namespace
