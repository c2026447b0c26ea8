// Frame statistics of a running show, per transition: how many frames, how
// long they took to compose and to reach the screen, how many came late and
// how long its picture took to load; and the time from the program's start to
// the first picture on screen.
// The saver keeps them when VORELSAVER_STATS names a file and writes them
// there when it ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "show/RunVorelscreen.h"

class TShowStats {
 public:
  using TClock = std::chrono::steady_clock;
  // A frame is late when it starts more than its Delay plus one refresh of a
  // 60 Hz display after the one before it.
  static constexpr double RefreshMs = 1000.0 / 60.0;

  // The interval before a late frame: from the start of the frame before to
  // its own start, and what the frame before took to compose and present.
  struct TLateFrame {
    TClock::time_point From;
    TClock::time_point To;
    double WorkMs = 0;
  };

  struct TTransition {
    TShowStyle Style = 0;
    bool Reverse = false;
    uint16_t Delay = 0;  // of its last frame
    int Frames = 0;
    int Late = 0;
    double ComposeMs = 0;  // totals and the longest single frame
    double ComposeMaxMs = 0;
    double PresentMs = 0;
    double PresentMaxMs = 0;
    double SpanMs = 0;   // from the first frame's start to the last frame's end
    double LoadMs = -1;  // its picture's load; -1 when none loaded for it
    // The longest interval between two frame starts, the frame after it (1
    // is the second frame) and the part of it that was neither the frame
    // before's compose nor its present (the pause, waiting for the main
    // thread or for a core).
    double WorstGapMs = 0;
    int WorstFrame = 0;
    double WorstWaitMs = 0;
    std::vector<TLateFrame> LateFrames;
    TClock::time_point Started;   // from here to the first frame's end the main
    TClock::time_point FirstEnd;  // thread prepares it and shows that frame
    TClock::time_point FirstStart;
    TClock::time_point LastStart;
    double LastWorkMs = 0;  // the last frame's compose and present
  };
  // What came with a transition's late frames: how many the frame before's
  // own work made late (it alone took longer than Delay plus one refresh),
  // how many came during a picture load of any show and how many during
  // another show's start of a transition.
  struct TLateCauses {
    int Work = 0;
    int InLoad = 0;
    int InStart = 0;
  };
  // `shows`: every show of the run, this one among them.
  [[nodiscard]] static TLateCauses LateCauses(const TTransition& t,
                                              const std::vector<const TShowStats*>& shows,
                                              const TShowStats& own);

  // The steps of start-up that the program reports itself (see Startup).
  enum TStartupStep {
    ssHost,     // the window system is ready (connection, toolkit)
    ssWindows,  // the form's windows are made
    ssShown,    // the form is shown: its show is made and its window mapped
  };
  // Start-up, in ms from the program's start; -1 where not (yet) known.
  struct TStartup {
    double BeforeMainCpuMs = -1;  // CPU time spent before main (loading libraries)
    double HostMs = -1;
    double WindowsMs = -1;
    double ShownMs = -1;
    double LoadStartMs = -1;        // the first picture's load began
    double TransitionMs = -1;       // its transition began (after the load)
    double FirstFrameStartMs = -1;  // the transition's first frame began
  };

  // `start`: when the program started.
  explicit TShowStats(TClock::time_point start = TClock::now()) : FStart(start) {}

  void SetBeforeMainCpuMs(double ms) { FStartup.BeforeMainCpuMs = ms; }
  // Notes when `step` of start-up ended (now, or at `at`).
  void Startup(TStartupStep step, TClock::time_point at = TClock::now());
  [[nodiscard]] const TStartup& StartupTimes() const { return FStartup; }

  // Follows the show's pictures, transitions and its component's frames.
  void Attach(TRunVorelscreen& show);

  // `at`: when the load ended, when the transition began.
  void PictureLoaded(TClock::duration load, TClock::time_point at = TClock::now());
  void TransitionStarted(TShowStyle style, bool reverse, TClock::time_point at = TClock::now());
  void Frame(TClock::time_point start, TClock::duration compose, TClock::duration present,
             uint16_t delay);

  [[nodiscard]] const std::vector<TTransition>& Transitions() const { return FTransitions; }
  // From the start to the end of the first frame of the first transition
  // (the first picture on screen), and that picture's load; -1 before then.
  [[nodiscard]] double FirstPictureMs() const { return FFirstPictureMs; }
  [[nodiscard]] double FirstLoadMs() const { return FFirstLoadMs; }
  // A header line with the screen size, the time of one copy of a frame of
  // that size, the first picture's times and those of start-up, then one
  // line of name=value
  // pairs per transition; then those of `others`, the shows of the other
  // monitors, each line ending in its monitor's number (monitor=2 and on).
  // False when the file cannot be written.
  [[nodiscard]] bool Write(const std::string& path, int width, int height,
                           const std::vector<const TShowStats*>& others = {}) const;

 private:
  TClock::time_point FStart;
  std::vector<TTransition> FTransitions;
  // Each picture load, from its start to its end.
  std::vector<std::pair<TClock::time_point, TClock::time_point>> FLoads;
  bool FInTransition = false;
  double FPendingLoadMs = -1;  // the load of the picture the next transition shows
  double FFirstPictureMs = -1;
  double FFirstLoadMs = -1;
  TStartup FStartup;
};
