// Metafiles made here with GDI's own recording, then read back: their size
// from the header, and the drawing at the size asked for, with what the
// drawing leaves untouched transparent.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/PictureDecoder.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// An EMF one inch by half an inch whose left half is filled red.
std::vector<uint8_t> RedLeftHalfEmf() {
  const RECT frame{0, 0, 2540, 1270};  // hundredths of a millimetre
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  SetMapMode(dc, MM_HIMETRIC);  // y grows upwards
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 1271, -1271);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  DeleteObject(brush);
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  return bytes;
}

// The same picture as a placeable WMF: a box of 200 x 100 units at 200
// units per inch, its left half red.
std::vector<uint8_t> RedLeftHalfWmf(int16_t unitsPerInch = 200) {
  HDC dc = CreateMetaFileW(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 200, 100, nullptr);
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 101, 101);
  HMETAFILE metafile = CloseMetaFile(dc);
  DeleteObject(brush);
  std::vector<uint8_t> records(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(records.size()), records.data());
  DeleteMetaFile(metafile);
  const uint16_t header[10] = {
      0xCDD7, 0x9AC6, 0, 0, 0, 200, 100, static_cast<uint16_t>(unitsPerInch), 0, 0};
  uint16_t checksum = 0;
  std::vector<uint8_t> bytes;
  for (uint16_t word : header) {
    checksum ^= word;
    bytes.push_back(static_cast<uint8_t>(word));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  }
  bytes.push_back(static_cast<uint8_t>(checksum));
  bytes.push_back(static_cast<uint8_t>(checksum >> 8));
  bytes.insert(bytes.end(), records.begin(), records.end());
  return bytes;
}

TEST(GdiMetafile, SizeFromTheHeaderAndDrawingAtTheAskedSize) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TSize Target;
  };
  const TCase cases[] = {
      {"EMF at its size", RedLeftHalfEmf(), {96, 48}},
      {"EMF enlarged", RedLeftHalfEmf(), {200, 100}},
      {"EMF shrunk, out of proportion", RedLeftHalfEmf(), {40, 30}},
      {"WMF at its size", RedLeftHalfWmf(), {96, 48}},
      {"WMF enlarged", RedLeftHalfWmf(), {200, 100}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPictureSource source = TPictureSource::Memory(c.Bytes);
    const TDecoded<TSize> size = ReadMetafileSize(source);
    ASSERT_TRUE(size.Ok()) << size.Error();
    EXPECT_EQ(size.Value(), (TSize{96, 48}));
    const TDecoded<TPicture> picture = DecodeMetafile(source, c.Target);
    ASSERT_TRUE(picture.Ok()) << picture.Error();
    const TPicture& p = picture.Value();
    ASSERT_EQ(p.Bitmap.Width(), c.Target.Width);
    ASSERT_EQ(p.Bitmap.Height(), c.Target.Height);
    ASSERT_EQ(p.Alpha.size(), static_cast<size_t>(c.Target.Width) * c.Target.Height);
    // Away from the edge between the halves: red and opaque on the left,
    // transparent on the right.
    for (int y = 0; y < c.Target.Height; ++y) {
      const int left = c.Target.Width / 4, right = c.Target.Width * 3 / 4;
      EXPECT_EQ(p.Bitmap.At(left, y), 0xFF0000u) << y;
      EXPECT_EQ(p.Alpha[static_cast<size_t>(y) * c.Target.Width + left], 255) << y;
      EXPECT_EQ(p.Alpha[static_cast<size_t>(y) * c.Target.Width + right], 0) << y;
    }
  }
}

TEST(GdiMetafile, BadInputFails) {
  const std::vector<uint8_t> garbage(200, 0x33);
  const std::vector<uint8_t> emf = RedLeftHalfEmf();
  const std::vector<uint8_t> noScale = RedLeftHalfWmf(0);
  TDecodeLimits small;
  small.MaxSide = 50;
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TSize Target;
    TDecodeLimits Limits;
  };
  const TCase cases[] = {
      {"garbage", garbage, {10, 10}, {}},
      {"nothing", {}, {10, 10}, {}},
      {"a WMF without units per inch", noScale, {10, 10}, {}},
      {"EMF header cut", {emf.begin(), emf.begin() + 40}, {10, 10}, {}},
      {"target over the limits", emf, {96, 48}, small},
      {"empty target", emf, {0, 48}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDecoded<TPicture> picture =
        DecodeMetafile(TPictureSource::Memory(c.Bytes), c.Target, c.Limits);
    ASSERT_FALSE(picture.Ok());
    EXPECT_FALSE(picture.Error().empty());
  }
  EXPECT_FALSE(ReadMetafileSize(TPictureSource::Memory(garbage)).Ok());
  EXPECT_FALSE(ReadMetafileSize(TPictureSource::File("Z:/no/such/file.emf")).Ok());
}

}  // namespace
