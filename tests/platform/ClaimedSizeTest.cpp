// Tiny files whose headers claim huge pictures: each decoder refuses them
// before taking memory for the picture, from memory and from a file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DibBuilder.h"
#include "Fixtures.h"
#include "platform/PictureDecoder.h"

namespace {

void PutBE(std::vector<uint8_t>& out, uint32_t v) {
  // PNG stores its lengths, sizes and CRCs big-endian.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBE(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and data, but not the length field, which is why it starts at `start`.
  PutBE(out,
        static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A valid PNG header for `width` x `height` RGB, then `rows` zero rows of
// image data, deflated.
std::vector<uint8_t> ClaimingPng(uint32_t width, uint32_t height, uint32_t rows) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBE(ihdr, width), PutBE(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, no interlace
  PngChunk(out, "IHDR", ihdr);
  // Each row is a filter byte plus 3 bytes per pixel, so one 8000-pixel row is 24001 zero bytes,
  // which deflate to very little.
  const std::vector<uint8_t> raw(static_cast<size_t>(rows) * (3 * width + 1), 0);
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf packedSize = packed.size();
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", {});
  return out;
}

// A GIF whose screen and only image are `width` x `height`, with a few bytes
// of image data.
std::vector<uint8_t> ClaimingGif(uint16_t width, uint16_t height) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF)), out.push_back(static_cast<uint8_t>(v >> 8));
  };
  u16(width), u16(height);
  // A flags byte of 0x80 asks for a global table with two entries. Then come background and aspect
  // bytes, then black and white.
  out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two-colour table
  out.push_back(0x2C);
  u16(0), u16(0), u16(width), u16(height);
  // The image has no local table and a minimum code size of 2. One 2-byte data block follows, then
  // the block terminator and the 0x3B trailer.
  out.insert(out.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
  return out;
}

std::vector<uint8_t> ClaimingBmp(int width, int height, int bits, TDibStorage storage,
                                 std::vector<uint8_t> data) {
  TDibSpec layout{width, height, bits, storage};
  if (bits <= 8) layout.Palette = {0, 0xFFFFFF};
  // A 124-byte header is used. The extra data is appended after what MakeBmp writes, so the spec
  // itself carries no rows.
  layout.HeaderSize = 124;
  std::vector<uint8_t> file = MakeBmp(layout);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

struct TClaimCase {
  const char* Name;
  std::vector<uint8_t> File;
  const char* Extension;
  std::function<bool(const TPictureSource&)> Decodes;
};

std::vector<TClaimCase> ClaimCases() {
  auto bmp = [](const TPictureSource& s) { return DecodeBmp(s).Ok(); };
  auto ico = [](const TPictureSource& s) { return DecodeIco(s).Ok(); };
  auto gif = [](const TPictureSource& s) { return DecodeGif(s).Ok(); };
  auto png = [](const TPictureSource& s) { return DecodePng(s).Ok(); };
  TDibSpec iconImage{8000, 8000, 24};
  // An icon's stored DIB height counts its colour and mask images, so it is twice the picture
  // height.
  iconImage.StoredHeight = 16000;
  // The directory has reserved 0, type 1 and count 1, then one entry with 24 bits per pixel. The
  // image offset of 22 is the 6-byte directory plus the 16-byte entry.
  std::vector<uint8_t> icon = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 24, 0};
  std::vector<uint8_t> dib = MakeDibHeader(iconImage);
  dib.resize(dib.size() + 64);
  Put(icon, static_cast<uint32_t>(dib.size()), 4), Put(icon, 22, 4);
  icon.insert(icon.end(), dib.begin(), dib.end());
  return {
      {"BMP 8000x8000, 24 bits, no rows", ClaimingBmp(8000, 8000, 24, dsRgb, {}), "bmp", bmp},
      {"BMP 8000x8000, 1 bit, one row",
       ClaimingBmp(8000, 8000, 1, dsRgb, std::vector<uint8_t>(1000)), "bmp", bmp},
      {"BMP 8000x8000 RLE8, one run", ClaimingBmp(8000, 8000, 8, dsRle8, {255, 1, 0, 1}), "bmp",
       bmp},
      {"BMP 8000x8000 RLE8, data ends", ClaimingBmp(8000, 8000, 8, dsRle8, {255, 1, 0, 0}), "bmp",
       bmp},
      {"icon 8000x8000, 24 bits", icon, "ico", ico},
      {"GIF 8000x8000", ClaimingGif(8000, 8000), "gif", gif},
      {"PNG 8000x8000, one row", ClaimingPng(8000, 8000, 1), "png", png},
  };
}

TEST(ClaimedSize, TinyFilesClaimingHugePicturesFail) {
  for (const TClaimCase& c : ClaimCases()) {
    SCOPED_TRACE(c.Name);
    // Every file stays under 2000 bytes while claiming 64 million pixels.
    EXPECT_LT(c.File.size(), 2000u);
    EXPECT_FALSE(c.Decodes(TPictureSource::Memory(c.File)));
    // The same bytes are written to disk with a real extension, so the file-reading path is
    // checked too.
    const std::string path = TempPath(std::string("claim.") + c.Extension);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.File.data(), 1, c.File.size(), f);
    std::fclose(f);
    EXPECT_FALSE(c.Decodes(TPictureSource::File(path)));
    std::remove(path.c_str());
  }
}

// The same files, decoded in a child process whose address space may grow
// by only 64 MB: a decoder that allocated the claimed picture (256 MB) would
// fail to allocate and end the child with an error.
TEST(ClaimedSize, TinyFilesClaimingHugePicturesTakeLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve address space of their own";
#endif
  for (const TClaimCase& c : ClaimCases()) {
    SCOPED_TRACE(c.Name);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      long pages = 0;
      if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
      }
      // The first field of statm is the current virtual size in pages. Adding 64 MB to it leaves
      // the child only that much room to grow.
      const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{64} << 20);
      const rlimit r{limit, limit};
      setrlimit(RLIMIT_AS, &r);
      try {
        // _exit skips destructors and exit handlers in the child. Exit codes are 0 for refused, 2
        // for decoded and 3 for threw. A crash, such as from failing to allocate, fails WIFEXITED.
        _exit(c.Decodes(TPictureSource::Memory(c.File)) ? 2 : 0);
      } catch (...) {
        _exit(3);
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Files that hold what they claim still decode: a plain and a run-length
// bitmap of 3000 rows, a PNG of flat colour deflated close to the limit.
TEST(ClaimedSize, FilesThatHoldTheirPicturesDecode) {
  std::vector<uint8_t> rle;
  // Each row is a run of 200 pixels of index 1 followed by an end of line. The last two bytes end
  // the picture, so all 3000 rows are covered.
  for (int row = 0; row < 3000; ++row) rle.insert(rle.end(), {200, 1, 0, 0});
  rle.insert(rle.end(), {0, 1});
  const struct {
    const char* Name;
    std::vector<uint8_t> File;
    std::function<TDecoded<TSize>(const TPictureSource&)> Decode;
  } cases[] = {
      {"BMP 1 bit, last row unpadded",
       ClaimingBmp(200, 3000, 1, dsRgb, std::vector<uint8_t>(2999 * 28 + 25)),
       [](const TPictureSource& s) -> TDecoded<TSize> {
         auto d = DecodeBmp(s);
         if (!d.Ok()) return TDecoded<TSize>::Fail(d.Error());
         return TSize{d.Value().Width(), d.Value().Height()};
       }},
      {"BMP RLE8", ClaimingBmp(200, 3000, 8, dsRle8, rle),
       [](const TPictureSource& s) -> TDecoded<TSize> {
         auto d = DecodeBmp(s);
         if (!d.Ok()) return TDecoded<TSize>::Fail(d.Error());
         return TSize{d.Value().Width(), d.Value().Height()};
       }},
      {"PNG", ClaimingPng(200, 3000, 3000),
       [](const TPictureSource& s) -> TDecoded<TSize> {
         auto d = DecodePng(s);
         if (!d.Ok()) return TDecoded<TSize>::Fail(d.Error());
         return TSize{d.Value().Bitmap.Width(), d.Value().Bitmap.Height()};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each decoder is reduced to its size, so all three cases compare alike.
    const auto size = c.Decode(TPictureSource::Memory(c.File));
    ASSERT_TRUE(size.Ok()) << size.Error();
    EXPECT_EQ(size.Value(), (TSize{200, 3000}));
  }
}

}  // namespace
