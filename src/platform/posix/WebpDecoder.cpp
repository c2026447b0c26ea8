// WebP through libwebp: lossy and lossless stills, with their alpha. The
// decoder writes straight into our bitmap; asked for a smaller size it
// scales while it decodes (libwebp's rescaler averages the area), so the
// full-size picture is never held.
#include <webp/decode.h>

#include <algorithm>

#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"

namespace {

// The header fits in the first few dozen bytes; this covers any writer.
constexpr size_t kHeaderBytes = 4096;

std::string StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported WebP (animated?)";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "WebP data cut short";
    default:
      return "corrupt WebP data";
  }
}

TDecoded<TPicture> Decode(const TPictureSource& source, const TSize* scaleTo,
                          const TDecodeLimits& limits) {
  std::vector<uint8_t> storage;
  const auto read = SourceBytes(source, storage);
  if (!read.Ok()) return TDecoded<TPicture>::Fail(read.Error());
  const std::span<const uint8_t> bytes = read.Value();
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return TDecoded<TPicture>::Fail("libwebp version mismatch");
  if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
    return TDecoded<TPicture>::Fail("not a WebP file");
  if (config.input.has_animation) return TDecoded<TPicture>::Fail("animated WebP");
  if (auto e = CheckPictureSize(config.input.width, config.input.height, limits))
    return TDecoded<TPicture>::Fail(*e);
  // Lossless data is decoded into a whole picture of 32-bit pixels before
  // it is scaled; lossy data holds only its alpha plane whole.
  const int64_t area = int64_t{config.input.width} * config.input.height;
  const bool lossless = config.input.format == 2;
  if (auto e = CheckHeldBytes(lossless                 ? 4 * area
                              : config.input.has_alpha ? area
                                                       : 0,
                              lossless ? "lossless WebP" : "WebP alpha", limits))
    return TDecoded<TPicture>::Fail(*e);
  TSize out{config.input.width, config.input.height};
  if (scaleTo) {
    if (auto e = CheckPictureSize(scaleTo->Width, scaleTo->Height, limits))
      return TDecoded<TPicture>::Fail(*e);
    out = *scaleTo;
    config.options.use_scaling = 1;
    config.options.scaled_width = out.Width;
    config.options.scaled_height = out.Height;
  }
  TPicture picture;
  // B, G, R, A bytes are 0xAARRGGBB words on a little-endian machine.
  picture.Bitmap.SetSize(out.Width, out.Height, 0xFF000000);
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(picture.Bitmap.Data());
  config.output.u.RGBA.stride = out.Width * 4;
  config.output.u.RGBA.size = static_cast<size_t>(out.Width) * 4 * out.Height;
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return TDecoded<TPicture>::Fail(StatusText(status));
  picture.Alpha = TakeAlpha(picture.Bitmap);
  return picture;
}

}  // namespace

TDecoded<TSize> ReadWebpSize(const TPictureSource& source) {
  std::vector<uint8_t> storage;
  const auto bytes = SourceBytes(source, storage, kHeaderBytes);
  if (!bytes.Ok()) return TDecoded<TSize>::Fail(bytes.Error());
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.Value().data(), bytes.Value().size(), &width, &height))
    return TDecoded<TSize>::Fail("not a WebP file");
  return TSize{width, height};
}

TDecoded<TPicture> DecodeWebp(const TPictureSource& source, const TDecodeLimits& limits) {
  return Decode(source, nullptr, limits);
}

TDecoded<TPicture> DecodeWebpScaled(const TPictureSource& source, TSize target,
                                    const TDecodeLimits& limits) {
  return Decode(source, &target, limits);
}
