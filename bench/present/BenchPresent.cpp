// The component's frame on a headless window of the screen's size, as the
// full-screen show runs it (a centred picture of the window's size): median
// time to compose a frame (on the component's worker pool) and to paint it
// onto the surface, per style, as a multiple of one copy of a frame that is
// not in the cache, measured in the same run between the transitions
// (bench/common/BenchFloor.h). The display's own present is not
// part of it (bench/window/run.sh measures that under Xvfb).
//
//   bench_present        styles 1, 14, 58, 118 at 1920x1080 and 3840x2160
#include <algorithm>
#include <chrono>
#include <cstdio>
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

void Run(int w, int h) {
  THeadlessLoop loop;
  TRandom random;
  THeadlessWindow window(w, h);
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
    std::printf(
        "%4dx%-4d style %3d  compose %7.2f ms  paint %7.2f ms  (x%.1f of one uncached copy, "
        "%.2f ms; in cache %.2f ms)\n",
        w, h, style, c, pt, (c + pt) / copy, copy, floor.CachedMs());
  }
}

}  // namespace

int main() {
  bench::PrintMachine();
  Run(1920, 1080);
  Run(3840, 2160);
  return 0;
}
