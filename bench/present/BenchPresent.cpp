// The component's frame on a headless window of the screen's size, as the
// full-screen show runs it (a centred picture of the window's size): median
// time to compose a frame (on the component's worker pool) and to paint it
// onto the surface, per style, as a multiple of one copy of a frame that is
// not in the cache, measured in the same run between the transitions
// (bench/common/BenchFloor.h). The display's own present is not
// part of it (bench/window/run.sh measures that under Xvfb). Each size runs
// on a window with two surfaces, where the frames are composed in place as
// on X11 with shared images, and on one with a single surface, where the
// frame is copied to it (a Windows DIB section, a picture of another size).
// Goal at 3840x2160, in place: compose plus paint within 2x of the uncached
// copy.
//
//   bench_present             styles 1, 14, 58, 118 at 1920x1080 and 3840x2160
//   bench_present --floor WxH the uncached and in-cache copy of one WxH frame,
//                             best of 9 (for bench/window/run.sh)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../common/BenchFloor.h"
#include "base/Random.h"
#include "platform/headless/HeadlessLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "vorelscreen/Vorelscreen.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int Styles[] = {1, 14, 58, 118};  // a wipe, pieces, a region, a cross-fade
constexpr int Repeats = 3;
constexpr double GoalRatio = 2.0;  // compose plus paint at 3840x2160, to the uncached copy

double Ms(TClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

TBitmap Picture(int w, int h, unsigned seed) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.At(x, y) = ((x * 7 + seed) & 0xFF) << 16 | ((y * 3 + x) & 0xFF) << 8 | ((x ^ y) & 0xFF);
  return b;
}

// Returns whether every style met the goal (always at sizes without one).
bool Run(int w, int h, bool inPlace) {
  THeadlessLoop loop;
  TRandom random;
  THeadlessWindow window(w, h);
  window.SetOffersBackSurface(inPlace);
  TVorelscreen vs(loop, random);
  vs.SetAlign(alClient);
  vs.SetParent(&window);
  vs.SetAutoSize(false);
  vs.SetBgMode(bmNone);
  vs.SetCenter(true);
  vs.SetThreaded(false);
  std::vector<double> compose, paint;
  vs.OnFrameTimed = [&](TClock::time_point, TClock::duration c, TClock::duration p) {
    compose.push_back(Ms(c));
    paint.push_back(Ms(p));
  };
  bench::TCopyFloor floor(static_cast<size_t>(w) * h * sizeof(TPixel));
  const bool goal = w == 3840 && h == 2160 && inPlace;
  bool met = true;
  for (const int style : Styles) {
    compose.clear();
    paint.clear();
    for (int r = 0; r < Repeats; ++r) {
      floor.Measure();
      random.SetSeed(static_cast<uint32_t>(style + r));
      TPictureObject p;
      p.SetBitmap(Picture(w, h, static_cast<unsigned>(style + r)));
      vs.SetPicture(&p);
      vs.SetStyle(static_cast<TShowStyle>(style));
      vs.SetStep(10);
      vs.SetManual(true);
      vs.StartTransition();
      for (int progress = 10; progress <= 100; progress += 10)
        vs.SetProgress(static_cast<uint8_t>(progress));
      vs.StopTransition();
      vs.SetManual(false);
    }
    const double c = Median(compose), pt = Median(paint), copy = floor.UncachedMs();
    const double ratio = (c + pt) / copy;
    const char* verdict = !goal ? "" : ratio <= GoalRatio ? "  met" : "  MISSED";
    met = met && (!goal || ratio <= GoalRatio);
    std::printf(
        "%4dx%-4d %-8s style %3d  compose %7.2f ms  paint %7.2f ms  (x%.1f of one uncached "
        "copy, %.2f ms; in cache %.2f ms)%s\n",
        w, h, inPlace ? "in place" : "copied", style, c, pt, ratio, copy, floor.CachedMs(),
        verdict);
  }
  return met;
}

int Floor(const char* size) {
  int w = 0, h = 0;
  if (std::sscanf(size, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
    std::fprintf(stderr, "bench_present: not a size: %s\n", size);
    return 2;
  }
  bench::TCopyFloor floor(static_cast<size_t>(w) * h * sizeof(TPixel));
  for (int i = 0; i < 9; ++i) floor.Measure();
  std::printf("uncached_copy_ms=%.3f cached_copy_ms=%.3f\n", floor.UncachedMs(), floor.CachedMs());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--floor") == 0) return Floor(argv[2]);
  bench::PrintMachine();
  Run(1920, 1080, true);
  Run(1920, 1080, false);
  Run(3840, 2160, false);
  const bool met = Run(3840, 2160, true);
  std::printf("3840x2160 in place, compose plus paint within %.0fx of one uncached copy: %s\n",
              GoalRatio, met ? "goal met" : "GOAL MISSED");
  return 0;
}
