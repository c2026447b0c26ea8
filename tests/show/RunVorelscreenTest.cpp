/*
 * Drives a TRunVorelscreen controller over a headless window and a virtual-time loop, and checks
 * what it did from the outside. The fixture fills a TSaverSetting with every style but 0 enabled,
 * a one-second interval, speed 1 and a fixed seed. Start() builds a fresh controller from those
 * settings and hooks its Trace callbacks and the viewer's OnProgress and OnComplete into one
 * time-stamped log. Settings and PictureList must be set before Start(). Each test then advances
 * the loop and compares the logged events, their times and the centre pixel with the one-colour
 * pictures it wrote.
 */
#include "show/RunVorelscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/Diagnostics.h"
#include "base/Random.h"
#include "platform/PictureDecoder.h"
#include "platform/headless/HeadlessLoop.h"
#include "platform/headless/HeadlessWindow.h"

namespace {

namespace fs = std::filesystem;

// Kept small; Centre() samples (20, 15).
constexpr int ScreenW = 40;
constexpr int ScreenH = 30;

// One line per thing the show did, with its virtual time.
struct TEntry {
  // Loop.TickCount() at the moment of logging, in virtual ms; tests subtract Started to get times
  // from the controller's construction.
  uint64_t At;
  std::string Event;
  std::string Detail;
};

class TShowTest : public testing::Test {
 protected:
  // The folder name carries the process id, so test processes running side by side write to
  // different folders.
  TShowTest() : FDir(fs::temp_directory_path() / ("show-test-" + std::to_string(getpid()))) {
    fs::create_directories(FDir);
    // Every style bit is set, then bit 0 is cleared; another test shows that bit 0 alone is not a
    // style the show picks.
    Settings.TransitionSet.set();
    Settings.TransitionSet.reset(0);
    // With speed 1 the viewer steps 10 and sleeps 1 ms (see the speed table below): ten frames per
    // transition, 9 ms long.
    Settings.ImageInterval = 1;
    Settings.EffectSpeed = 1;
    // A fixed seed makes the random picture order and style choice repeat from run to run.
    Random.SetSeed(7);
  }
  ~TShowTest() override {
    // The controller is destroyed before the folder holding its pictures is removed.
    Show.reset();
    fs::remove_all(FDir);
  }

  // A picture file of one colour; the colour is the picture's identity.
  std::string Picture(const std::string& name, TPixel colour, int w = 8, int h = 6) {
    const std::string path = (FDir / name).string();
    // WritePngFile returns an empty string on success. Colours maps the path to its colour so
    // Centre() can name the picture on screen.
    EXPECT_EQ(WritePngFile(path, TBitmap(w, h, colour)), "");
    Colours[path] = colour;
    return path;
  }

  void Start(bool preview = false) {
    // The previous controller is destroyed before a new one is built on the same window and loop.
    Show.reset();
    // Taken before construction, so the first tick is logged at Started + 100.
    Started = Loop.TickCount();
    Show = std::make_unique<TRunVorelscreen>(Window, Settings, Random, preview, Loop);
    // ASSERT_NE returns only from Start(), not from the calling test.
    ASSERT_NE(Show->Viewer(), nullptr);
    TShowTrace& t = Show->Trace;
    // Pictures keeps every chosen path, loaded or not; the log marks a failed load with " (not
    // loaded)".
    t.Picture = [this](const std::string& path, bool loaded) {
      Log("picture", path + (loaded ? "" : " (not loaded)"));
      Pictures.push_back(path);
    };
    t.Caption = [this](const std::string& text) { Log("caption", text); };
    // Logged as the style number with "r" for a reversed run, e.g. "0r".
    t.Transition = [this](TShowStyle style, bool reverse) {
      Log("transition", std::to_string(style) + (reverse ? "r" : ""));
      Styles.push_back(style);
    };
    t.Stop = [this](uint8_t progress) { Log("stop", std::to_string(progress)); };
    TVorelscreen& v = *Show->Viewer();
    v.OnProgress = [this](TCustomVorelscreen& s) { Log("frame", std::to_string(s.Progress())); };
    // The controller's own completion handler is kept and called last, so wrapping it only adds
    // logging and counting.
    auto inner = v.OnComplete;
    v.OnComplete = [this, inner](TCustomVorelscreen& s) {
      Log("complete", "");
      ++Completed;
      inner(s);
    };
  }

  void Log(const std::string& event, const std::string& detail) {
    Entries.push_back({Loop.TickCount(), event, detail});
  }
  // Keeps the log's order, so index 0 is the earliest event of that kind.
  [[nodiscard]] std::vector<TEntry> Only(const std::string& event) const {
    std::vector<TEntry> out;
    for (const TEntry& e : Entries)
      if (e.Event == event) out.push_back(e);
    return out;
  }
  [[nodiscard]] TPixel Centre() { return Window.Surface().At(ScreenW / 2, ScreenH / 2); }

  fs::path FDir;
  TSaverSetting Settings;
  TRandom Random;
  THeadlessLoop Loop;
  THeadlessWindow Window{ScreenW, ScreenH};
  std::unique_ptr<TRunVorelscreen> Show;
  std::map<std::string, TPixel> Colours;
  std::vector<TEntry> Entries;
  std::vector<std::string> Pictures;
  std::vector<int> Styles;
  int Completed = 0;
  uint64_t Started = 0;  // virtual time of the controller's construction
};

// An empty list: the first tick at 100 ms fires once, disables the timer and leaves its 1000 ms
// interval as it was.
TEST_F(TShowTest, AnEmptyListTicksOnceAndSaysSo) {
  Settings.BackgroundColor = 0x00336699;
  Start();
  Loop.Advance(99);
  EXPECT_TRUE(Show->ShowTimer()->Enabled());
  Loop.Advance(1);
  EXPECT_FALSE(Show->ShowTimer()->Enabled());
  EXPECT_EQ(Show->ShowTimer()->Interval(), 1000u);
  // One line on the background says there is nothing to show.
  ASSERT_EQ(Entries.size(), 1u);
  EXPECT_EQ(Entries[0].Event, "caption");
  EXPECT_EQ(Entries[0].Detail, NothingToShowText);
  const TPixel back = ColorToPixel(0x00336699);
  int ink = 0;
  // Counts lower-half pixels that differ from the background; any ink there is the caption.
  for (int y = ScreenH / 2; y < ScreenH; ++y)
    for (int x = 0; x < ScreenW; ++x) ink += Window.Surface().At(x, y) != back;
  EXPECT_GT(ink, 0);
  // A further minute adds no entry and leaves no timer running, so the show has stopped for good.
  Loop.Advance(60000);
  EXPECT_EQ(Entries.size(), 1u);
  EXPECT_FALSE(Show->Viewer()->Busy());
  EXPECT_EQ(Loop.ActiveTimerCount(), 0);
  // After a repaint the centre pixel is plain background.
  Show->Viewer()->Repaint();
  EXPECT_EQ(Centre(), ColorToPixel(0x00336699));
}

// Both entries are missing: the tick at 100 tries the first without a caption; the tick at 1100
// tries the second and, having passed over the whole list, shows the caption.
TEST_F(TShowTest, NoLoadablePictureSaysSoAfterAPassOverTheList) {
  Settings.RandomImage = false;
  Settings.PictureList = {(FDir / "missing1.png").string(), (FDir / "missing2.png").string()};
  Start();
  Loop.Advance(100);
  EXPECT_TRUE(Only("caption").empty());
  Loop.Advance(1000);
  ASSERT_EQ(Only("caption").size(), 1u);
  EXPECT_EQ(Only("caption")[0].Detail, NothingToShowText);

  // A list with one picture that loads never says it.
  Entries.clear();
  Settings.PictureList = {(FDir / "missing1.png").string(), Picture("a.png", 0xFF0000)};
  Start();
  // Time for about five picture cycles of some 1009 ms each.
  Loop.Advance(100 + 5 * 1200);
  for (const TEntry& e : Only("caption")) EXPECT_NE(e.Detail, NothingToShowText);
}

TEST_F(TShowTest, ListOrderStartsWithTheFirstAndWraps) {
  Settings.RandomImage = false;
  const std::vector<std::string> list = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00),
                                         Picture("c.png", 0x0000FF)};
  Settings.PictureList = list;
  Start();
  std::vector<TPixel> shown;
  // Samples the centre at each completion, when the new picture is fully drawn, then chains to the
  // logging wrapper.
  Show->Viewer()->OnComplete = [this, &shown,
                                inner = Show->Viewer()->OnComplete](TCustomVorelscreen& s) {
    shown.push_back(Centre());
    inner(s);
  };
  // 7 × 1200 ms is more than seven cycles of 1009 ms, so at least seven pictures are chosen.
  Loop.Advance(100 + 7 * 1200);
  ASSERT_GE(Pictures.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    // Index i % 3 checks the wrap: a, b, c, a, b, c, a.
    EXPECT_EQ(Pictures[i], list[i % 3]) << i;
    EXPECT_EQ(shown[i], Colours[list[i % 3]]) << i;
  }
  // LastIndex is the list index of the latest choice: after n choices, (n − 1) % 3.
  EXPECT_EQ(Show->LastIndex(), static_cast<int32_t>((Pictures.size() - 1) % 3));
}

TEST_F(TShowTest, RandomOrderNeverRepeatsWhileTwoEntriesDiffer) {
  const std::string a = Picture("a.png", 0xFF0000);
  const std::string b = Picture("b.png", 0x00FF00);
  struct TCase {
    std::vector<std::string> List;
    bool Alternate;  // two distinct entries: the pictures must alternate
  };
  // Each list holds both a and b, with a repeated or b repeated; no two consecutive choices may
  // name the same path.
  const TCase cases[] = {{{a, b}, true}, {{a, a, b, a}, true}, {{a, b, b}, true}};
  for (const TCase& c : cases) {
    Settings.PictureList = c.List;
    Pictures.clear();
    Start();
    Loop.Advance(100 + 30 * 1200);
    ASSERT_GE(Pictures.size(), 20u);
    // Thirty cycles are run and at least twenty choices required before checking neighbours.
    for (size_t i = 1; i < Pictures.size(); ++i) ASSERT_NE(Pictures[i], Pictures[i - 1]) << i;
  }
}

TEST_F(TShowTest, AListOfOnePathShowsItEveryTime) {
  const std::string a = Picture("a.png", 0xFF0000);
  for (bool random : {true, false}) {
    Settings.RandomImage = random;
    // The same path three times; in both orders every choice must be that path.
    Settings.PictureList = {a, a, a};
    Pictures.clear();
    Start();
    Loop.Advance(100 + 10 * 1200);
    EXPECT_GE(Pictures.size(), 9u);
    for (const std::string& p : Pictures) EXPECT_EQ(p, a);
  }
}

// AllPicturesEqual compares exact strings: empty and one-entry lists are equal, and "x" against
// "X" is not.
TEST(AllPicturesEqual, ComparesEveryPairExactly) {
  const std::pair<TStringList, bool> cases[] = {
      {{}, true},
      {{"x"}, true},
      {{"x", "x", "x"}, true},
      {{"x", "X"}, false},
      {{"x", "x", "y"}, false},
      {{"y", "x", "x"}, false},
  };
  for (const auto& [list, equal] : cases) EXPECT_EQ(AllPicturesEqual(list), equal);
}

// Frames of the first transition, and of the second, which first renders the
// old screen at progress 0; the worker sleeps Delay between frames.
TEST_F(TShowTest, FramesAndDurationFollowTheEffectSpeed) {
  struct TCase {
    int32_t Speed;
    int Step;
    int Delay;
  };
  // Each effect speed maps to a step and a delay; 9 and 0, outside 1 to 5, get the same as 3.
  const TCase cases[] = {{1, 10, 1}, {2, 6, 20}, {3, 4, 30}, {4, 2, 30},
                         {5, 1, 30}, {9, 4, 30}, {0, 4, 30}};
  Settings.RandomImage = false;
  Settings.PictureList = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00)};
  Settings.ImageInterval = 1;
  for (const TCase& c : cases) {
    Settings.EffectSpeed = c.Speed;
    Entries.clear();
    Start();
    EXPECT_EQ(Show->Viewer()->Step(), c.Step) << c.Speed;
    EXPECT_EQ(Show->Viewer()->Delay(), c.Delay) << c.Speed;
    // Frames rounded up: step 6 gives (100 + 5) / 6 = 17 frames, 6, 12, ..., 96 and then 100.
    const int frames = (100 + c.Step - 1) / c.Step;
    // The first tick at 100 ms, then two cycles of 1000 ms plus frames × delay, plus 10 ms of
    // margin.
    Loop.Advance(100 + 2 * (1000 + frames * c.Delay) + 10);
    const std::vector<TEntry> starts = Only("transition");
    const std::vector<TEntry> ends = Only("complete");
    ASSERT_GE(ends.size(), 2u) << c.Speed;
    std::vector<std::string> first, second;
    for (const TEntry& e : Entries) {
      if (e.Event != "frame") continue;
      // A frame logged at the same tick as a completion belongs to the transition that completed.
      if (e.At <= ends[0].At)
        first.push_back(e.Detail);
      else if (e.At <= ends[1].At)
        second.push_back(e.Detail);
    }
    std::vector<std::string> want;
    // For step 4: 4, 8, ..., 96, then 100; the second transition's list gains a leading "0".
    for (int p = c.Step; p < 100; p += c.Step) want.push_back(std::to_string(p));
    want.push_back("100");
    EXPECT_EQ(first, want) << c.Speed;
    want.insert(want.begin(), "0");
    EXPECT_EQ(second, want) << c.Speed;
    EXPECT_EQ(starts[0].At - Started, 100u);
    // The first frame is drawn at once and the delay falls between frames: speed 2 gives 16 × 20 =
    // 320 ms.
    EXPECT_EQ(ends[0].At - starts[0].At, static_cast<uint64_t>((frames - 1) * c.Delay)) << c.Speed;
  }
}

TEST_F(TShowTest, ImageIntervalSecondsPassBetweenOneEndAndTheNextStart) {
  Settings.RandomImage = false;
  Settings.PictureList = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00)};
  Settings.ImageInterval = 3;
  Settings.EffectSpeed = 3;  // 25 frames 30 ms apart: 720 ms
  Start();
  Loop.Advance(60000);
  const std::vector<TEntry> starts = Only("transition");
  const std::vector<TEntry> ends = Only("complete");
  ASSERT_GE(ends.size(), 10u);
  // Compared without subtracting Started, which holds only while the loop has not advanced before
  // Start().
  EXPECT_EQ(starts[0].At, 100u);
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    EXPECT_EQ(ends[i].At - starts[i].At, 720u) << i;
    // The interval runs from one transition's end to the next one's start, exactly 3000 ms.
    EXPECT_EQ(starts[i + 1].At - ends[i].At, 3000u) << i;
  }
}

// Interval 0: one picture and one completion; the timer stays enabled with interval 0 and never
// ticks again.
TEST_F(TShowTest, ImageIntervalZeroKeepsTheFirstPicture) {
  Settings.ImageInterval = 0;
  Settings.PictureList = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00)};
  Start();
  Loop.Advance(60000);
  EXPECT_EQ(Pictures.size(), 1u);
  EXPECT_EQ(Completed, 1);
  EXPECT_TRUE(Show->ShowTimer()->Enabled());
  EXPECT_EQ(Show->ShowTimer()->Interval(), 0u);
  EXPECT_EQ(Centre(), Colours[Pictures[0]]);
}

TEST_F(TShowTest, WithoutEnabledStylesEveryTransitionIsStyleZeroAndTheShowGoesOn) {
  Settings.TransitionSet.reset();
  Settings.TransitionSet.set(0);  // not a style the show can pick
  Settings.AllowReverseTransition = true;
  Settings.PictureList = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00)};
  Start();
  // About twenty cycles of 1009 ms, so at least fifteen transitions.
  Loop.Advance(100 + 20 * 1100);
  ASSERT_GE(Styles.size(), 15u);
  for (int s : Styles) EXPECT_EQ(s, 0);
  bool reversed = false;
  // With reversal allowed, at least one style-0 transition must have run reversed.
  for (const TEntry& e : Only("transition")) reversed = reversed || e.Detail == "0r";
  EXPECT_TRUE(reversed);  // a reversed style-0 transition also completed
  EXPECT_EQ(Completed, static_cast<int>(Styles.size()));
}

TEST_F(TShowTest, StylesComeOnlyFromTheEnabledSet) {
  Settings.TransitionSet.reset();
  // Bits 3, 64 and 127; sixty transitions must use all three and nothing else.
  for (int s : {3, 64, 127}) Settings.TransitionSet.set(s);
  Settings.PictureList = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00)};
  Start();
  Loop.Advance(100 + 60 * 1100);
  std::map<int, int> seen;
  for (int s : Styles) ++seen[s];
  EXPECT_EQ(seen.size(), 3u);
  for (const auto& [style, count] : seen) EXPECT_TRUE(style == 3 || style == 64 || style == 127);
}

TEST_F(TShowTest, AMissingFileLoadsNothingAndTheTransitionRunsToThePictureOnScreen) {
  Settings.RandomImage = false;
  const std::string a = Picture("a.png", 0xFF0000);
  const std::string gone = (FDir / "gone.png").string();
  const std::string broken = (FDir / "broken.png").string();
  std::FILE* f = std::fopen(broken.c_str(), "wb");
  std::fputs("not a picture", f);
  std::fclose(f);
  Settings.PictureList = {a, gone, broken};
  Start();
  Loop.Advance(2200);  // transitions start at 100, 1109 and 2118 and last 9 ms
  ASSERT_EQ(Pictures.size(), 3u);
  const std::vector<TEntry> pictures = Only("picture");
  // An entry that does not load is still chosen and still runs a transition, which ends on the
  // picture already shown, so a's colour stays at the centre.
  EXPECT_EQ(pictures[1].Detail, gone + " (not loaded)");
  EXPECT_EQ(pictures[2].Detail, broken + " (not loaded)");
  EXPECT_EQ(Completed, 3);
  EXPECT_EQ(Centre(), Colours[a]);
}

// Entries before the first good picture that exist but do not load start no
// transition; each tick still arms the timer, so the next entry is tried one
// interval later (a second when the interval is 0, which would never fire).
TEST_F(TShowTest, UnloadableFirstEntriesDoNotStopTheShow) {
  Settings.RandomImage = false;
  Settings.BackgroundColor = 0x00336699;
  const std::string good = Picture("good.png", 0x00FF00);
  auto file = [this](const std::string& name, const std::string& bytes) {
    const std::string path = (FDir / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  };
  // Each broken file is named for its format but holds content that does not decode as one.
  const std::string png = file("broken.png", "\x89PNG\r\n\x1a\n broken");
  const std::string bmp = file("broken.bmp", "BM broken");
  const std::string ico = file("broken.ico", std::string("\0\0\1\0\1\0", 6));
  // A folder with a picture's name, so the path exists but is no file.
  const std::string folder = (FDir / "folder.jpg").string();
  fs::create_directories(folder);
  const std::string gone = (FDir / "gone.png").string();
  struct TCase {
    const char* Name;
    std::vector<std::string> List;
    int32_t Interval;
    uint64_t FirstStart;  // virtual ms after construction; 0: never
  };
  const TCase cases[] = {
      {"broken PNG", {png, good}, 1, 1100},
      {"broken BMP and ICO", {bmp, ico, good}, 2, 4100},
      {"a folder", {folder, good}, 1, 1100},
      {"a missing file", {gone, good}, 1, 1100},
      {"interval 0", {png, bmp, good}, 0, 2100},
      {"nothing loadable", {png, bmp, ico, folder}, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings.PictureList = c.List;
    Settings.ImageInterval = c.Interval;
    Entries.clear();
    Pictures.clear();
    Completed = 0;
    Start();
    // Tries at 100, 1100, ..., 20100: 21 in all when nothing loads.
    Loop.Advance(20100);
    const std::vector<TEntry> starts = Only("transition");
    if (c.FirstStart == 0) {
      EXPECT_TRUE(starts.empty());
      // One attempt a second, on and on, while the screen keeps its colour.
      EXPECT_EQ(Pictures.size(), 21u);
      EXPECT_TRUE(Show->ShowTimer()->Enabled());
      Show->Viewer()->Repaint();
      EXPECT_EQ(Centre(), ColorToPixel(Settings.BackgroundColor));
      continue;
    }
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0].At - Started, c.FirstStart);
    // Each entry was tried once, in order, before the good one started.
    ASSERT_GE(Pictures.size(), c.List.size());
    // The first List.size() choices equal the list in order, so no entry was skipped or tried
    // twice.
    EXPECT_EQ(std::vector(Pictures.begin(), Pictures.begin() + c.List.size()), c.List);
    EXPECT_GE(Completed, 1);
    EXPECT_EQ(Centre(), Colours[good]);
  }
}

// Every entry that does not show is reported with its path and why; a good
// one is not.
TEST_F(TShowTest, PicturesThatDoNotShowAreReportedWithTheirReason) {
  struct TCase {
    const char* Name;
    std::string Entry;
    std::string Bytes;  // the file's content; none: no file
    bool Reported;
    std::string Reason;  // found in the reason after "path: "
  };
  const std::string folder = (FDir / "folder.png").string();
  fs::create_directories(folder);
  const TCase cases[] = {
      {"good", Picture("good.png", 0x00FF00), "", false, ""},
      {"missing", (FDir / "gone.png").string(), "", true, "no such file"},
      {"a folder", folder, "", true, "no such file"},
      {"broken BMP", (FDir / "broken.bmp").string(), "BM broken", true, "not a bitmap file"},
      {"unknown extension", (FDir / "notes.txt").string(), "text", true,
       "Unknown picture file extension"},
      {"truncated PNG", (FDir / "cut.png").string(), "\x89PNG\r\n\x1a\n", true, ""},
  };
  std::vector<std::pair<std::string, std::string>> reports;
  // Every load failure reported during the loop lands in reports as (where, reason).
  SetFailureSink([&](std::string_view where, std::string_view reason) {
    reports.emplace_back(where, reason);
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // An empty Bytes writes no file: the good picture already exists and the folder was made
    // above.
    if (!c.Bytes.empty()) {
      std::FILE* f = std::fopen(c.Entry.c_str(), "wb");
      std::fwrite(c.Bytes.data(), 1, c.Bytes.size(), f);
      std::fclose(f);
    }
    Settings.PictureList = {c.Entry};
    reports.clear();
    Start();
    // Only the first tick at 100 ms runs, so one entry is tried once.
    Loop.Advance(100);
    if (!c.Reported) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, "LoadPicture");
    const std::string& reason = reports[0].second;
    EXPECT_TRUE(reason.starts_with(c.Entry + ": ")) << reason;
    // At least three characters must follow "path: ", so the reason is never empty.
    EXPECT_GT(reason.size(), c.Entry.size() + 4) << reason;
    // The search starts after the path so the path itself cannot match; an empty Reason only
    // checks the report exists.
    EXPECT_NE(reason.find(c.Reason, c.Entry.size()), std::string::npos) << reason;
  }
  // Cleared so later failures are not pushed into this test's finished vector.
  SetFailureSink(nullptr);
}

// The picture is decoded on a worker; the clock waits for it, so how long a
// decode takes changes nothing a headless show does: the same pictures,
// reports, styles and directions at the same times, and the same draws of
// the generator the show shares with the music (a timer stands in for it).
TEST_F(TShowTest, SlowDecodesChangeNothingInAHeadlessShow) {
  Settings.RandomImage = true;
  Settings.AllowReverseTransition = true;
  Settings.EffectSpeed = 2;
  Settings.PictureList = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00, 20, 9),
                          (FDir / "gone.png").string(), Picture("c.png", 0x0000FF, 50, 50)};
  const std::string broken = (FDir / "cut.png").string();
  std::FILE* f = std::fopen(broken.c_str(), "wb");
  std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, f);
  std::fclose(f);
  Settings.PictureList.push_back(broken);
  // Failure reports go into the same log as the show's events, so both runs compare them too.
  SetFailureSink([this](std::string_view where, std::string_view reason) {
    Log(std::string(where), std::string(reason));
  });
  const auto run = [&](uint32_t decodeMs) {
    Entries.clear();
    // Reset per run so both runs start from the same generator state.
    Random.SetSeed(11);
    Start();
    // Set before the loop advances, so every decode of the run sleeps decodeMs.
    Show->Trace.DecodeStarts = [decodeMs](const std::string&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(decodeMs));
    };
    TTimer music(Loop);
    music.SetInterval(350);
    // Draws from the shared generator every 350 ms; if decode time shifted the show's own draws,
    // these numbers would differ.
    music.OnTimer = [this] { Log("draw", std::to_string(Random.Next(1000))); };
    Loop.Advance(12000);
    // The controller is destroyed before the log is read; the music timer ends with the lambda.
    Show.reset();
    std::vector<std::string> lines;
    for (const TEntry& e : Entries)
      lines.push_back(std::to_string(e.At - Started) + " " + e.Event + " " + e.Detail);
    return lines;
  };
  const std::vector<std::string> quick = run(0);
  const std::vector<std::string> slow = run(40);
  SetFailureSink(nullptr);
  EXPECT_EQ(slow, quick);
  // Not an empty comparison: pictures that loaded and ones that did not,
  // reports and transitions all took place.
  const auto count = [&](const std::string& what) {
    return std::count_if(quick.begin(), quick.end(),
                         [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_GE(count(" picture "), 8);
  EXPECT_GE(count("(not loaded)"), 2);
  EXPECT_GE(count(" LoadPicture "), 2);
  EXPECT_GE(count(" transition "), 4);
}

TEST_F(TShowTest, CaptionsFollowTheSettings) {
  const std::string sea = Picture("sea.png", 0x123456);
  struct TCase {
    bool Filename, Path, Ext, Additional, ForceHide, Preview;
    uint8_t Position;
    std::string Want;
  };
  // Position 1 to 5 with some part chosen shows a caption; ForceHide, position 0 or a preview
  // shows none.
  const TCase cases[] = {
      // The whole path as the list holds it.
      {true, true, true, false, false, false, 1, sea},
      {false, false, false, true, false, false, 2, "Holiday"},
      {true, false, false, true, false, false, 3, "Holidaysea"},
      {true, false, true, false, false, false, 4, "sea.png"},
      {false, false, false, false, false, false, 5, ""},
      {true, true, true, true, true, false, 1, ""},
      {true, true, true, true, false, false, 0, ""},
      {true, true, true, true, false, true, 1, ""},
  };
  Settings.AddtionalText = "Holiday";
  Settings.PictureList = {sea};
  for (const TCase& c : cases) {
    Settings.IncludeFilename = c.Filename;
    Settings.Filepath = c.Path;
    Settings.FileExt = c.Ext;
    Settings.IncludeAdditionalText = c.Additional;
    Settings.ForceHide = c.ForceHide;
    Settings.Position = c.Position;
    Start(c.Preview);
    // A stale caption proves each case rewrote it, even to an empty string.
    Show->Viewer()->CaptionText = "stale";
    // Chooses directly instead of waiting for the tick; Settle then lets the worker's decode
    // finish.
    Show->ChooseAndLoadPicture();
    Loop.Settle();  // the picture is decoded on a worker
    EXPECT_EQ(Show->Viewer()->CaptionText, c.Want) << c.Want;
  }
}

TEST_F(TShowTest, PreviewPadsToTheClient) {
  Settings.PictureList = {Picture("a.png", 0xFF0000)};
  Start(true);
  // A preview both pads to the client and shrinks to fit; a full-screen show does not pad.
  EXPECT_TRUE(Show->PreviewMode());
  EXPECT_TRUE(Show->Viewer()->PadToClient());
  EXPECT_TRUE(Show->Viewer()->ShrinkToFit());
  Start(false);
  EXPECT_FALSE(Show->Viewer()->PadToClient());
}

TEST_F(TShowTest, ATickDuringATransitionStopsItAndChoosesAgain) {
  Settings.RandomImage = false;
  Settings.EffectSpeed = 5;  // 100 frames, 3 s
  Settings.PictureList = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00),
                          Picture("c.png", 0x0000FF)};
  Start();
  // At speed 5 the first transition runs from 100 ms for about three seconds, so it is still busy
  // at 600.
  Loop.Advance(100 + 500);
  ASSERT_TRUE(Show->Viewer()->Busy());
  Show->ShowTimerTick();
  Loop.Settle();  // both pictures are decoded on a worker
  // After the tick and the decodes, three entries were chosen in list order and one stop logged.
  EXPECT_EQ(Pictures, (std::vector<std::string>{Settings.PictureList[0], Settings.PictureList[1],
                                                Settings.PictureList[2]}));
  EXPECT_EQ(Only("stop").size(), 1u);
  Loop.Advance(4000);
  EXPECT_EQ(Completed, 1);  // the stopped one never completes
  // The only completion ends on c, the last entry chosen.
  EXPECT_EQ(Centre(), Colours[Settings.PictureList[2]]);
}

TEST_F(TShowTest, StopShowEndsTheShowWhereItIs) {
  Settings.EffectSpeed = 5;
  Settings.PictureList = {Picture("a.png", 0xFF0000), Picture("b.png", 0x00FF00)};
  Start();
  // At 1100 ms the first transition is still running; StopShow must freeze its progress where it
  // is.
  Loop.Advance(100 + 1000);
  ASSERT_TRUE(Show->Viewer()->Busy());
  const uint8_t progress = Show->Viewer()->Progress();
  Show->StopShow();
  EXPECT_FALSE(Show->Viewer()->Busy());
  EXPECT_FALSE(Show->ShowTimer()->Enabled());
  EXPECT_EQ(Show->Viewer()->Progress(), progress);
  // A further minute brings no new choice and no completion: the timer stays off.
  Loop.Advance(60000);
  EXPECT_EQ(Pictures.size(), 1u);
  EXPECT_EQ(Completed, 0);
}

}  // namespace
