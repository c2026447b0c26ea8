/*
 * Decodes EMF files and placeable WMF files by letting GDI play them onto 32-bit DIB sections.
 * ReadHeader recognises either kind from its first bytes and derives a 96 dpi size. Load turns the
 * bytes into an enhanced-metafile handle, converting a WMF with its box. Play draws the metafile
 * at the requested size over a chosen background. DecodeMetafile plays it on white and on black
 * and derives alpha and unblended colour from the difference.
 */
#include "platform/PictureDecoder.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/portable/DecoderSupport.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeader = 22;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr size_t kEmfHeader = 88;
// Metafiles are read whole; one larger than this is not a picture to show.
constexpr size_t kMaxMetafileBytes = size_t{64} << 20;

// Little-endian reads at byte offset `at`; ReadHeader's size tests keep every offset inside the
// span. The top byte is widened before shifting by 24 so it cannot reach int's sign bit.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
int32_t I32(std::span<const uint8_t> b, size_t at) {
  return static_cast<int32_t>(U32(b, at));
}
int16_t I16(std::span<const uint8_t> b, size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

enum TKind { mkEnhanced, mkPlaceable };

// What the header says: the kind and the size in pixels at 96 dpi, and for
// a WMF its box in hundredths of a millimetre, which playback needs.
struct THeader {
  TKind Kind = mkEnhanced;
  TSize Size;
  int MmWidth = 0;
  int MmHeight = 0;
};

TDecoded<THeader> ReadHeader(std::span<const uint8_t> b) {
  if (b.size() >= kEmfHeader && U32(b, 0) == EMR_HEADER && U32(b, 40) == kEmfSignature) {
    // The frame corners sit at offsets 24 to 36, in hundredths of a millimetre: a frame 2540 wide
    // gives 2540*96/2540 = 96 pixels. The 64-bit arithmetic keeps the product from overflowing,
    // and a reversed frame clamps to 0.
    const int64_t w = int64_t{I32(b, 32)} - I32(b, 24), h = int64_t{I32(b, 36)} - I32(b, 28);
    THeader header{mkEnhanced,
                   {static_cast<int>(std::clamp<int64_t>(w * 96 / 2540, 0, INT_MAX)),
                    static_cast<int>(std::clamp<int64_t>(h * 96 / 2540, 0, INT_MAX))}};
    return header;
  }
  if (b.size() > kPlaceableHeader && U32(b, 0) == kPlaceableKey) {
    // The box corners are at offsets 6 to 12 and the units per inch at 14, all 16-bit. A box 1440
    // wide at 1440 per inch gives 96 pixels and a MmWidth of 2540.
    const int w = I16(b, 10) - I16(b, 6), h = I16(b, 12) - I16(b, 8), inch = I16(b, 14);
    if (inch <= 0) return TDecoded<THeader>::Fail("metafile has no scale");
    THeader header{mkPlaceable,
                   {std::max(0, MulDiv(w, 96, inch)), std::max(0, MulDiv(h, 96, inch))}};
    header.MmWidth = MulDiv(std::abs(w), 2540, inch);
    header.MmHeight = MulDiv(std::abs(h), 2540, inch);
    return header;
  }
  return TDecoded<THeader>::Fail(
      "not a metafile with a size (EMF, or WMF with a placeable header)");
}

struct TMetafileDeleter {
  void operator()(HENHMETAFILE m) const { DeleteEnhMetaFile(m); }
};
using TMetafile = std::unique_ptr<std::remove_pointer_t<HENHMETAFILE>, TMetafileDeleter>;
struct TDcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using TDc = std::unique_ptr<std::remove_pointer_t<HDC>, TDcDeleter>;
struct TObjectDeleter {
  void operator()(HGDIOBJ o) const { DeleteObject(o); }
};
using TDib = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TObjectDeleter>;

TMetafile Load(std::span<const uint8_t> b, const THeader& header) {
  if (header.Kind == mkEnhanced)
    return TMetafile(SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data()));
  // The anisotropic mapping with the box in hundredths of a millimetre gives the converted
  // enhanced metafile that physical size.
  METAFILEPICT picture{MM_ANISOTROPIC, header.MmWidth, header.MmHeight, nullptr};
  const std::span<const uint8_t> records = b.subspan(kPlaceableHeader);
  return TMetafile(
      SetWinMetaFileBits(static_cast<UINT>(records.size()), records.data(), nullptr, &picture));
}

// The metafile played onto a `size` bitmap filled with `background`.
bool Play(HENHMETAFILE metafile, TSize size, TPixel background, TBitmap& out) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.Width;
  info.bmiHeader.biHeight = -size.Height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const TDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return false;
  const TDib dib(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib || !bits) return false;
  const HGDIOBJ old = SelectObject(dc.get(), dib.get());
  auto* pixels = static_cast<TPixel*>(bits);
  const size_t n = static_cast<size_t>(size.Width) * size.Height;
  // The fill shows through wherever the metafile draws nothing.
  std::fill(pixels, pixels + n, background);
  const RECT frame{0, 0, size.Width, size.Height};
  const BOOL played = PlayEnhMetaFile(dc.get(), metafile, &frame);
  // GDI may batch drawing calls; flushing makes every stroke visible in the bits before they are
  // read directly.
  GdiFlush();
  // Deselects the DIB before it is deleted, which happens before the DC's deletion because dib was
  // declared later.
  SelectObject(dc.get(), old);
  out.SetSize(size.Width, size.Height);
  std::copy(pixels, pixels + n, out.Data());
  return played;
}

}  // namespace

TDecoded<TSize> ReadMetafileSize(const TPictureSource& source) {
  std::vector<uint8_t> storage;
  // kEmfHeader bytes cover the header of either kind, so the whole file is not read.
  const auto bytes = SourceBytes(source, storage, kEmfHeader);
  if (!bytes.Ok()) return TDecoded<TSize>::Fail(bytes.Error());
  const TDecoded<THeader> header = ReadHeader(bytes.Value());
  if (!header.Ok()) return TDecoded<TSize>::Fail(header.Error());
  return header.Value().Size;
}

// Played twice, on white and on black: where both agree the metafile drew
// (opaque); where they differ by the whole range it left the background.
TDecoded<TPicture> DecodeMetafile(const TPictureSource& source, TSize target,
                                  const TDecodeLimits& limits) {
  using TResult = TDecoded<TPicture>;
  if (auto e = CheckPictureSize(target.Width, target.Height, limits)) return TResult::Fail(*e);
  std::vector<uint8_t> storage;
  // Requests one byte over the limit, so that a larger file shows up as a size above
  // kMaxMetafileBytes.
  const auto bytes = SourceBytes(source, storage, kMaxMetafileBytes + 1);
  if (!bytes.Ok()) return TResult::Fail(bytes.Error());
  if (bytes.Value().size() > kMaxMetafileBytes) return TResult::Fail("metafile too large");
  const TDecoded<THeader> header = ReadHeader(bytes.Value());
  if (!header.Ok()) return TResult::Fail(header.Error());
  const TMetafile metafile = Load(bytes.Value(), header.Value());
  if (!metafile) return TResult::Fail("damaged metafile");
  TBitmap onWhite, onBlack;
  if (!Play(metafile.get(), target, 0xFFFFFF, onWhite) ||
      !Play(metafile.get(), target, 0x000000, onBlack))
    return TResult::Fail("metafile could not be drawn");
  TPicture picture{std::move(onBlack), {}};
  const size_t n = static_cast<size_t>(target.Width) * target.Height;
  picture.Alpha.resize(n);
  bool opaque = true;
  for (size_t i = 0; i < n; ++i) {
    const TPixel w = onWhite.Data()[i];
    TPixel& b = picture.Bitmap.Data()[i];
    // spread is the largest per-channel amount by which white exceeds black, floored at 0.
    uint32_t spread = 0;
    for (int shift = 0; shift <= 16; shift += 8)
      spread = std::max(spread,
                        ((w >> shift) & 0xFF) - std::min((w >> shift) & 0xFF, (b >> shift) & 0xFF));
    // Untouched background (white 255, black 0) gives alpha 0; opaque ink (equal values) gives
    // 255; white 191 against black 64 gives 255-127 = 128.
    const uint32_t a = 255 - spread;
    picture.Alpha[i] = static_cast<uint8_t>(a);
    opaque = opaque && a == 255;
    // On black the colour is premultiplied; the picture holds it unblended.
    TPixel colour = 0;
    if (a > 0)
      for (int shift = 0; shift <= 16; shift += 8)
        colour |= std::min<uint32_t>(255, (((b >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
    b = colour;
  }
  // A fully opaque picture carries no Alpha.
  if (opaque) picture.Alpha.clear();
  return picture;
}
