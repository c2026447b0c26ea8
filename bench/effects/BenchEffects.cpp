// Time per composed frame for every style, as a ratio to one plain copy of a
// frame of the same size measured in the same run.
//
//   bench_effects                 every style at 1920x1080 and 3840x2160
//   bench_effects --ms 1920x1080 118,5,4   median ms per frame of those styles
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/Random.h"
#include "effects/ComposeFrame.h"
#include "effects/StyleNames.h"
#include "effects/StyleTable.h"

namespace {

constexpr int Progresses[] = {10, 50, 90};
constexpr int Repeats = 7;

// CPU time of this thread: other processes on a busy machine do not count.
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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

  double CopyMs() {
    std::vector<double> t;
    const size_t bytes = static_cast<size_t>(Old.Width()) * Old.Height() * sizeof(TPixel);
    for (int i = 0; i < Repeats * 3; ++i) {
      const double start = NowMs();
      std::memcpy(Screen.Data(), Old.Data(), bytes);
      t.push_back(NowMs() - start);
    }
    return Median(t);
  }

  double FrameMs(int style, int progress) {
    std::vector<double> t;
    ComposeFrame(Screen, Old, New, progress, style, 4, Random);  // warm up
    for (int i = 0; i < Repeats; ++i) {
      const double start = NowMs();
      ComposeFrame(Screen, Old, New, progress, style, 4, Random);
      t.push_back(NowMs() - start);
    }
    return Median(t);
  }
};

// Goals per family, as multiples of one frame copy.
double Goal(int style) {
  if (style >= 119 && style <= 122) return 10;
  return 4;
}

void Report(int w, int h) {
  TBench bench(w, h);
  const double copy = bench.CopyMs();
  std::printf("\n%dx%d: one frame copy %.3f ms; ratios of the median frame time to it\n", w, h,
              copy);
  std::printf("%5s %-30s %7s %7s %7s %6s\n", "style", "name", "P=10", "P=50", "P=90", "goal");
  int over = 0;
  for (int style = 1; style <= StyleCount; ++style) {
    double ratios[3];
    double worst = 0;
    for (int i = 0; i < 3; ++i) {
      ratios[i] = bench.FrameMs(style, Progresses[i]) / copy;
      worst = std::max(worst, ratios[i]);
    }
    const bool met = worst <= Goal(style);
    over += met ? 0 : 1;
    const std::string name(StyleName(style));
    std::printf("%5d %-30s %7.2f %7.2f %7.2f %5.0fx%s\n", style, name.c_str(), ratios[0], ratios[1],
                ratios[2], Goal(style), met ? "" : "  OVER");
  }
  std::printf("%dx%d: %d of %d styles over their goal (goals apply at 1920x1080)\n", w, h, over,
              StyleCount);
}

// Median over the three progress values' frames, in ms: for comparisons with
// other programs.
int MsMode(const char* size, const char* styles) {
  int w = 0, h = 0;
  if (std::sscanf(size, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return 2;
  TBench bench(w, h);
  std::printf("copy %.4f\n", bench.CopyMs());
  for (const char* p = styles; *p;) {
    const int style = std::atoi(p);
    std::vector<double> t;
    for (int progress : Progresses) t.push_back(bench.FrameMs(style, progress));
    std::printf("%d %.4f\n", style, Median(t));
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--ms") == 0) return MsMode(argv[2], argv[3]);
  Report(1920, 1080);
  Report(3840, 2160);
  return 0;
}
