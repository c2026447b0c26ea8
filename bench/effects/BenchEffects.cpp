// Time per composed frame for every style, as a ratio to one copy of a frame
// of the same size that is not in the cache, measured in the same run and
// interleaved with the frames (bench/common/BenchFloor.h). Frames are drawn
// on the worker pool, as the show draws them, and timed as wall time; each
// figure is the best of at least five rounds, more while the best still
// improves, so that other work on a busy machine shows as little as it can.
//
//   bench_effects                 every style at 1920x1080 and 3840x2160
//   bench_effects --ms 1920x1080 118,5,4   best CPU ms per frame of those
//                                 styles on one thread (for other programs)
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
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
constexpr int Rounds = 5;  // at least; more while the best still improves
constexpr int MaxRounds = 40;
constexpr int SettledRounds = 5;  // rounds without a better best that end a style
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
    const double wall =
        bench::TimeMs([&] { ComposeFrame(Screen, Old, New, progress, style, 4, Random, {}, &pool); });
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

void Report(int w, int h, TWorkerPool& pool) {
  TBench bench(w, h);
  bench::TCopyFloor floor(bench.FrameBytes());
  std::vector<std::array<double, 3>> best(StyleCount + 1, {Infinity, Infinity, Infinity});
  std::vector<double> bestCpu(StyleCount + 1, 0);  // the worst progress's best
  const double loadBefore = LoadAverage();
  for (int style = 1; style <= StyleCount; ++style) {
    for (int i = 0; i < 3; ++i) bench.FrameMs(style, Progresses[i], pool);  // warm up
    std::array<double, 3> cpus{Infinity, Infinity, Infinity};
    // A frame that another process interrupted costs several times its
    // due: rounds go on until none has beaten the best for a while.
    for (int round = 0, settled = 0;
         round < MaxRounds && (round < Rounds || settled < SettledRounds); ++round) {
      floor.Measure();
      bool better = false;
      for (int i = 0; i < 3; ++i) {
        const auto [t, cpu] = bench.FrameMs(style, Progresses[i], pool);
        better = better || t < 0.97 * best[style][i];
        best[style][i] = std::min(best[style][i], t);
        cpus[i] = std::min(cpus[i], cpu);
      }
      settled = better ? 0 : settled + 1;
    }
    bestCpu[style] = *std::max_element(cpus.begin(), cpus.end());
  }
  const double copy = floor.UncachedMs();
  std::printf(
      "\n%dx%d on %d threads: one frame copy %.3f ms uncached, %.3f ms in cache (load average "
      "%.1f before, %.1f after)\nratios of the best wall time per frame to the uncached copy; "
      "cpu: the CPU time of all threads of the dearest of the three, for information\n",
      w, h, pool.Threads(), copy, floor.CachedMs(), loadBefore, LoadAverage());
  std::printf("%5s %-30s %7s %7s %7s %7s %6s\n", "style", "name", "P=10", "P=50", "P=90", "cpu",
              "goal");
  int over = 0;
  for (int style = 1; style <= StyleCount; ++style) {
    const double worst = *std::max_element(best[style].begin(), best[style].end()) / copy;
    const bool met = worst <= Goal(style);
    over += met ? 0 : 1;
    const std::string name(StyleName(style));
    std::printf("%5d %-30s %7.2f %7.2f %7.2f %7.2f %5.0fx%s\n", style, name.c_str(),
                best[style][0] / copy, best[style][1] / copy, best[style][2] / copy,
                bestCpu[style] / copy, Goal(style), met ? "" : "  OVER");
  }
  std::printf("%dx%d: %d of %d styles over their goal\n", w, h, over, StyleCount);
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
  for (const char* p = styles; *p;) {
    const int style = std::atoi(p);
    double worst = 0;
    for (int progress : Progresses)
      worst = std::max(worst, bench.SingleThreadCpuMs(style, progress));
    std::printf("%d %.4f\n", style, worst);
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--ms") == 0) return MsMode(argv[2], argv[3]);
  bench::PrintMachine();
  TWorkerPool pool;
  Report(1920, 1080, pool);
  Report(3840, 2160, pool);
  return 0;
}
