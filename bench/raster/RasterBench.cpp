// The raster's hot paths at 1920x1080, each as a ratio to one plain copy of a
// frame measured in the same run (the floor every transition frame pays). The
// cases read inputs that stay in the cache, so the ratios are to the in-cache
// copy; the uncached copy (bench/common/BenchFloor.h) is printed beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../common/BenchFloor.h"
#include "raster/Blit.h"

namespace {

constexpr int W = 1920, H = 1080;
// At namespace scope: the cases run after RegisterCases has returned, so a
// local captured by reference would be read after its end (it was, and the
// floor copied next to nothing).
constexpr TRect Whole{0, 0, W, H};

TBitmap Noise(int width, int height, unsigned seed) {
  TBitmap b(width, height);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.At(x, y) = rng() & 0xFFFFFF;
  return b;
}

// Horizontal strips 5 pixels thick on a 10-pixel pitch, or the vertical twin.
std::vector<TRect> Strips(bool vertical) {
  std::vector<TRect> rects;
  for (int p = 0; p < (vertical ? W : H); p += 10)
    rects.push_back(vertical ? TRect{p, 0, p + 5, H} : TRect{0, p, W, p + 5});
  return rects;
}

// Random overlapping squares on a grid, about half of them set.
std::vector<TRect> Blocks(unsigned seed) {
  const int size = H / 50 + 5;
  std::mt19937 rng(seed);
  std::vector<TRect> rects;
  for (int x = 0; x < W; x += size)
    for (int y = 0; y < H; y += size)
      if (rng() % 100 < 50) rects.push_back({x - size, y - size, x + size, y + size});
  return rects;
}

// Strips growing from the left (or, transposed, from the top) with a fringe of
// scattered cells ahead of them, denser near the front: thousands of small
// rectangles on a pitch of half a cell.
std::vector<TRect> Sparkles(unsigned seed, bool vertical) {
  const int length = vertical ? H : W, across = vertical ? W : H;
  const int band = length / 10, cell = band / 20, count = band / cell, reach = length / 2;
  std::mt19937 rng(seed);
  std::vector<TRect> rects;
  const auto add = [&](int l, int t, int r, int b) {
    rects.push_back(vertical ? TRect{t, l, b, r} : TRect{l, t, r, b});
  };
  for (int y = 0; y < across; y += cell / 2) {
    add(0, y, reach, y + cell);
    for (int k = count; k >= 1; --k)
      if (static_cast<int>(rng() % k) <= 1)
        add(reach + (k - 1) * cell, y, reach + k * cell, y + cell);
  }
  return rects;
}

// Everything the cases read, made once: making pictures costs more than most
// of the operations measured.
struct TInputs {
  TBitmap Frame = Noise(W, H, 1);
  TBitmap Small = Noise(W / 3, H / 3, 2);
  TBitmap Large = Noise(W * 2, H * 2, 3);
  std::vector<TRect> BlockRects = Blocks(3);
  std::vector<TRect> SparkleRects = Sparkles(5, false);
  std::vector<TRect> SparkleColumnRects = Sparkles(6, true);
  TRegion Rows = TRegion::FromRects(Strips(false));
  TRegion Columns = TRegion::FromRects(Strips(true));
  TRegion Grid = Rows.United(Columns);
  TRegion BlockRegion = TRegion::FromRects(BlockRects);
  TRegion SparkleRegion = TRegion::FromRects(SparkleRects);
  TRegion Outer = TRegion::RoundRect({160, 90, W - 160, H - 90}, 600, 400);
  TRegion Inner = TRegion::RoundRect({560, 290, W - 560, H - 290}, 300, 200);
};

// Runs `work` with a fresh frame-sized target.
template <class Work>
void Frame(benchmark::State& state, Work work) {
  TBitmap dst(W, H);
  for (auto _ : state) {
    work(dst);
    benchmark::DoNotOptimize(dst.Data());
  }
}

template <class Make>
void Build(benchmark::State& state, Make make) {
  for (auto _ : state) benchmark::DoNotOptimize(make());
}

void RegisterCases(const TInputs& in) {
  using S = benchmark::State;
  using B = TBitmap;
  const std::pair<const char*, std::function<void(S&)>> cases[] = {
      // The floor: first, so that the ratios divide by it.
      {"CopyFrame", [&](S& s) { Frame(s, [&](B& d) {
                                  CopyRect(d, {0, 0}, in.Frame, Whole);
                                }); }},
      {"FromRectsBlocks",
       [&](S& s) { Build(s, [&] { return TRegion::FromRects(in.BlockRects); }); }},
      {"FromRectsSparkles",
       [&](S& s) { Build(s, [&] { return TRegion::FromRects(in.SparkleRects); }); }},
      {"FromRectsSparkleColumns",
       [&](S& s) { Build(s, [&] { return TRegion::FromRects(in.SparkleColumnRects); }); }},
      {"UnionStripGrid", [&](S& s) { Build(s, [&] { return in.Rows.United(in.Columns); }); }},
      {"IntersectStripGrid",
       [&](S& s) { Build(s, [&] { return in.Rows.Intersected(in.Columns); }); }},
      {"XorRoundRects", [&](S& s) { Build(s, [&] { return in.Outer.Xored(in.Inner); }); }},
      {"PolygonTriangle",
       [&](S& s) {
         const TPoint triangle[] = {{-200, H}, {W / 2, -300}, {W + 200, H}};
         Build(s, [&] { return TRegion::Polygon(triangle); });
       }},
      {"CopyThroughStrips",
       [&](S& s) { Frame(s, [&](B& d) { CopyThroughRegion(d, in.Frame, in.Grid); }); }},
      {"CopyThroughBlocks",
       [&](S& s) { Frame(s, [&](B& d) { CopyThroughRegion(d, in.Frame, in.BlockRegion); }); }},
      {"CopyThroughSparkles",
       [&](S& s) { Frame(s, [&](B& d) { CopyThroughRegion(d, in.Frame, in.SparkleRegion); }); }},
      {"StretchSameSize",
       [&](S& s) { Frame(s, [&](B& d) { StretchCopy(d, Whole, in.Frame, Whole); }); }},
      {"StretchMirrored",
       [&](S& s) { Frame(s, [&](B& d) {
                     StretchCopy(d, {W, H, 0, 0}, in.Frame, Whole);
                   }); }},
      {"StretchEnlarge",
       [&](S& s) { Frame(s, [&](B& d) { StretchCopy(d, Whole, in.Small, in.Small.Bounds()); }); }},
      {"StretchZoomOut",
       [&](S& s) {
         Frame(s, [&](B& d) { StretchCopy(d, {96, 54, W - 96, H - 54}, in.Frame, Whole); });
       }},
      {"StretchShrink",
       [&](S& s) { Frame(s, [&](B& d) { StretchCopy(d, Whole, in.Large, in.Large.Bounds()); }); }},
      {"StretchEnlargeClipped",
       [&](S& s) {
         Frame(s,
               [&](B& d) { StretchCopy(d, Whole, in.Small, in.Small.Bounds(), &in.BlockRegion); });
       }},
  };
  for (const auto& [name, fn] : cases)
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.03)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
          return *std::min_element(v.begin(), v.end());
        });
}

// Prints the usual table, then every result as a ratio to the first one.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit TRatioReporter(double uncachedCopyMs) : FUncachedCopyMs(uncachedCopyMs) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.aggregate_name == "min")
        FTimes.push_back({r.run_name.function_name, r.GetAdjustedCPUTime()});
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (FTimes.empty()) return;
    // The best CPU time of several repetitions: the machine may be shared,
    // and every case runs on one thread.
    std::printf(
        "\nraster at %dx%d, best CPU time as a ratio to one plain frame copy (in cache; the "
        "same copy from a frame not in the cache: %.3f ms, best wall time):\n",
        W, H, FUncachedCopyMs);
    for (const auto& [name, ms] : FTimes)
      std::printf("  %-24s %8.3f ms  %6.2fx\n", name.c_str(), ms, ms / FTimes.front().second);
  }

 private:
  double FUncachedCopyMs;
  std::vector<std::pair<std::string, double>> FTimes;
};

// The floor must copy the whole frame, or every ratio is meaningless.
bool FloorCopiesTheFrame(const TInputs& in) {
  TBitmap dst(W, H);
  CopyRect(dst, {0, 0}, in.Frame, Whole);
  return dst == in.Frame;
}

}  // namespace

int main(int argc, char** argv) {
  const TInputs inputs;
  if (!FloorCopiesTheFrame(inputs)) {
    std::fprintf(stderr, "bench_raster: the floor does not copy the whole frame\n");
    return 1;
  }
  bench::PrintMachine();
  bench::TCopyFloor floor(static_cast<size_t>(W) * H * sizeof(TPixel));
  for (int i = 0; i < 10; ++i) floor.Measure();
  RegisterCases(inputs);
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter(floor.UncachedMs());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
