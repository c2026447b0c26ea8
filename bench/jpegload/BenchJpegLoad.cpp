// Loads a large JPEG the way the slideshow does: size from the header, the
// picture fitted into the control, then the scaled decode.
//   bench_jpegload FILE WxH [N]   times N loads of FILE, prints the best
//   bench_jpegload                a synthetic 6000x4000 picture in memory, the
//                                 scaled load as a ratio to a full decode
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

// A smooth picture with some texture, encoded at quality 90 with 4:2:0.
std::vector<uint8_t> SyntheticJpeg(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &data, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  uint32_t seed = 7;
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      const int noise = static_cast<int>(seed >> 28) - 8;
      row[3 * x] = static_cast<uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(((x ^ y) & 63) * 4 + noise, 0, 255));
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}

int RunSynthetic() {
  const std::vector<uint8_t> jpeg = SyntheticJpeg(6000, 4000);
  const auto source = TPictureSource::Memory(jpeg);
  const double full = BestMs(3, [&] { (void)DecodeJpeg(source); });
  const double scaled = BestMs(3, [&] { (void)Load(source, {1920, 1080}); });
  std::printf(
      "jpegload synthetic 6000x4000 into 1920x1080: scaled %.1f ms, full decode %.1f ms,"
      " ratio %.2f\n",
      scaled, full, scaled / full);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return RunSynthetic();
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
