// Loads a large JPEG the way the slideshow does: through the component's
// picture loading into a control of the given size (size from the header,
// the picture fitted into the control, the scaled decode).
//   bench_jpegload FILE WxH [N]   times N loads of FILE, prints the best
// run.sh makes the pictures and compares this with other decoders.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "vorelscreen/Vorelscreen.h"

namespace {

double BestMs(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
    best = std::min(best, d.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("jpegload: measured by bench/jpegload/run.sh BUILD_DIR\n");
    return 0;
  }
  TPictureSize control{1920, 1080};
  if (argc >= 3 && std::sscanf(argv[2], "%dx%d", &control.Width, &control.Height) != 2) {
    std::fprintf(stderr, "usage: bench_jpegload FILE WxH [N]\n");
    return 2;
  }
  const int runs = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 1;
  TVorelscreen vs;
  vs.SetAutoSize(false);
  vs.SetBounds(0, 0, control.Width, control.Height);
  vs.SetShrinkToFit(true);
  std::string error;
  const double ms = BestMs(runs, [&] {
    vs.SetPreviousPicture(nullptr);
    error = vs.TryLoadPictureFromFile(argv[1]);
  });
  if (!error.empty()) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  const TPictureSize picture{vs.Picture().Width(), vs.Picture().Height()};
  std::printf("load_ms=%.1f picture=%dx%d\n", ms, picture.Width, picture.Height);
  return 0;
}
