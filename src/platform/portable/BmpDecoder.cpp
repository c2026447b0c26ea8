// Windows bitmap files: a 14-byte file header, then a device-independent
// bitmap whose pixels start where the file header says.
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

TDecoded<TBitmap> DecodeBmp(const TPictureSource& source, const TDecodeLimits& limits) {
  std::vector<uint8_t> storage;
  const auto read = SourceBytes(source, storage);
  if (!read.Ok()) return TDecoded<TBitmap>::Fail(read.Error());
  const std::span<const uint8_t> bytes = read.Value();
  const auto parsed = ParseFile(bytes);
  if (!parsed.Ok()) return TDecoded<TBitmap>::Fail(parsed.Error());
  const TDibHeader& header = parsed.Value();
  if (auto e = CheckPictureSize(header.Width, header.Height, limits))
    return TDecoded<TBitmap>::Fail(*e);
  // Writers that leave the offset 0 put the pixels right after the colours.
  size_t offset = ReadU32(bytes, 10);
  if (offset == 0) offset = kFileHeader + header.End;
  if (offset < kFileHeader + ReadU32(bytes, kFileHeader) || offset >= bytes.size())
    return TDecoded<TBitmap>::Fail("bitmap has no pixel data");
  if (auto e = CheckDibData(header, bytes.subspan(offset))) return TDecoded<TBitmap>::Fail(*e);
  TBitmap bitmap(header.Width, header.Height);
  DecodeDibPixels(header, bytes.subspan(offset), bitmap);
  return bitmap;
}
