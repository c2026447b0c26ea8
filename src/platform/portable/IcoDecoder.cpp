// Windows icon files: a directory of images, each a PNG or a DIB whose
// colour image is followed by a one-bit transparency mask. We take the
// largest image, then the one with the deepest colour.
#include <algorithm>
#include <cstring>

#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"
#include "platform/portable/Dib.h"

namespace {

constexpr size_t kDirectory = 6;
constexpr size_t kEntry = 16;
constexpr uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};

bool IsPng(std::span<const uint8_t> data) {
  return data.size() >= 4 && std::memcmp(data.data(), kPngSignature, 4) == 0;
}

// The stored image of directory entry `i`; cut at the end of the file.
std::span<const uint8_t> EntryData(std::span<const uint8_t> file, int i) {
  const size_t entry = kDirectory + kEntry * static_cast<size_t>(i);
  const size_t offset = ReadU32(file, entry + 12);
  const size_t length = ReadU32(file, entry + 8);
  if (offset >= file.size()) return {};
  return file.subspan(offset, std::min(length, file.size() - offset));
}

struct TCandidate {
  int Index = -1;
  int64_t Area = -1;
  int Depth = -1;
};

// Picks the best entry by the sizes the images themselves state.
TDecoded<int> ChooseEntry(std::span<const uint8_t> file) {
  const uint32_t type = ReadU16(file, 2);
  const int count = static_cast<int>(ReadU16(file, 4));
  if (file.size() < kDirectory || ReadU16(file, 0) != 0 || (type != 1 && type != 2) || count == 0)
    return TDecoded<int>::Fail("not an icon file");
  if (kDirectory + kEntry * count > file.size())
    return TDecoded<int>::Fail("icon directory cut short");
  TCandidate best;
  for (int i = 0; i < count; ++i) {
    const std::span<const uint8_t> data = EntryData(file, i);
    TCandidate c{i, 0, 32};
    if (IsPng(data)) {
      const auto size = ReadPngSize(TPictureSource::Memory(data));
      if (!size.Ok()) continue;
      c.Area = int64_t{size.Value().Width} * size.Value().Height;
    } else {
      const auto header = ParseDibHeader(data, true);
      if (!header.Ok()) continue;
      c.Area = int64_t{header.Value().Width} * header.Value().Height;
      c.Depth = header.Value().BitCount;
    }
    if (c.Area > best.Area || (c.Area == best.Area && c.Depth > best.Depth)) best = c;
  }
  if (best.Index < 0) return TDecoded<int>::Fail("icon holds no readable image");
  return best.Index;
}

// Transparency from the one-bit mask after the colour image: a set bit is a
// transparent pixel. Rows the file does not hold stay opaque.
std::vector<uint8_t> MaskAlpha(const TDibHeader& h, std::span<const uint8_t> mask) {
  std::vector<uint8_t> alpha(static_cast<size_t>(h.Width) * h.Height, 255);
  const size_t stride = DibStride(h.Width, 1);
  for (int i = 0; i < h.Height; ++i) {
    const size_t at = static_cast<size_t>(i) * stride;
    if (at + stride > mask.size()) break;
    uint8_t* row = alpha.data() + static_cast<size_t>(h.Height - 1 - i) * h.Width;
    for (int x = 0; x < h.Width; ++x)
      if ((mask[at + x / 8] >> (7 - x % 8)) & 1) row[x] = 0;
  }
  return alpha;
}

TDecoded<TPicture> DecodeDibIcon(std::span<const uint8_t> data, const TDecodeLimits& limits) {
  const auto parsed = ParseDibHeader(data, true);
  if (!parsed.Ok()) return TDecoded<TPicture>::Fail(parsed.Error());
  const TDibHeader& h = parsed.Value();
  if (auto e = CheckPictureSize(h.Width, h.Height, limits)) return TDecoded<TPicture>::Fail(*e);
  const std::span<const uint8_t> pixels = data.subspan(std::min(h.End, data.size()));
  if (auto e = CheckDibData(h, pixels)) return TDecoded<TPicture>::Fail(*e);
  TPicture picture;
  picture.Bitmap.SetSize(h.Width, h.Height);
  std::vector<uint8_t> alpha(static_cast<size_t>(h.Width) * h.Height, 0);
  DecodeDibPixels(h, pixels, picture.Bitmap, &alpha);
  // 32-bit images carry their own alpha; older ones only the mask.
  const bool ownAlpha =
      h.BitCount == 32 && std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 0; });
  if (!ownAlpha) {
    const size_t colourBytes = DibStride(h.Width, h.BitCount) * h.Height;
    alpha = MaskAlpha(h, pixels.subspan(std::min(colourBytes, pixels.size())));
  }
  if (std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 255; }))
    picture.Alpha = std::move(alpha);
  return picture;
}

// The chosen image, or why there is none.
TDecoded<std::span<const uint8_t>> ChosenData(const TPictureSource& source,
                                              std::vector<uint8_t>& storage) {
  const auto bytes = SourceBytes(source, storage);
  if (!bytes.Ok()) return bytes;
  const auto chosen = ChooseEntry(bytes.Value());
  if (!chosen.Ok()) return TDecoded<std::span<const uint8_t>>::Fail(chosen.Error());
  return EntryData(bytes.Value(), chosen.Value());
}

}  // namespace

TDecoded<TSize> ReadIcoSize(const TPictureSource& source) {
  std::vector<uint8_t> storage;
  const auto data = ChosenData(source, storage);
  if (!data.Ok()) return TDecoded<TSize>::Fail(data.Error());
  if (IsPng(data.Value())) return ReadPngSize(TPictureSource::Memory(data.Value()));
  const auto header = ParseDibHeader(data.Value(), true);
  return TSize{header.Value().Width, header.Value().Height};
}

TDecoded<TPicture> DecodeIco(const TPictureSource& source, const TDecodeLimits& limits) {
  std::vector<uint8_t> storage;
  const auto data = ChosenData(source, storage);
  if (!data.Ok()) return TDecoded<TPicture>::Fail(data.Error());
  if (IsPng(data.Value())) return DecodePng(TPictureSource::Memory(data.Value()), limits);
  return DecodeDibIcon(data.Value(), limits);
}
