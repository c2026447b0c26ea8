/*
 * Checks the JPEG decoder against files written by EncodeJpeg. It covers size reading and full
 * decodes for each colour layout, scaled decodes that must land on the exact target size, file
 * sources that must match memory sources exactly, refusal of oversized or broken input while the
 * rows before a cut are kept, and smooth decodes that must come out the same on one or two
 * threads. Flat quadrants are sampled a quarter of the way in, so lossy coding and scaling at
 * their borders do not matter; exact comparisons use PatternBitmap.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Fixtures.h"
#include "JpegEncoding.h"
#include "common/TestSupport.h"
#include "platform/PictureDecoder.h"

namespace {

// Four flat quadrants, so that lossy coding keeps their colours closely.
constexpr TPixel kQuadrants[4] = {0xE01010, 0x10E010, 0x1010E0, 0xE0E0E0};
// Index (y >= h/2) * 2 + (x >= w/2) numbers the quadrants 0 top-left, 1 top-right, 2 bottom-left
// and 3 bottom-right, the order ExpectQuadrants reads them in.
TBitmap Quadrants(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.At(x, y) = kQuadrants[(y >= h / 2) * 2 + (x >= w / 2)];
  return b;
}

// Compares the blue, green and red bytes (shifts 0, 8 and 16) within `tolerance`; a nonzero top
// byte in `a` also fails.
bool Near(TPixel a, TPixel b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  return (a >> 24) == 0;
}

// Checks the colour a quarter of the way into each quadrant.
void ExpectQuadrants(const TBitmap& b, const std::vector<TPixel>& expected) {
  // For a width of 32 the samples are at x 8 and 24; q % 2 picks the column and q / 2 the row.
  const int xs[2] = {b.Width() / 4, b.Width() * 3 / 4};
  const int ys[2] = {b.Height() / 4, b.Height() * 3 / 4};
  for (int q = 0; q < 4; ++q) {
    const TPixel p = b.At(xs[q % 2], ys[q / 2]);
    EXPECT_TRUE(Near(p, expected[q], 6)) << "quadrant " << q << ": " << std::hex << p;
  }
}

TEST(JpegDecoder, DecodesEachColourLayout) {
  const TBitmap picture = Quadrants(32, 32);
  const std::vector<TPixel> color(kQuadrants, kQuadrants + 4);
  // The grey encoder keeps only the green byte, so 0xE01010 becomes 0x101010 and 0x10E010 becomes
  // 0xE0E0E0, and likewise for the lower quadrants.
  const std::vector<TPixel> gray = {0x101010, 0xE0E0E0, 0x101010, 0xE0E0E0};
  struct TCase {
    TJpegKind Kind;
    std::vector<TPixel> Expected;
  };
  for (const TCase& c : std::vector<TCase>{
           {jkColor444, color}, {jkColor420, color}, {jkGray, gray}, {jkAdobeCmyk, color}}) {
    SCOPED_TRACE(c.Kind);
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture, c.Kind);
    const auto size = ReadJpegSize(TPictureSource::Memory(jpeg));
    ASSERT_TRUE(size.Ok()) << size.Error();
    EXPECT_EQ(size.Value(), (TSize{32, 32}));
    const auto decoded = DecodeJpeg(TPictureSource::Memory(jpeg));
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    ASSERT_EQ(decoded.Value().Width(), 32);
    ASSERT_EQ(decoded.Value().Height(), 32);
    ExpectQuadrants(decoded.Value(), c.Expected);
  }
}

TEST(JpegDecoder, ScaledDecodeGivesTheTargetSize) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(Quadrants(96, 64), jkColor420);
  const std::vector<TPixel> expected(kQuadrants, kQuadrants + 4);
  // 12 x 8 is exactly 1/8 of 96 x 64; 13 x 9 and 40 x 27 fall between scales, 95 x 63 is just
  // under full size, 200 x 100 grows, and 1 x 1 is the smallest.
  for (const TSize target : {TSize{12, 8}, TSize{13, 9}, TSize{40, 27}, TSize{96, 64},
                             TSize{95, 63}, TSize{200, 100}, TSize{1, 1}}) {
    SCOPED_TRACE(testing::Message() << target.Width << "x" << target.Height);
    const auto scaled = DecodeJpegScaled(TPictureSource::Memory(jpeg), target);
    ASSERT_TRUE(scaled.Ok()) << scaled.Error();
    ASSERT_EQ(scaled.Value().Width(), target.Width);
    ASSERT_EQ(scaled.Value().Height(), target.Height);
    // At 1 x 1 all four samples land on the one pixel, which cannot hold four colours.
    if (target.Width >= 8) ExpectQuadrants(scaled.Value(), expected);
  }
}

TEST(JpegDecoder, ScaledDecodeAtFullSizeEqualsTheFullDecode) {
  const TBitmap picture = PatternBitmap(45, 37);
  for (TJpegKind kind : {jkColor444, jkColor420, jkAdobeCmyk}) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture, kind);
    const auto full = DecodeJpeg(TPictureSource::Memory(jpeg));
    const auto scaled = DecodeJpegScaled(TPictureSource::Memory(jpeg), {45, 37});
    ASSERT_TRUE(full.Ok() && scaled.Ok());
    // Exact equality: at full size the scaled path must add no filtering of its own.
    EXPECT_EQ(full.Value(), scaled.Value()) << kind;
  }
}

// Position of the first marker of `type`.
size_t MarkerOffset(const std::vector<uint8_t>& jpeg, uint8_t type) {
  // The scan starts past the 2-byte start marker, and i + 9 < size keeps bytes i+5 to i+8, where
  // callers write the frame's sides, inside the data.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == type) return i;
  ADD_FAILURE() << "no marker " << int{type};
  // Returns 0 after recording the failure, so the test goes on and reports the missing marker.
  return 0;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Files are read through a buffer of their own; they must decode exactly as
// the same bytes in memory, across refills and when cut short.
TEST(JpegDecoder, FilesDecodeAsMemoryDoes) {
  const std::vector<uint8_t> small = EncodeJpeg(Quadrants(16, 16), jkColor444);
  const std::vector<uint8_t> large = EncodeJpeg(PatternBitmap(400, 300), jkColor420);
  // 2 << 16 is 131072 bytes.
  ASSERT_GT(large.size(), size_t{2} << 16);  // several buffer refills
  const size_t scan = MarkerOffset(large, 0xDA);
  // Cut halfway between the start-of-scan marker and the end, so every header is whole but half of
  // the scan data is missing.
  const std::vector<uint8_t> cut(large.begin(), large.begin() + (scan + large.size()) / 2);
  const std::string path = TempPath("picture.jpg");
  for (const auto* bytes : {&small, &large, &cut}) {
    WriteFile(path, *bytes);
    const auto file = DecodeJpeg(TPictureSource::File(path));
    const auto memory = DecodeJpeg(TPictureSource::Memory(*bytes));
    ASSERT_TRUE(file.Ok() && memory.Ok()) << file.Error();
    EXPECT_EQ(file.Value(), memory.Value());
    const auto fileScaled = DecodeJpegScaled(TPictureSource::File(path), {150, 100});
    const auto memoryScaled = DecodeJpegScaled(TPictureSource::Memory(*bytes), {150, 100});
    ASSERT_TRUE(fileScaled.Ok() && memoryScaled.Ok()) << fileScaled.Error();
    EXPECT_EQ(fileScaled.Value(), memoryScaled.Value());
  }
  // `path` still holds the cut file, whose header claims 400 x 300.
  EXPECT_EQ(ReadJpegSize(TPictureSource::File(path)).Value(), (TSize{400, 300}));
  std::remove(path.c_str());
  // Once the file is gone, both the decode and the size read fail.
  EXPECT_FALSE(DecodeJpeg(TPictureSource::File(path)).Ok());
  EXPECT_FALSE(ReadJpegSize(TPictureSource::File(path)).Ok());
}

TEST(JpegDecoder, BadInputFailsOrKeepsTheDecodedRows) {
  const std::vector<uint8_t> good = EncodeJpeg(Quadrants(64, 64), jkColor444);
  std::vector<uint8_t> huge = good;
  const size_t at = MarkerOffset(huge, 0xC0) + 5;  // the frame's height
  // Height at `at` and width at `at + 2`, each big-endian: 0xFD * 256 + 0xE8 = 65000.
  huge[at] = huge[at + 2] = 0xFD;                  // 65000 x 65000
  huge[at + 1] = huge[at + 3] = 0xE8;
  // Reading the size only reports the header, while the full decode refuses the same header.
  EXPECT_EQ(ReadJpegSize(TPictureSource::Memory(huge)).Value(), (TSize{65000, 65000}));
  const auto hugeFull = DecodeJpeg(TPictureSource::Memory(huge));
  ASSERT_FALSE(hugeFull.Ok());
  EXPECT_NE(hugeFull.Error().find("too large"), std::string::npos) << hugeFull.Error();
  // A target this large is refused even when the data is good.
  EXPECT_FALSE(DecodeJpegScaled(TPictureSource::Memory(good), {100000, 100000}).Ok());
  // Against a first limit of 4096, the 65000 sides are refused even for a 100 x 100 target.
  const TDecodeLimits sides{4096, int64_t{1} << 26};
  EXPECT_FALSE(DecodeJpegScaled(TPictureSource::Memory(huge), {100, 100}, sides).Ok());
  // Within the sides, the area still bounds the time a reduced decode takes.
  const auto hugeReduced = DecodeJpegSmooth(TPictureSource::Memory(huge), {100, 100});
  ASSERT_FALSE(hugeReduced.Ok());
  EXPECT_NE(hugeReduced.Error().find("too large"), std::string::npos) << hugeReduced.Error();

  // A start marker followed by a few bytes that form no valid segment.
  const std::vector<uint8_t> noise = {0xFF, 0xD8, 0xFF, 0x12, 0x34, 0x00, 0x99};
  for (const auto& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>(good.begin(), good.begin() + 100), noise}) {
    EXPECT_FALSE(ReadJpegSize(TPictureSource::Memory(bytes)).Ok());
    EXPECT_FALSE(DecodeJpeg(TPictureSource::Memory(bytes)).Ok());
    EXPECT_FALSE(DecodeJpegScaled(TPictureSource::Memory(bytes), {10, 10}).Ok());
  }
  // Cut in the middle of the pixel data: full size, the top still right.
  const size_t scan = MarkerOffset(good, 0xDA);
  // Cut halfway into the scan data; rows decoded before the cut are kept and the rest are filled
  // to full size.
  const std::vector<uint8_t> truncated(good.begin(), good.begin() + (scan + good.size()) / 2);
  for (const auto& decoded : {DecodeJpeg(TPictureSource::Memory(truncated)),
                              DecodeJpegScaled(TPictureSource::Memory(truncated), {64, 64})}) {
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    ASSERT_EQ(decoded.Value().Width(), 64);
    // (8,8) lies in the top-left quadrant, which is decoded before the cut.
    EXPECT_TRUE(Near(decoded.Value().At(8, 8), kQuadrants[0], 6));
  }
}

// Sets VORELSAVER_THREADS for its lifetime (a forced count also makes the
// decode use its threads however busy the machine is).
class TThreadsForced {
 public:
  // The count is set for the object's lifetime and unset when it is destroyed, so no count
  // outlives a test.
  explicit TThreadsForced(const char* count) { SetEnvironment("VORELSAVER_THREADS", count); }
  ~TThreadsForced() { UnsetEnvironment("VORELSAVER_THREADS"); }
  // Not copyable, so the variable is unset only once.
  TThreadsForced(const TThreadsForced&) = delete;
  TThreadsForced& operator=(const TThreadsForced&) = delete;
};

// A large picture's smooth decode runs on two threads, each decoding and
// scaling a band of its own; the bands must meet exactly for every colour
// layout and scale, from a file as from memory, and when the data is cut.
TEST(JpegDecoder, SmoothDecodeOnTwoThreadsEqualsOneThread) {
  const TBitmap picture = PatternBitmap(1800, 1200);
  const std::string path = TempPath("split.jpg");
  for (TJpegKind kind : {jkColor444, jkColor420, jkGray, jkAdobeCmyk}) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture, kind);
    const size_t scan = MarkerOffset(jpeg, 0xDA);
    // Cut two thirds of the way from the start-of-scan marker to the end, so the bands meet in
    // data that is later cut off.
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + (scan + jpeg.size()) * 2 / 3);
    WriteFile(path, jpeg);
    // 1800 x 3/8 = 675 covers 640, so 640 x 427 is reduced and then filtered; 900 x 600 is exactly
    // 4/8; 1920 x 1280 is larger than the picture.
    const struct {
      const char* Name;
      TPictureSource Source;
      TSize Target;
    } cases[] = {
        {"3/8 and the filter", TPictureSource::Memory(jpeg), {640, 427}},
        {"4/8 and the filter", TPictureSource::Memory(jpeg), {900, 600}},
        {"full size", TPictureSource::Memory(jpeg), {1800, 1200}},
        {"grows", TPictureSource::Memory(jpeg), {1920, 1280}},
        {"from a file", TPictureSource::File(path), {640, 427}},
        {"cut short", TPictureSource::Memory(cut), {640, 427}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << c.Name);
      // Declared outside the braces with a placeholder so that the count "1" is unset before "2"
      // is set.
      TDecoded<TBitmap> one = TBitmap();
      {
        const TThreadsForced threads("1");
        one = DecodeJpegSmooth(c.Source, c.Target);
      }
      const TThreadsForced threads("2");
      const auto two = DecodeJpegSmooth(c.Source, c.Target);
      ASSERT_TRUE(one.Ok() && two.Ok()) << one.Error();
      EXPECT_EQ(two.Value(), one.Value());
    }
  }
  std::remove(path.c_str());
}

}  // namespace
