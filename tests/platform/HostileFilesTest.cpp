// Hostile picture files, small and made here: each is decoded as the loader
// decodes it, in a child process of its own, and must be shown or refused
// within a second of processor time (wall time depends on what else the
// machine runs) with a bounded peak of memory. Named pipes named like
// pictures are refused at once instead of waiting for a writer.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <gif_lib.h>
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

#include "Fixtures.h"
#include "common/TestSupport.h"
#include "platform/PictureDecoder.h"

namespace {

// Only the measured test below uses these (not on Windows, not under the
// sanitizers, whose own time and memory would be measured).
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// A flat 16 x 16 JPEG whose frame header then claims `width` x `height`: the
// pixel data ends long before the picture, and libjpeg fills the rest.
std::vector<uint8_t> JpegClaiming(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &data, &size);
  info.image_width = info.image_height = 16;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(16 * 3, 0x80);
  for (int y = 0; y < 16; ++y) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  for (size_t i = 2; i + 9 < out.size(); ++i) {
    if (out[i] == 0xFF && out[i + 1] == 0xC0) {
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

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// What the loader does for a picture shown on a 1920 x 1080 screen: JPEG
// through the reduced smooth decode, the others whole.
bool Shows(const std::string& path) {
  const auto source = TPictureSource::File(path);
  const std::string ext = path.substr(path.rfind('.') + 1);
  if (ext == "jpg") return DecodeJpegSmooth(source, {1920, 1080}).Ok();
  if (ext == "gif") return DecodeGif(source).Ok();
  if (ext == "png") return DecodePng(source).Ok();
  if (ext == "bmp") return DecodeBmp(source).Ok();
  if (ext == "webp") return DecodeWebp(source).Ok();
  if (ext == "heic") return DecodeHeif(source).Ok();
  return false;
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
    std::vector<uint8_t> Bytes;  // empty: a named pipe
    bool Shown;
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
      {"named pipe x.gif", "x.gif", {}, false},
      {"named pipe x.jpg", "x.jpg", {}, false},
      {"named pipe x.png", "x.png", {}, false},
      {"named pipe x.bmp", "x.bmp", {}, false},
      {"named pipe x.webp", "x.webp", {}, false},
      {"named pipe x.heic", "x.heic", {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = TempPath("hostile-" + c.File);
    std::remove(path.c_str());
    if (c.Bytes.empty()) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      WriteFile(path, c.Bytes);
    }
    const TChildOutcome out = MeasureInChild([&] { return Shows(path) == c.Shown; });
    std::printf("%-58s %7zu bytes %6.3f s (processor %6.3f s) %4ld MB\n", c.Name, c.Bytes.size(),
                out.Seconds, out.CpuSeconds, out.PeakMb);
    EXPECT_EQ(out.Status, 0) << (out.Status == -1 ? "killed after 10 s"
                                                  : "shown or refused wrongly");
    EXPECT_LT(out.CpuSeconds, 1.0);
    EXPECT_LT(out.PeakMb, 300);
    std::remove(path.c_str());
  }
#endif
}

}  // namespace
