// Hostile picture files, small and made here: each is decoded as the loader
// decodes it, in a child process of its own, and must be shown or refused
// within a second of processor time (wall time depends on what else the
// machine runs) with a bounded peak of memory. Named pipes named like
// pictures are refused at once instead of waiting for a writer.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <gif_lib.h>
#include <png.h>
#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Fixtures.h"
#include "JpegEncoding.h"
#include "common/SourceTree.h"
#include "common/TestSupport.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureFormats.h"

namespace {

// Only the measured test below uses these (not on Windows, not under the
// sanitizers, whose own time and memory would be measured).
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// A flat 16 x 16 JPEG whose frame header then claims `width` x `height`: the
// pixel data ends long before the picture, and libjpeg fills the rest. A
// progressive one is held whole as coefficients before its first row.
std::vector<uint8_t> JpegClaiming(int width, int height, bool progressive = false,
                                  bool subsampled = true) {
  TBitmap flat(16, 16);
  flat.FillRect(flat.Bounds(), 0x808080);
  std::vector<uint8_t> out = EncodeJpeg(flat, subsampled ? jkColor420 : jkColor444, progressive);
  for (size_t i = 2; i + 9 < out.size(); ++i) {
    if (out[i] == 0xFF && (out[i + 1] == 0xC0 || out[i + 1] == 0xC2)) {
      out[i + 5] = static_cast<uint8_t>(height >> 8), out[i + 6] = static_cast<uint8_t>(height);
      out[i + 7] = static_cast<uint8_t>(width >> 8), out[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  }
  return out;
}

int AppendBytes(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// A screen of `screenW` x `screenH` whose first image, `width` x `height`
// of one colour, giflib encodes (flat data packs into little).
std::vector<uint8_t> FlatGif(int screenW, int screenH, int width, int height, bool interlaced) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
  GifColorType colors[2] = {{0, 0, 0}, {0x20, 0xC0, 0x20}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifPutScreenDesc(gif, screenW, screenH, 1, 0, map);
  GifFreeMapObject(map);
  EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(width), 1);
  for (int y = 0; y < height; ++y) EGifPutLine(gif, line.data(), width);
  EGifCloseFile(gif, &error);
  return out;
}

// A GIF whose screen is 16 x 16 and whose first image claims 65535 x 65535,
// followed by `padding` bytes of image data, enough for the file to look
// long enough for a picture of that size.
std::vector<uint8_t> GifWithHugeFirstImage(size_t padding) {
  std::vector<uint8_t> out = {'G',  'I', 'F', '8', '9',  'a',  16,   0,    16,  0,
                              0x80, 0,   0,   0,   0,    0,    255,  255,  255, ',',
                              0,    0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0,   2};
  while (padding > 0) {
    const size_t n = std::min<size_t>(padding, 255);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), n, 0x00);
    padding -= n;
  }
  out.push_back(0);
  out.push_back(';');
  return out;
}

// A flat picture `width` x `height` as PNG, written by libpng (interlaced
// when asked).
std::vector<uint8_t> FlatPng(int width, int height, bool interlaced) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (size_t x = 0; x < row.size(); x += 3) row[x] = 0x20, row[x + 1] = 0x80, row[x + 2] = 0x40;
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A bitmap of `width` x `height` at 8 bits whose run-length data jumps to
// its last row at once: a few dozen bytes claiming the whole picture.
std::vector<uint8_t> JumpingRle8(int width, int height) {
  std::vector<uint8_t> out = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54 + 8, 0, 0, 0, 40, 0, 0, 0};
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  u32(static_cast<uint32_t>(width));
  u32(static_cast<uint32_t>(height));
  out.insert(out.end(), {1, 0, 8, 0, 1, 0, 0, 0});  // planes, bits, RLE8
  for (uint32_t v : {0u, 0u, 0u, 2u, 0u}) u32(v);   // two colours used
  out.insert(out.end(), {0, 0, 0, 0, 0x40, 0x80, 0x20, 0});
  for (int rows = height - 1; rows > 0; rows -= std::min(rows, 255))
    out.insert(out.end(), {0, 2, 0, static_cast<uint8_t>(std::min(rows, 255))});
  out.insert(out.end(), {4, 1, 0, 1});  // four pixels of colour 1, then the end
  return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The loader's load of a picture shown on a 1920 x 1080 screen: fitted and
// filtered, as the saver shows it.
bool Shows(const std::string& path) {
  const TPictureFormat* format = FindPictureFormat(path.substr(path.rfind('.')));
  const TLoadRequest request{true, false, true, {1920, 1080}, 0};
  return format != nullptr && format->Load(TPictureSource::File(path), request).Ok();
}

#endif

TEST(HostileFiles, ShownOrRefusedInASecondWithBoundedMemory) {
#if defined(_WIN32)
  GTEST_SKIP() << "the decoders measured here are Linux's; Windows decodes through WIC";
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own time and memory would be measured";
#else
  struct TCase {
    const char* Name;
    std::string File;
    std::vector<uint8_t> Bytes;  // empty: a named pipe, or the fixture File
    bool Shown;
    long MaxMb = 300;
    double MaxCpuSeconds = 1.0;
  };
  const TCase cases[] = {
      {"GIF, first image claims 65535x65535 on a 16x16 screen", "huge-image.gif",
       GifWithHugeFirstImage(400000), false},
      {"GIF, 8192x8192 first image on a 16x16 screen", "tall.gif",
       FlatGif(16, 16, 8192, 8192, false), true},
      {"GIF, interlaced 8192x8192 first image on a 16x16 screen", "interlaced.gif",
       FlatGif(16, 16, 8192, 8192, true), true},
      {"JPEG header claims 65500x65500", "huge.jpg", JpegClaiming(65500, 65500), false},
      {"JPEG header claims 16384x16384", "large.jpg", JpegClaiming(16384, 16384), true},
      // At the 64-megapixel cap: rows fitted as they come, or a whole
      // picture within the budget, or refused before decoding.
      {"PNG 8192x8192", "flat.png", FlatPng(8192, 8192, false), true},
      // Misses the second: libpng's seven passes over 8192 rows took 0.79
      // to 1.18 s of processor time on the loaded test machine (before the
      // rows were fitted as they come, 0.84 s).
      {"PNG 8192x8192 interlaced", "interlaced.png", FlatPng(8192, 8192, true), true, 300, 2.0},
      {"GIF 8000x8000", "flat.gif", FlatGif(8000, 8000, 8000, 8000, false), true},
      {"GIF 8000x8000 interlaced", "interlaced.gif", FlatGif(8000, 8000, 8000, 8000, true), true},
      {"BMP 8192x8192 run-length, jumping to the last row", "rle.bmp", JumpingRle8(8192, 8192),
       true},
      {"JPEG 8192x8192 progressive 4:2:0", "prog420.jpg", JpegClaiming(8192, 8192, true), true},
      {"JPEG 8192x8192 progressive 4:4:4", "prog444.jpg", JpegClaiming(8192, 8192, true, false),
       false},
      {"JPEG 8000x6000 progressive 4:4:4", "prog444-48mp.jpg",
       JpegClaiming(8000, 6000, true, false), false},
      {"JPEG 8000x6000 baseline (a phone's 48 megapixels)", "phone.jpg", JpegClaiming(8000, 6000),
       true},
      {"HEIC 8192x8192", "fixtures/flat-8192.heic", {}, false, 600},
      {"HEIC 8192x8192 with alpha", "fixtures/alpha-8192.heic", {}, false, 600},
      // A photo that must load: 0.65 s of processor time and 219 MB at load
      // 2.7, but up to 1.13 s at load 6 to 7 on the shared test machine
      // (0.82 to 1.42 s and 289 MB while libheif also interleaved the whole
      // picture).
      {"HEIC 8000x6000 (a phone's 48 megapixels)",
       "fixtures/flat-8000x6000.heic",
       {},
       true,
       600,
       1.5},
      {"named pipe x.gif", "x.gif", {}, false},
      {"named pipe x.jpg", "x.jpg", {}, false},
      {"named pipe x.png", "x.png", {}, false},
      {"named pipe x.bmp", "x.bmp", {}, false},
      {"named pipe x.webp", "x.webp", {}, false},
      {"named pipe x.heic", "x.heic", {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool fixture = c.File.starts_with("fixtures/");
    const std::string path =
        fixture ? SourcePath("tests/platform/" + c.File) : TempPath("hostile-" + c.File);
    if (!fixture) {
      std::remove(path.c_str());
      if (c.Bytes.empty()) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        WriteFile(path, c.Bytes);
      }
    }
    const TChildOutcome out = MeasureInChild([&] { return Shows(path) == c.Shown; });
    std::printf("%-58s %7zu bytes %6.3f s (processor %6.3f s) %4ld MB\n", c.Name, c.Bytes.size(),
                out.Seconds, out.CpuSeconds, out.PeakMb);
    EXPECT_EQ(out.Status, 0) << (out.Status == -1 ? "killed after 10 s"
                                                  : "shown or refused wrongly");
    EXPECT_LT(out.CpuSeconds, c.MaxCpuSeconds);
    EXPECT_LT(out.PeakMb, c.MaxMb);
    if (!fixture) std::remove(path.c_str());
  }
#endif
}

}  // namespace
