// Loads a large JPEG the way the slideshow does: through the component's
// picture loading into a control of the given size (size from the header,
// the picture fitted into the control, the scaled decode, smooth scaling
// unless --plain).
//   bench_jpegload FILE WxH [N] [--plain]   times N loads, prints the best
//   bench_jpegload FILE WxH N --resample    times the filtered resample of
//                                           the reduced decode alone (with
//                                           each instruction set the
//                                           processor runs), against one
//                                           copy of a WxH frame that is not
//                                           in the cache
// run.sh makes the pictures and compares this with other decoders.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../common/BenchFloor.h"
#include "base/Random.h"
#include "platform/PictureDecoder.h"
#include "platform/headless/HeadlessLoop.h"
#include "raster/Resample.h"
#include "vorelscreen/Vorelscreen.h"

namespace {

constexpr const char* kSimdNames[] = {"portable", "sse2", "avx2"};

// True when the JPEG's chroma is subsampled (4:2:0, 4:2:2).
bool Subsampled(const char* file) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file, "rb"), &std::fclose);
  if (!f) return false;
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f.get());
  jpeg_read_header(&info, TRUE);
  const bool subsampled = info.max_h_samp_factor > 1 || info.max_v_samp_factor > 1;
  jpeg_destroy_decompress(&info);
  return subsampled;
}

// The resample the loader runs after the reduced decode, against copying
// one frame of the control's size.
int TimeResample(const char* file, TSize control, int runs) {
  THeadlessLoop loop;
  TRandom random;
  TVorelscreen vs(loop, random);
  vs.SetAutoSize(false);
  vs.SetBounds(0, 0, control.Width, control.Height);
  vs.SetShrinkToFit(true);
  vs.SetSmoothStretch(false);
  if (const std::string e = vs.TryLoadPictureFromFile(file); !e.empty()) {
    std::fprintf(stderr, "error: %s\n", e.c_str());
    return 1;
  }
  const TSize fitted{vs.Picture().Width(), vs.Picture().Height()};
  const auto source = TPictureSource::File(file);
  auto reduced = DecodeJpegCovering(source, fitted);
  // The smooth load decodes a picture with subsampled chroma at 4/8 where
  // the smallest covering scale is 3/8.
  const auto full = ReadJpegSize(source);
  auto scaled = [&](int n) {
    return TSize{(full.Value().Width * n + 7) / 8, (full.Value().Height * n + 7) / 8};
  };
  if (full.Ok() && reduced.Ok() && reduced.Value().Size() == scaled(3) && Subsampled(file))
    reduced = DecodeJpegCovering(source, scaled(4));
  if (!reduced.Ok()) {
    std::fprintf(stderr, "error: %s\n", reduced.Error().c_str());
    return 1;
  }
  TBitmap out(fitted.Width, fitted.Height);
  // The floor is one copy of a control-size frame that is not in the cache,
  // taken before each resample; the copy in the cache is printed beside it.
  bench::TCopyFloor floor(sizeof(TPixel) * static_cast<size_t>(control.Width) * control.Height);
  // The loops the processor picks first, then each other instruction set
  // it runs (SSE2 alone is what the Windows build has).
  const TSimd best = BestSimd();
  std::vector<TSimd> simds{best};
  for (TSimd s : {TSimd::siAvx2, TSimd::siSse2, TSimd::siPortable})
    if (s != best && SimdSupported(s)) simds.push_back(s);
  for (TSimd simd : simds) {
    double resample = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
      floor.Measure();
      resample =
          std::min(resample, bench::TimeMs([&] { ResampleSmooth(reduced.Value(), out, simd); }));
    }
    std::printf(
        "%sresample_ms=%.2f loops=%s from=%dx%d to=%dx%d frame_copy_ms=%.2f "
        "in_cache_ms=%.2f ratio=%.2f\n",
        simd == best ? "" : "  other ", resample, kSimdNames[static_cast<int>(simd)],
        reduced.Value().Width(), reduced.Value().Height(), fitted.Width, fitted.Height,
        floor.UncachedMs(), floor.CachedMs(), resample / floor.UncachedMs());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("jpegload: measured by bench/jpegload/run.sh BUILD_DIR\n");
    return 0;
  }
  TSize control{1920, 1080};
  if (argc >= 3 && std::sscanf(argv[2], "%dx%d", &control.Width, &control.Height) != 2) {
    std::fprintf(stderr, "usage: bench_jpegload FILE WxH [N] [--plain | --resample]\n");
    return 2;
  }
  const int runs = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 1;
  const std::string mode = argc >= 5 ? argv[4] : "";
  if (mode == "--resample") return TimeResample(argv[1], control, runs);
  THeadlessLoop loop;
  TRandom random;
  TVorelscreen vs(loop, random);
  vs.SetAutoSize(false);
  vs.SetBounds(0, 0, control.Width, control.Height);
  vs.SetShrinkToFit(true);
  vs.SetSmoothStretch(mode != "--plain");
  std::string error;
  const double ms = bench::BestMs(runs, [&] {
    vs.SetPreviousPicture(nullptr);
    error = vs.TryLoadPictureFromFile(argv[1]);
  });
  if (!error.empty()) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  const TSize picture{vs.Picture().Width(), vs.Picture().Height()};
  std::printf("load_ms=%.1f picture=%dx%d\n", ms, picture.Width, picture.Height);
  return 0;
}
