#include "show/ShowStats.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/TempDir.h"

namespace {

using namespace std::chrono_literals;
using TClock = TShowStats::TClock;

TEST(ShowStats, LateFramesAgainstDelayPlusOneRefresh) {
  // Gaps between frame starts in ms; the delay; the late frames expected.
  struct TCase {
    const char* Name;
    std::vector<int> Gaps;
    uint16_t Delay;
    int Late;
  } cases[] = {
      {"on time", {30, 30, 31, 30}, 30, 0},
      {"within one refresh", {46, 46}, 30, 0},
      {"one refresh and more", {47, 30, 60}, 30, 2},
      {"a fast speed's 1 ms delay", {1, 2, 17, 18, 40}, 1, 2},
      {"a single frame", {}, 30, 0},
  };
  for (const TCase& c : cases) {
    TShowStats stats;
    stats.TransitionStarted(5, false);
    TClock::time_point t{};
    stats.Frame(t, 2ms, 3ms, c.Delay);
    for (const int gap : c.Gaps) {
      t += std::chrono::milliseconds(gap);
      stats.Frame(t, 2ms, 3ms, c.Delay);
    }
    ASSERT_EQ(stats.Transitions().size(), 1u) << c.Name;
    const TShowStats::TTransition& r = stats.Transitions().front();
    EXPECT_EQ(r.Late, c.Late) << c.Name;
    EXPECT_EQ(r.Frames, static_cast<int>(c.Gaps.size()) + 1) << c.Name;
    EXPECT_DOUBLE_EQ(r.ComposeMs, 2.0 * r.Frames) << c.Name;
    EXPECT_DOUBLE_EQ(r.PresentMs, 3.0 * r.Frames) << c.Name;
  }
}

// The longest gap between frame starts and what filled it; which late frames
// their frame before's own work made late.
TEST(ShowStats, WorstGapAndLateFramesOfTooMuchWork) {
  struct TCase {
    const char* Name;
    // Per frame after the first: the gap before it, then the compose and
    // present of the frame that comes after the gap (the first frame: 2 + 3).
    std::vector<std::array<int, 3>> Frames;
    double WorstGap;
    int WorstFrame;
    double WorstWait;
    int Late;
    int LateWork;
  } cases[] = {
      {"a single frame", {}, 0, 0, 0, 0, 0},
      {"on time", {{10, 2, 3}, {12, 2, 3}, {10, 2, 3}}, 12, 2, 7, 0, 0},
      // 5 ms of work, then 20 ms waited: late though the work was short.
      {"a long wait", {{10, 2, 3}, {25, 2, 3}}, 25, 2, 20, 1, 0},
      // The second frame took 20 ms itself: the third comes late for it.
      {"a slow frame", {{10, 12, 8}, {21, 2, 3}, {9, 2, 3}}, 21, 2, 1, 1, 1},
      {"both", {{30, 16, 4}, {19, 2, 3}, {24, 2, 3}}, 30, 1, 25, 3, 1},
  };
  for (const TCase& c : cases) {
    TShowStats stats;
    stats.TransitionStarted(5, false);
    TClock::time_point t{};
    stats.Frame(t, 2ms, 3ms, 1);
    for (const auto& [gap, compose, present] : c.Frames) {
      t += std::chrono::milliseconds(gap);
      stats.Frame(t, std::chrono::milliseconds(compose), std::chrono::milliseconds(present), 1);
    }
    const TShowStats::TTransition& r = stats.Transitions().front();
    EXPECT_DOUBLE_EQ(r.WorstGapMs, c.WorstGap) << c.Name;
    EXPECT_EQ(r.WorstFrame, c.WorstFrame) << c.Name;
    EXPECT_DOUBLE_EQ(r.WorstWaitMs, c.WorstWait) << c.Name;
    EXPECT_EQ(r.Late, c.Late) << c.Name;
    EXPECT_EQ(TShowStats::LateCauses(r, {&stats}, stats).Work, c.LateWork) << c.Name;
  }
}

// A late frame counts as during a load when any show's picture load overlaps
// the interval before it, and as during a start when another show began a
// transition in it (from the start to its first frame's end); a show's own
// start never counts.
TEST(ShowStats, LateFramesDuringLoadsAndOtherShowsStarts) {
  const TClock::time_point t0{};
  // The primary's late frame: the gap from 100 to 130 ms.
  TShowStats primary;
  primary.TransitionStarted(1, false, t0 + 90ms);
  primary.Frame(t0 + 100ms, 2ms, 3ms, 1);
  primary.Frame(t0 + 130ms, 2ms, 3ms, 1);
  struct TCase {
    const char* Name;
    int LoadFrom, LoadTo;     // the other show's load; -1: none
    int StartAt, FirstFrame;  // its transition's start and first frame; -1: none
    int InLoad, InStart;
  } cases[] = {
      {"nothing else", -1, -1, -1, -1, 0, 0},
      {"a load across the gap", 50, 110, -1, -1, 1, 0},
      {"a load that ended before", 40, 100, -1, -1, 0, 0},
      {"a load that began after", 130, 160, -1, -1, 0, 0},
      {"a start inside the gap", -1, -1, 110, 115, 0, 1},
      // Its first frame (4 ms of work) ends at 102: still inside.
      {"a start just before, its first frame inside", -1, -1, 95, 98, 0, 1},
      {"a start after", -1, -1, 131, 140, 0, 0},
  };
  for (const TCase& c : cases) {
    TShowStats other;
    if (c.LoadFrom >= 0)
      other.PictureLoaded(std::chrono::milliseconds(c.LoadTo - c.LoadFrom),
                          t0 + std::chrono::milliseconds(c.LoadTo));
    if (c.StartAt >= 0) {
      other.TransitionStarted(2, false, t0 + std::chrono::milliseconds(c.StartAt));
      other.Frame(t0 + std::chrono::milliseconds(c.FirstFrame), 1ms, 3ms, 1);
    }
    const std::vector<const TShowStats*> shows{&primary, &other};
    const TShowStats::TLateCauses causes =
        TShowStats::LateCauses(primary.Transitions().front(), shows, primary);
    EXPECT_EQ(causes.InLoad, c.InLoad) << c.Name;
    EXPECT_EQ(causes.InStart, c.InStart) << c.Name;
    EXPECT_EQ(causes.Work, 0) << c.Name;
  }
  // The primary's own start, right before its late frame, is no other show's.
  EXPECT_EQ(TShowStats::LateCauses(primary.Transitions().front(), {&primary}, primary).InStart, 0);
}

TEST(ShowStats, FramesBelongToTheTransitionThatRuns) {
  TShowStats stats;
  TClock::time_point t{};
  stats.Frame(t, 1ms, 1ms, 30);  // a frame before any transition: not counted
  stats.TransitionStarted(7, true);
  stats.Frame(t += 10ms, 4ms, 1ms, 30);
  stats.Frame(t += 30ms, 9ms, 2ms, 30);
  // The next transition's first frame is never late, whatever the pause.
  stats.TransitionStarted(8, false);
  stats.Frame(t += 5000ms, 1ms, 1ms, 20);
  ASSERT_EQ(stats.Transitions().size(), 2u);
  const TShowStats::TTransition& first = stats.Transitions()[0];
  EXPECT_EQ(first.Style, 7);
  EXPECT_TRUE(first.Reverse);
  EXPECT_EQ(first.Frames, 2);
  EXPECT_DOUBLE_EQ(first.ComposeMaxMs, 9.0);
  EXPECT_DOUBLE_EQ(first.PresentMaxMs, 2.0);
  EXPECT_DOUBLE_EQ(first.SpanMs, 41.0);  // 30 ms between starts, then 11 ms of work
  const TShowStats::TTransition& second = stats.Transitions()[1];
  EXPECT_EQ(second.Frames, 1);
  EXPECT_EQ(second.Late, 0);
  EXPECT_EQ(second.Delay, 20);
}

// The first picture is on screen when the first frame of the first transition
// has been presented; each transition carries the load of its own picture.
TEST(ShowStats, FirstPictureOnScreenAndLoadTimes) {
  const TClock::time_point start{};
  TShowStats stats(start);
  EXPECT_EQ(stats.FirstPictureMs(), -1.0);
  stats.Frame(start + 50ms, 1ms, 1ms, 30);  // a repaint before any picture
  stats.PictureLoaded(120ms);
  stats.TransitionStarted(3, false);
  stats.Frame(start + 200ms, 4ms, 6ms, 30);
  stats.Frame(start + 240ms, 4ms, 6ms, 30);
  stats.TransitionStarted(4, false);  // a picture that failed to load: none timed
  stats.PictureLoaded(80ms);
  stats.TransitionStarted(5, false);
  stats.Frame(start + 900ms, 4ms, 6ms, 30);
  EXPECT_DOUBLE_EQ(stats.FirstPictureMs(), 210.0);
  EXPECT_DOUBLE_EQ(stats.FirstLoadMs(), 120.0);
  ASSERT_EQ(stats.Transitions().size(), 3u);
  EXPECT_DOUBLE_EQ(stats.Transitions()[0].LoadMs, 120.0);
  EXPECT_DOUBLE_EQ(stats.Transitions()[1].LoadMs, -1.0);
  EXPECT_DOUBLE_EQ(stats.Transitions()[2].LoadMs, 80.0);
  TTempDir dir;
  ASSERT_TRUE(stats.Write(dir.Path() + "stats.txt", 64, 48));
  std::istringstream lines(dir.Read("stats.txt"));
  std::string header;
  std::getline(lines, header);
  EXPECT_NE(header.find(" first_picture_ms=210.0 first_load_ms=120.0"), std::string::npos)
      << header;
}

// Start-up is reported step by step from the program's start: the steps the
// run driver notes, then the first picture's load, its transition and its
// first frame; later pictures leave them alone, and unknown steps stay -1.
TEST(ShowStats, StartupStepsOfTheFirstPicture) {
  const TClock::time_point start{};
  TShowStats stats(start);
  stats.SetBeforeMainCpuMs(12.5);
  stats.Startup(TShowStats::ssHost, start + 30ms);
  stats.Startup(TShowStats::ssWindows, start + 35ms);
  stats.Startup(TShowStats::ssShown, start + 40ms);
  stats.Frame(start + 45ms, 1ms, 1ms, 30);  // a repaint before any picture
  stats.PictureLoaded(20ms, start + 160ms);
  stats.TransitionStarted(3, false, start + 161ms);
  stats.Frame(start + 190ms, 4ms, 6ms, 30);
  stats.Frame(start + 230ms, 4ms, 6ms, 30);
  stats.PictureLoaded(30ms, start + 1200ms);
  stats.TransitionStarted(4, false, start + 1201ms);
  stats.Frame(start + 1300ms, 4ms, 6ms, 30);
  const TShowStats::TStartup& u = stats.StartupTimes();
  EXPECT_DOUBLE_EQ(u.BeforeMainCpuMs, 12.5);
  EXPECT_DOUBLE_EQ(u.HostMs, 30.0);
  EXPECT_DOUBLE_EQ(u.WindowsMs, 35.0);
  EXPECT_DOUBLE_EQ(u.ShownMs, 40.0);
  EXPECT_DOUBLE_EQ(u.LoadStartMs, 140.0);
  EXPECT_DOUBLE_EQ(u.TransitionMs, 161.0);
  EXPECT_DOUBLE_EQ(u.FirstFrameStartMs, 190.0);
  EXPECT_DOUBLE_EQ(stats.FirstPictureMs(), 200.0);
  TTempDir dir;
  ASSERT_TRUE(stats.Write(dir.Path() + "stats.txt", 64, 48));
  std::string header;
  std::getline(std::istringstream(dir.Read("stats.txt")) >> std::ws, header);
  EXPECT_NE(header.find(" first_picture_ms=200.0 first_load_ms=20.0 before_main_cpu_ms=12.5 "
                        "host_ms=30.0 windows_ms=35.0 shown_ms=40.0 load_start_ms=140.0 "
                        "transition_ms=161.0 first_frame_start_ms=190.0"),
            std::string::npos)
      << header;

  TShowStats none(start);
  ASSERT_TRUE(none.Write(dir.Path() + "none.txt", 64, 48));
  std::getline(std::istringstream(dir.Read("none.txt")) >> std::ws, header);
  EXPECT_NE(header.find(" before_main_cpu_ms=-1.0 host_ms=-1.0 windows_ms=-1.0 shown_ms=-1.0 "
                        "load_start_ms=-1.0 transition_ms=-1.0 first_frame_start_ms=-1.0"),
            std::string::npos)
      << header;
}

TEST(ShowStats, WritesAHeaderAndOneLinePerTransition) {
  TTempDir dir;
  TShowStats stats;
  stats.TransitionStarted(12, false);
  stats.Frame(TClock::time_point{}, 2ms, 3ms, 30);
  ASSERT_TRUE(stats.Write(dir.Path() + "stats.txt", 64, 48));
  std::istringstream lines(dir.Read("stats.txt"));
  std::string header, line, extra;
  std::getline(lines, header);
  std::getline(lines, line);
  EXPECT_EQ(header.rfind("screen=64x48 frame_copy_ms=", 0), 0u) << header;
  EXPECT_NE(header.find(" transitions=1"), std::string::npos) << header;
  EXPECT_EQ(line,
            "style=12 reverse=0 delay_ms=30 frames=1 late=0 compose_ms=2.000 "
            "compose_max_ms=2.000 present_ms=3.000 present_max_ms=3.000 span_ms=5.0 "
            "load_ms=-1.0 worst_gap_ms=0.0 worst_frame=0 worst_wait_ms=0.0 late_work=0 "
            "late_in_load=0 late_in_start=0");
  EXPECT_FALSE(std::getline(lines, extra));
  EXPECT_FALSE(stats.Write(dir.Path() + "missing/stats.txt", 64, 48));
}

// With a show on each monitor, the other monitors' transitions follow the
// primary one's, each line naming its monitor.
TEST(ShowStats, OtherMonitorsFollowWithTheirNumber) {
  TTempDir dir;
  TShowStats primary, second, third;
  primary.TransitionStarted(12, false);
  primary.Frame(TClock::time_point{}, 2ms, 3ms, 30);
  second.TransitionStarted(5, true);
  second.Frame(TClock::time_point{}, 1ms, 1ms, 30);
  second.TransitionStarted(6, false);
  third.TransitionStarted(7, false);
  ASSERT_TRUE(primary.Write(dir.Path() + "stats.txt", 64, 48, {&second, &third}));
  std::istringstream lines(dir.Read("stats.txt"));
  std::vector<std::string> read;
  for (std::string line; std::getline(lines, line);) read.push_back(line);
  ASSERT_EQ(read.size(), 5u);
  EXPECT_NE(read[0].find(" transitions=1"), std::string::npos) << read[0];
  EXPECT_EQ(read[1].find("monitor="), std::string::npos) << read[1];
  EXPECT_EQ(read[2].rfind("style=5 reverse=1 ", 0), 0u) << read[2];
  EXPECT_TRUE(read[2].ends_with(" monitor=2")) << read[2];
  EXPECT_EQ(read[3].rfind("style=6 ", 0), 0u) << read[3];
  EXPECT_TRUE(read[3].ends_with(" monitor=2")) << read[3];
  EXPECT_EQ(read[4].rfind("style=7 ", 0), 0u) << read[4];
  EXPECT_TRUE(read[4].ends_with(" monitor=3")) << read[4];
}

}  // namespace
