// Windows bitmap files: a 14-byte file header, then a device-independent
// bitmap whose pixels start where the file header says.
#include <algorithm>

#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"
#include "platform/portable/Dib.h"

namespace {

constexpr size_t kFileHeader = 14;
// Enough for the file header, the largest bitmap header, masks and colours.
constexpr size_t kHeaderBytes = kFileHeader + 124 + 16 + 256 * 4;

TDecoded<TDibHeader> ParseFile(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFileHeader + 4 || bytes[0] != 'B' || bytes[1] != 'M')
    return TDecoded<TDibHeader>::Fail("not a bitmap file");
  return ParseDibHeader(bytes.subspan(kFileHeader), false);
}

}  // namespace

TDecoded<TSize> ReadBmpSize(const TPictureSource& source) {
  std::vector<uint8_t> storage;
  const auto bytes = SourceBytes(source, storage, kHeaderBytes);
  if (!bytes.Ok()) return TDecoded<TSize>::Fail(bytes.Error());
  const auto header = ParseFile(bytes.Value());
  if (!header.Ok()) return TDecoded<TSize>::Fail(header.Error());
  return TSize{header.Value().Width, header.Value().Height};
}

TDecoded<TSize> DecodeBmpRows(const TPictureSource& source, TRowSink& sink,
                              const TDecodeLimits& limits) {
  std::vector<uint8_t> head;
  const auto read = SourceBytes(source, head, kHeaderBytes);
  if (!read.Ok()) return TDecoded<TSize>::Fail(read.Error());
  const auto parsed = ParseFile(read.Value());
  if (!parsed.Ok()) return TDecoded<TSize>::Fail(parsed.Error());
  const TDibHeader& header = parsed.Value();
  if (auto e = CheckPictureSize(header.Width, header.Height, limits))
    return TDecoded<TSize>::Fail(*e);
  const auto length = SourceLength(source);
  if (!length.Ok()) return TDecoded<TSize>::Fail(length.Error());
  // Writers that leave the offset 0 put the pixels right after the colours.
  uint64_t offset = ReadU32(read.Value(), 10);
  if (offset == 0) offset = kFileHeader + header.End;
  if (offset < kFileHeader + ReadU32(read.Value(), kFileHeader) || offset >= length.Value())
    return TDecoded<TSize>::Fail("bitmap has no pixel data");
  const TSize size{header.Width, header.Height};
  if (IsDibRle(header)) {
    // Run-length rows are stored bottom up and only a walk from the start
    // finds where one begins.
    std::vector<uint8_t> storage;
    const auto all = SourceBytes(source, storage);
    if (!all.Ok()) return TDecoded<TSize>::Fail(all.Error());
    const std::span<const uint8_t> pixels = all.Value().subspan(offset);
    if (auto e = CheckDibData(header, pixels)) return TDecoded<TSize>::Fail(*e);
    if (auto e = CheckHeldBytes(int64_t{4} * size.Width * size.Height, "run-length BMP", limits))
      return TDecoded<TSize>::Fail(*e);
    TBitmap bitmap(size.Width, size.Height);
    DecodeDibPixels(header, pixels, bitmap);
    FeedRows(bitmap, false, sink);
    return size;
  }
  if (auto e = CheckDibLength(header, length.Value() - offset)) return TDecoded<TSize>::Fail(*e);
  TSourceReader reader;
  if (auto e = reader.Open(source)) return TDecoded<TSize>::Fail(*e);
  const uint64_t stride = DibStride(header.Width, header.BitCount);
  std::vector<uint8_t> stored((static_cast<size_t>(header.Width) * header.BitCount + 7) / 8);
  // Each row is read where it is stored (bottom up in most files); a read
  // that fails leaves the rest black.
  sink.Begin(size, false);
  bool reading = true;
  for (int y = 0; y < size.Height; ++y) {
    const int i = header.TopDown ? y : size.Height - 1 - y;
    TPixel* row = sink.NextRow();
    reading = reading && reader.Read(offset + stride * static_cast<uint64_t>(i), stored);
    if (reading)
      DecodeDibRow(header, stored.data(), row);
    else
      std::fill(row, row + size.Width, TPixel{0});
    sink.AddRow();
  }
  return size;
}

TDecoded<TBitmap> DecodeBmp(const TPictureSource& source, const TDecodeLimits& limits) {
  TPictureRows rows;
  const auto decoded = DecodeBmpRows(source, rows, limits);
  if (!decoded.Ok()) return TDecoded<TBitmap>::Fail(decoded.Error());
  return std::move(rows.Take().Bitmap);
}
