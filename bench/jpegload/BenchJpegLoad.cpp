// Loads a large JPEG the way the slideshow does: size from the header, the
// picture fitted into the control, then the scaled decode.
//   bench_jpegload FILE WxH [N]   times N loads of FILE, prints the best
// run.sh makes the pictures and compares this with other decoders.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/PictureDecoder.h"

namespace {

// The fitted size of a picture shrunk into a control, keeping its aspect
// ratio and touching the control in one dimension; a tie fits the height.
TPictureSize FitSize(TPictureSize picture, TPictureSize control) {
  if (picture.Width <= control.Width && picture.Height <= control.Height) return picture;
  const double rw = static_cast<double>(picture.Width) / control.Width;
  const double rh = static_cast<double>(picture.Height) / control.Height;
  if (rw > rh) return {control.Width, static_cast<int>(picture.Height / rw)};
  return {static_cast<int>(picture.Width / rh), control.Height};
}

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

TDecoded<TBitmap> Load(const TPictureSource& source, TPictureSize control) {
  const auto size = ReadJpegSize(source);
  if (!size.Ok()) return TDecoded<TBitmap>::Fail(size.Error());
  return DecodeJpegScaled(source, FitSize(size.Value(), control));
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
  const auto source = TPictureSource::File(argv[1]);
  TPictureSize picture;
  const double ms = BestMs(runs, [&] {
    const auto bitmap = Load(source, control);
    if (bitmap.Ok()) picture = {bitmap.Value().Width(), bitmap.Value().Height()};
  });
  if (picture.Width == 0) {
    std::fprintf(stderr, "error: %s\n", Load(source, control).Error().c_str());
    return 1;
  }
  std::printf("load_ms=%.1f picture=%dx%d\n", ms, picture.Width, picture.Height);
  return 0;
}
