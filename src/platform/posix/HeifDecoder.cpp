// HEIF and HEIC through libheif: the primary image with its alpha. A file
// turns its picture by transformations (which libheif applies) or by an EXIF
// orientation, or both (phones write both, alike). With an EXIF orientation
// other than 1 the picture comes as stored and the loader turns it by that
// orientation, like a JPEG; otherwise libheif's transformations apply.
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"

namespace {

struct THeifDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
  void operator()(heif_image* i) const { heif_image_release(i); }
};
template <class T>
using THeif = std::unique_ptr<T, THeifDeleter>;

// An open file and its primary image. `storage` holds the bytes of a file.
struct THeifFile {
  std::vector<uint8_t> Storage;
  THeif<heif_context> Context;
  THeif<heif_image_handle> Primary;
};

TDecoded<int> Open(const TPictureSource& source, const TDecodeLimits& limits, THeifFile& file) {
  const auto read = SourceBytes(source, file.Storage);
  if (!read.Ok()) return TDecoded<int>::Fail(read.Error());
  const std::span<const uint8_t> bytes = read.Value();
  if (bytes.size() < 12 ||
      heif_check_filetype(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 64))) ==
          heif_filetype_no)
    return TDecoded<int>::Fail("not a HEIF file");
  file.Context.reset(heif_context_alloc());
  if (!file.Context) return TDecoded<int>::Fail("out of memory");
  // libheif refuses larger images itself, before decoding them.
  heif_context_set_maximum_image_size_limit(file.Context.get(), limits.MaxSide);
  heif_error e = heif_context_read_from_memory_without_copy(file.Context.get(), bytes.data(),
                                                            bytes.size(), nullptr);
  if (e.code != heif_error_Ok) return TDecoded<int>::Fail(e.message);
  heif_image_handle* primary = nullptr;
  e = heif_context_get_primary_image_handle(file.Context.get(), &primary);
  if (e.code != heif_error_Ok) return TDecoded<int>::Fail(e.message);
  file.Primary.reset(primary);
  return 0;
}

// The orientation in the image's EXIF block: four bytes give the offset of
// the TIFF header within the rest.
int Orientation(const heif_image_handle* h) {
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(h, "Exif", &id, 1) < 1) return 1;
  const size_t size = heif_image_handle_get_metadata_size(h, id);
  if (size < 4 || size > (1 << 20)) return 1;
  std::vector<uint8_t> block(size);
  if (heif_image_handle_get_metadata(h, id, block.data()).code != heif_error_Ok) return 1;
  const uint32_t skip = uint32_t{block[0]} << 24 | block[1] << 16 | block[2] << 8 | block[3];
  if (skip > size - 4) return 1;
  return ExifBlockOrientation(std::vector<uint8_t>(block.begin() + 4 + skip, block.end()));
}

// The size DecodeHeif gives: as stored when an EXIF orientation turns it.
TSize SizeOf(const heif_image_handle* h) {
  if (Orientation(h) != 1)
    return {heif_image_handle_get_ispe_width(h), heif_image_handle_get_ispe_height(h)};
  return {heif_image_handle_get_width(h), heif_image_handle_get_height(h)};
}

struct TOptionsDeleter {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// One plane of a decoded picture: 8-bit samples, or 16-bit words holding
// `Bits` bits each.
struct TPlane {
  const uint8_t* Data = nullptr;
  int Stride = 0;
  int Bits = 8;
};

// The plane of `channel`, when it covers `size`.
bool Plane(const heif_image* image, heif_channel channel, TSize size, TPlane& plane) {
  plane.Data = heif_image_get_plane_readonly(image, channel, &plane.Stride);
  plane.Bits = heif_image_get_bits_per_pixel_range(image, channel);
  const int bytes = plane.Bits > 8 ? 2 : 1;
  return plane.Data != nullptr && plane.Bits >= 1 && plane.Bits <= 16 &&
         heif_image_get_width(image, channel) >= size.Width &&
         heif_image_get_height(image, channel) >= size.Height && plane.Stride >= size.Width * bytes;
}

// Puts row `y` of `plane`, as 8-bit values, at bit `shift` of each pixel
// (`first`: the row's first plane, which overwrites the pixels).
void PutRow(const TPlane& plane, int y, int width, int shift, TPixel* out, bool first) {
  const uint8_t* in = plane.Data + static_cast<size_t>(y) * plane.Stride;
  if (plane.Bits <= 8) {
    for (int x = 0; x < width; ++x) out[x] = (first ? 0 : out[x]) | TPixel{in[x]} << shift;
    return;
  }
  // Deeper samples keep their top eight bits, as libheif's own conversion
  // to 8 bits does.
  const int down = plane.Bits - 8;
  for (int x = 0; x < width; ++x) {
    uint16_t v = 0;
    std::memcpy(&v, in + 2 * static_cast<size_t>(x), 2);
    out[x] = (first ? 0 : out[x]) | TPixel{std::min<uint16_t>(v >> down, 255)} << shift;
  }
}

}  // namespace

int HeifOrientation(const TPictureSource& source) {
  THeifFile file;
  if (!Open(source, {}, file).Ok()) return 1;
  return Orientation(file.Primary.get());
}

TDecoded<TSize> ReadHeifSize(const TPictureSource& source) {
  THeifFile file;
  if (auto o = Open(source, {}, file); !o.Ok()) return TDecoded<TSize>::Fail(o.Error());
  return SizeOf(file.Primary.get());
}

TDecoded<TSize> DecodeHeifRows(const TPictureSource& source, TRowSink& sink,
                               const TDecodeLimits& limits) {
  THeifFile file;
  if (auto o = Open(source, limits, file); !o.Ok()) return TDecoded<TSize>::Fail(o.Error());
  const TSize size = SizeOf(file.Primary.get());
  if (auto e = CheckPictureSize(size.Width, size.Height, limits)) return TDecoded<TSize>::Fail(*e);
  const bool alpha = heif_image_handle_has_alpha_channel(file.Primary.get());
  // libheif holds the decoded planes (4:2:0 as cameras write, 1.5 samples a
  // pixel, and alpha) and the planar RGB it converts them to (3 samples, and
  // alpha), with two bytes a sample deeper than 8 bits: in half bytes a pixel.
  const int64_t sample = heif_image_handle_get_luma_bits_per_pixel(file.Primary.get()) > 8 ? 2 : 1;
  const int64_t perPixel = sample * (alpha ? 13 : 9);
  if (auto e =
          CheckHeldBytes(int64_t{size.Width} * size.Height * perPixel / 2, "HEIF picture", limits))
    return TDecoded<TSize>::Fail(*e);
  const std::unique_ptr<heif_decoding_options, TOptionsDeleter> options(
      heif_decoding_options_alloc());
  if (!options) return TDecoded<TSize>::Fail("out of memory");
  options->ignore_transformations = Orientation(file.Primary.get()) != 1;
  // Planes rather than interleaved pixels: libheif (1.15) converts every
  // picture to planar RGB first, and interleaving would cost it a pass and a
  // second whole copy; the rows are interleaved here, one at a time. Its
  // YCbCr planes would cost as much: it makes them from the RGB ones.
  heif_image* decoded = nullptr;
  const heif_error e = heif_decode_image(file.Primary.get(), &decoded, heif_colorspace_RGB,
                                         heif_chroma_444, options.get());
  if (e.code != heif_error_Ok) return TDecoded<TSize>::Fail(e.message);
  const THeif<heif_image> image(decoded);
  const int w = heif_image_get_width(image.get(), heif_channel_R);
  const int h = heif_image_get_height(image.get(), heif_channel_R);
  if (w <= 0 || h <= 0 || w > size.Width || h > size.Height)
    return TDecoded<TSize>::Fail("HEIF image has no pixels");
  const bool hasAlpha = heif_image_has_channel(image.get(), heif_channel_Alpha);
  TPlane planes[4];
  const heif_channel channels[4] = {heif_channel_R, heif_channel_G, heif_channel_B,
                                    heif_channel_Alpha};
  for (int i = 0; i < (hasAlpha ? 4 : 3); ++i)
    if (!Plane(image.get(), channels[i], {w, h}, planes[i]))
      return TDecoded<TSize>::Fail("HEIF image has no pixels");
  sink.Begin({w, h}, hasAlpha);
  for (int y = 0; y < h; ++y) {
    TPixel* out = sink.NextRow();
    PutRow(planes[0], y, w, 16, out, true);
    PutRow(planes[1], y, w, 8, out, false);
    PutRow(planes[2], y, w, 0, out, false);
    if (hasAlpha) PutRow(planes[3], y, w, 24, out, false);
    sink.AddRow();
  }
  return TSize{w, h};
}

TDecoded<TPicture> DecodeHeif(const TPictureSource& source, const TDecodeLimits& limits) {
  TPictureRows rows;
  const auto decoded = DecodeHeifRows(source, rows, limits);
  if (!decoded.Ok()) return TDecoded<TPicture>::Fail(decoded.Error());
  return rows.Take();
}
