// Time per composed frame for every style, as a ratio to one copy of a frame
// of the same size that is not in the cache (bench/common/BenchFloor.h).
// Frames are drawn on the worker pool, as the show draws them, and timed as
// wall time, three at a time after one uncached copy, so that the floor (the
// best of those copies) is taken beside the frames. A round in which another
// process kept one of our threads waiting for a core (the kernel's run-queue
// wait) is left out: it says nothing about the frame. A figure is the median
// of the remaining rounds over the floor; points near their goal get
// more rounds. When the machine is too busy to give enough quiet rounds, the
// figure comes from every round and the table says so.
//
//   bench_effects                 every style at 1920x1080 and 3840x2160
//   bench_effects --size 1920x1080 --styles 99,119   only those (for profiling)
//   bench_effects --ms 1920x1080 118,5,4   best CPU ms per frame of those
//                                 styles on one thread (for other programs)
//   bench_effects --transition 3840x2160 1,58,118   ms per frame of whole
//                                 transitions, each frame over the one two back
//                                 and each from scratch
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../common/BenchFloor.h"
#include "base/Random.h"
#include "base/WorkerPool.h"
#include "effects/ComposeFrame.h"
#include "effects/StyleNames.h"
#include "effects/StyleTable.h"

namespace {

constexpr int Progresses[] = {10, 50, 90};
constexpr int Rounds = 9;       // quiet ones per point; odd, so that the median is one of them
constexpr int NearRounds = 27;  // in all, for a style whose dearest point is near its goal
constexpr double Near = 0.15;   // within this share of the goal, either side
constexpr int MaxTries = 3;     // rounds tried per quiet round wanted, on a busy machine
// A round is quiet when our threads waited for a core less than this share of
// its time (waking the pool's worker takes a few microseconds).
constexpr double QuietShare = 0.03;
constexpr double Infinity = std::numeric_limits<double>::infinity();

// CPU time of this thread (what the comparison with other programs counts) or
// of the whole process (the pool's threads too).
double CpuNowMs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double LoadAverage() {
  double load = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

// Two pictures with detail everywhere, so that no copy is of a flat colour.
TBitmap Picture(int w, int h, unsigned seed) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      b.At(x, y) = ((x * 7 + seed) & 0xFF) << 16 | ((y * 3 + x) & 0xFF) << 8 | ((x ^ y) & 0xFF);
    }
  }
  return b;
}

struct TBench {
  TBench(int w, int h) : Old(Picture(w, h, 1)), New(Picture(w, h, 99)), Screen(w, h) {}
  TBitmap Old, New, Screen;
  TRandom Random;

  [[nodiscard]] size_t FrameBytes() const {
    return static_cast<size_t>(Old.Width()) * Old.Height() * sizeof(TPixel);
  }

  // Wall time and the CPU time of all threads of one frame on the pool.
  std::pair<double, double> FrameMs(int style, int progress, TWorkerPool& pool) {
    const double cpu = CpuNowMs(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = bench::TimeMs(
        [&] { ComposeFrame(Screen, Old, New, progress, style, 4, Random, {}, &pool); });
    return {wall, CpuNowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu};
  }

  // Best CPU time of one frame on this thread alone.
  double SingleThreadCpuMs(int style, int progress) {
    ComposeFrame(Screen, Old, New, progress, style, 4, Random);  // warm up
    double best = Infinity;
    for (int i = 0; i < Rounds; ++i) {
      const double start = CpuNowMs();
      ComposeFrame(Screen, Old, New, progress, style, 4, Random);
      best = std::min(best, CpuNowMs() - start);
    }
    return best;
  }
};

// Goals per family, as multiples of one uncached frame copy.
double Goal(int style) {
  if (style >= 119 && style <= 122) return 4;
  return 2;
}

// The styles a run measures: all of them, or a list such as "99,119".
std::vector<int> ParseStyles(const char* list) {
  std::vector<int> styles;
  for (const char* p = list; p && *p;) {
    const int style = std::atoi(p);
    if (style >= 1 && style <= StyleCount) styles.push_back(style);
    p = std::strchr(p, ',');
    if (p) ++p;
  }
  return styles;
}

void Report(int w, int h, TWorkerPool& pool, const std::vector<int>& styles) {
  TBench bench(w, h);
  bench::TCopyFloor floor(bench.FrameBytes());
  struct TPoint {
    std::vector<double> Quiet, All;  // wall ms of the quiet rounds, and of every round
    [[nodiscard]] bool Busy() const { return Quiet.size() < Rounds; }
    [[nodiscard]] double Ratio(double copy) const {
      return bench::Median(Busy() ? All : Quiet) / copy;
    }
  };
  struct TFigures {
    std::array<TPoint, 3> Points;  // per progress
    double CpuMs = 0;              // the best CPU time of the dearest progress
    [[nodiscard]] double Worst(double copy) const {
      double worst = 0;
      for (const TPoint& p : Points) worst = std::max(worst, p.Ratio(copy));
      return worst;
    }
    [[nodiscard]] bool Busy() const {
      return std::any_of(Points.begin(), Points.end(), [](const TPoint& p) { return p.Busy(); });
    }
  };
  std::vector<TFigures> figures(StyleCount + 1);
  size_t tried = 0, quiet = 0;
  const double loadBefore = LoadAverage();
  for (const int style : styles) {
    for (int i = 0; i < 3; ++i) bench.FrameMs(style, Progresses[i], pool);  // warm up
    TFigures& f = figures[style];
    std::array<double, 3> cpus{Infinity, Infinity, Infinity};
    // Rounds until each point has `wanted` quiet ones, or `wanted` * MaxTries
    // have been tried.
    const auto takeRounds = [&](size_t wanted) {
      for (size_t round = 0; round < wanted * MaxTries; ++round) {
        bool done = true;
        // One floor copy per round, before its frames: the show's pictures
        // stay in the cache from one frame to the next, and so do these.
        floor.Measure();
        for (int i = 0; i < 3; ++i) {
          TPoint& p = f.Points[i];
          if (p.Quiet.size() >= wanted) continue;
          done = false;
          const double waitBefore = bench::RunQueueWaitMs();
          const auto [t, cpu] = bench.FrameMs(style, Progresses[i], pool);
          const double waited = bench::RunQueueWaitMs() - waitBefore;
          ++tried;
          p.All.push_back(t);
          cpus[i] = std::min(cpus[i], cpu);
          if (waited < QuietShare * t) {
            ++quiet;
            p.Quiet.push_back(t);
          }
        }
        if (done) break;
      }
    };
    takeRounds(Rounds);
    if (std::abs(f.Worst(floor.UncachedMs()) / Goal(style) - 1) < Near) takeRounds(NearRounds);
    f.CpuMs = *std::max_element(cpus.begin(), cpus.end());
  }
  const double copy = floor.UncachedMs();
  std::printf(
      "\n%dx%d on %d threads: one frame copy %.3f ms uncached, %.3f ms in cache (the best of "
      "the run's copies, one before each round of three frames); load average %.1f before, %.1f "
      "after; %zu of %zu rounds quiet (no thread of ours kept waiting for a core)\nthe median "
      "wall time per frame over the quiet rounds, over the uncached copy; cpu: the best CPU "
      "time of all threads of the dearest of the three, over the same copy, for information; "
      "busy: too few quiet rounds, the figure is the median of all of them\n",
      w, h, pool.Threads(), copy, floor.CachedMs(), loadBefore, LoadAverage(), quiet, tried);
  std::printf("%5s %-30s %7s %7s %7s %7s %6s %6s\n", "style", "name", "P=10", "P=50", "P=90", "cpu",
              "quiet", "goal");
  int over = 0, busy = 0;
  for (const int style : styles) {
    const TFigures& f = figures[style];
    const bool met = f.Worst(copy) <= Goal(style);
    over += met ? 0 : 1;
    busy += f.Busy() ? 1 : 0;
    const std::string name(StyleName(style));
    size_t fewest = f.Points[0].Quiet.size();
    for (const TPoint& p : f.Points) fewest = std::min(fewest, p.Quiet.size());
    std::printf("%5d %-30s %7.2f %7.2f %7.2f %7.2f %6zu %5.0fx%s%s\n", style, name.c_str(),
                f.Points[0].Ratio(copy), f.Points[1].Ratio(copy), f.Points[2].Ratio(copy),
                f.CpuMs / copy, fewest, Goal(style), met ? "" : "  OVER", f.Busy() ? "  busy" : "");
  }
  std::printf("%dx%d: %d of %zu styles over their goal", w, h, over, styles.size());
  if (busy) std::printf(" (%d measured on a busy machine)", busy);
  std::printf("\n");
}

// Best CPU time on one thread, the worst of the three progress values' frames,
// in ms: for comparisons with other programs.
int MsMode(const char* size, const char* styles) {
  int w = 0, h = 0;
  if (std::sscanf(size, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return 2;
  TBench bench(w, h);
  bench::TCopyFloor floor(bench.FrameBytes());
  for (int i = 0; i < Rounds; ++i) floor.Measure();
  std::printf("copy %.4f\n", floor.UncachedMs());
  for (const int style : ParseStyles(styles)) {
    double worst = 0;
    for (int progress : Progresses)
      worst = std::max(worst, bench.SingleThreadCpuMs(style, progress));
    std::printf("%d %.4f\n", style, worst);
  }
  return 0;
}

// Wall ms per frame of whole transitions (speed 1: progress 0, 10, ..., 100)
// composed on the pool into two bitmaps by turns, as the show composes them:
// each frame over the one two frames back, told by its trace, and each
// frame from scratch. The best of a few transitions of each, taken by turns.
int TransitionMode(const char* size, const char* styles) {
  int w = 0, h = 0;
  if (std::sscanf(size, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return 2;
  TBench bench(w, h);
  bench::TCopyFloor floor(bench.FrameBytes());
  TWorkerPool pool;
  TBitmap spare(w, h);
  const auto transitionMs = [&](int style, bool traced) {
    std::optional<TFrameTrace> traces[2];
    TBitmap* into[2] = {&bench.Screen, &spare};
    int frames = 0;
    const double ms = bench::TimeMs([&] {
      for (int progress = 0; progress <= 100; progress += 10, ++frames) {
        std::optional<TFrameTrace>& trace = traces[frames % 2];
        const TFrameResult r =
            ComposeFrame(*into[frames % 2], bench.Old, bench.New, progress, style, 10, bench.Random,
                         {}, &pool, 0, traced && trace ? &*trace : nullptr);
        trace = r.Trace;
      }
    });
    return ms / frames;
  };
  double worstRatio = 0;
  for (const int style : ParseStyles(styles)) {
    double best[2] = {Infinity, Infinity};
    for (int i = 0; i < 5; ++i) {
      floor.Measure();
      for (const bool traced : {false, true})
        best[traced] = std::min(best[traced], transitionMs(style, traced));
    }
    const double copy = floor.UncachedMs();
    worstRatio = std::max(worstRatio, best[1] / copy);
    std::printf("%5d %-30s fresh %6.2f ms  over the trace %6.2f ms  (x%.2f of an uncached copy)\n",
                style, std::string(StyleName(style)).c_str(), best[0], best[1], best[1] / copy);
  }
  std::printf("%dx%d: one uncached frame copy %.2f ms; dearest style x%.2f\n", w, h,
              floor.UncachedMs(), worstRatio);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--ms") == 0) return MsMode(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--transition") == 0)
    return TransitionMode(argv[2], argv[3]);
  std::vector<std::pair<int, int>> sizes{{1920, 1080}, {3840, 2160}};
  std::string styleList;
  for (int i = 1; i < argc; ++i) {
    int w = 0, h = 0;
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
        std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      sizes = {{w, h}};
      ++i;
    } else if (std::strcmp(argv[i], "--styles") == 0 && i + 1 < argc) {
      styleList = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: bench_effects [--size WxH] [--styles N,N,...]\n"
                   "       bench_effects --ms WxH N,N,...\n"
                   "       bench_effects --transition WxH N,N,...\n");
      return 2;
    }
  }
  std::vector<int> styles;
  if (styleList.empty()) {
    for (int style = 1; style <= StyleCount; ++style) styles.push_back(style);
  } else {
    styles = ParseStyles(styleList.c_str());
  }
  bench::PrintMachine();
  TWorkerPool pool;
  for (const auto& [w, h] : sizes) Report(w, h, pool, styles);
  return 0;
}
