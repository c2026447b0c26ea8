/*
 * Collects a show's timings through hooks on its trace and its component, then writes them as
 * name=value lines. Attach routes transition starts, picture load times and frame timings into
 * TransitionStarted, PictureLoaded and Frame. A load's time waits in FPendingLoadMs until the next
 * transition takes it, and Frame ignores frames until a transition has started. Write reports this
 * show and then the other monitors' shows, and LateCauses checks each late frame's interval
 * against the loads of every show and the transition starts of the others.
 */
#include "show/ShowStats.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "raster/Blit.h"
#include "system/Files.h"

namespace {

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The cheapest thing a frame can cost: one copy of the whole screen. The
// best of a few tries, so that a stray interruption does not count.
double FrameCopyMs(int width, int height) {
  // An empty or negative size reports 0 instead of allocating bitmaps.
  if (width <= 0 || height <= 0) return 0;
  const TBitmap source(width, height, 0x808080);
  TBitmap target(width, height, 0);
  // Starts far above any real copy time, so the first try always replaces it.
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    CopyRect(target, {0, 0}, source, source.Bounds());
    best = std::min(best, Ms(std::chrono::steady_clock::now() - t0));
  }
  return best;
}

}  // namespace

void TShowStats::Attach(TRunVorelscreen& show) {
  show.Trace.Transition = [this](TShowStyle style, bool reverse) {
    TransitionStarted(style, reverse);
  };
  show.Trace.PictureLoadTime = [this](TClock::duration load) { PictureLoaded(load); };
  TVorelscreen* viewer = show.Viewer();
  // The trace hooks stay set without a component; only frame timings need one.
  if (viewer == nullptr) return;
  // The component is captured so that each frame is judged by the delay in force when it ran.
  viewer->OnFrameTimed = [this, viewer](TClock::time_point start, TClock::duration compose,
                                        TClock::duration present) {
    Frame(start, compose, present, viewer->Delay());
  };
}

void TShowStats::Startup(TStartupStep step, TClock::time_point at) {
  const double ms = Ms(at - FStart);
  switch (step) {
    case ssHost:
      FStartup.HostMs = ms;
      break;
    case ssWindows:
      FStartup.WindowsMs = ms;
      break;
    case ssShown:
      FStartup.ShownMs = ms;
      break;
  }
}

void TShowStats::PictureLoaded(TClock::duration load, TClock::time_point at) {
  FPendingLoadMs = Ms(load);
  // Kept as an interval, from start to end, for LateCauses' overlap test.
  FLoads.emplace_back(at - load, at);
  // Set once, by the first load only.
  if (FStartup.LoadStartMs < 0) FStartup.LoadStartMs = Ms(at - load - FStart);
}

void TShowStats::TransitionStarted(TShowStyle style, bool reverse, TClock::time_point at) {
  TTransition t;
  t.Style = style;
  t.Reverse = reverse;
  // Takes the pending load and resets it to -1, so a transition with no load since the one before
  // reports -1.
  t.LoadMs = std::exchange(FPendingLoadMs, -1);
  t.Started = at;
  if (FTransitions.empty()) FStartup.TransitionMs = Ms(at - FStart);
  FTransitions.push_back(t);
  FInTransition = true;
}

void TShowStats::Frame(TClock::time_point start, TClock::duration compose, TClock::duration present,
                       uint16_t delay) {
  if (!FInTransition) return;  // a frame outside a transition (a repaint)
  TTransition& t = FTransitions.back();
  // The first frame's end marks where the transition's start ends, for other shows' late-frame
  // causes.
  if (t.Frames == 0) {
    t.FirstStart = start;
    t.FirstEnd = start + compose + present;
  }
  if (t.Frames > 0) {
    const double gap = Ms(start - t.LastStart);
    // With a delay of 30 ms the limit is about 46.7 ms, so a 50 ms gap is late.
    if (gap > delay + RefreshMs) {
      ++t.Late;
      t.LateFrames.push_back({t.LastStart, start, t.LastWorkMs});
    }
    if (gap > t.WorstGapMs) {
      t.WorstGapMs = gap;
      t.WorstFrame = t.Frames;
      // For example, a 50 ms gap after a frame that took 12 ms of work leaves 38 ms of waiting.
      t.WorstWaitMs = gap - t.LastWorkMs;
    }
  }
  t.LastWorkMs = Ms(compose + present);
  ++t.Frames;
  t.Delay = delay;
  t.ComposeMs += Ms(compose);
  t.ComposeMaxMs = std::max(t.ComposeMaxMs, Ms(compose));
  t.PresentMs += Ms(present);
  t.PresentMaxMs = std::max(t.PresentMaxMs, Ms(present));
  t.SpanMs = Ms(start + compose + present - t.FirstStart);
  t.LastStart = start;
  // Only the very first timed frame sets these; later transitions leave them alone.
  if (FFirstPictureMs < 0) {
    FStartup.FirstFrameStartMs = Ms(start - FStart);
    FFirstPictureMs = Ms(start + compose + present - FStart);
    FFirstLoadMs = t.LoadMs;
  }
}

TShowStats::TLateCauses TShowStats::LateCauses(const TTransition& t,
                                               const std::vector<const TShowStats*>& shows,
                                               const TShowStats& own) {
  TLateCauses causes;
  for (const TLateFrame& f : t.LateFrames) {
    if (f.WorkMs > t.Delay + RefreshMs) ++causes.Work;
    const auto within = [&](TClock::time_point from, TClock::time_point to) {
      // Two intervals overlap when each starts before the other ends; intervals that only touch do
      // not count.
      return from < f.To && to > f.From;
    };
    bool inLoad = false;
    bool inStart = false;
    for (const TShowStats* s : shows) {
      for (const auto& [from, to] : s->FLoads) inLoad = inLoad || within(from, to);
      // A show's own loads count as causes, but its own transition starts do not.
      if (s == &own) continue;
      for (const TTransition& o : s->FTransitions)
        inStart = inStart || within(o.Started, o.FirstEnd);
    }
    causes.InLoad += inLoad ? 1 : 0;
    causes.InStart += inStart ? 1 : 0;
  }
  return causes;
}

bool TShowStats::Write(const std::string& path, int width, int height,
                       const std::vector<const TShowStats*>& others) const {
  std::string text;
  char line[512];
  const TStartup& u = FStartup;
  std::snprintf(line, sizeof line,
                "screen=%dx%d frame_copy_ms=%.3f transitions=%zu first_picture_ms=%.1f "
                "first_load_ms=%.1f before_main_cpu_ms=%.1f host_ms=%.1f windows_ms=%.1f "
                "shown_ms=%.1f load_start_ms=%.1f transition_ms=%.1f first_frame_start_ms=%.1f\n",
                width, height, FrameCopyMs(width, height), FTransitions.size(), FFirstPictureMs,
                FFirstLoadMs, u.BeforeMainCpuMs, u.HostMs, u.WindowsMs, u.ShownMs, u.LoadStartMs,
                u.TransitionMs, u.FirstFrameStartMs);
  text += line;
  // This show comes first, so its loads are among the causes checked.
  std::vector<const TShowStats*> shows{this};
  shows.insert(shows.end(), others.begin(), others.end());
  const auto transitions = [&](const TShowStats& stats, const std::string& monitor) {
    for (const TTransition& t : stats.FTransitions) {
      const TLateCauses causes = LateCauses(t, shows, stats);
      std::snprintf(line, sizeof line,
                    "style=%d reverse=%d delay_ms=%d frames=%d late=%d compose_ms=%.3f "
                    "compose_max_ms=%.3f present_ms=%.3f present_max_ms=%.3f span_ms=%.1f "
                    "load_ms=%.1f worst_gap_ms=%.1f worst_frame=%d worst_wait_ms=%.1f "
                    "late_work=%d late_in_load=%d late_in_start=%d%s\n",
                    t.Style, t.Reverse ? 1 : 0, t.Delay, t.Frames, t.Late, t.ComposeMs,
                    t.ComposeMaxMs, t.PresentMs, t.PresentMaxMs, t.SpanMs, t.LoadMs, t.WorstGapMs,
                    t.WorstFrame, t.WorstWaitMs, causes.Work, causes.InLoad, causes.InStart,
                    monitor.c_str());
      text += line;
    }
  };
  transitions(*this, "");
  // The first other show is labelled monitor=2, the next monitor=3, and so on.
  for (size_t i = 0; i < others.size(); ++i)
    transitions(*others[i], " monitor=" + std::to_string(i + 2));
  // Whatever ReplaceFileContent reports becomes Write's result.
  return ReplaceFileContent(path, text);
}
