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
  // libheif holds the decoded planes (4:2:0, as cameras write) and then the
  // interleaved picture it converts them to.
  const int64_t sample = heif_image_handle_get_luma_bits_per_pixel(file.Primary.get()) > 8 ? 2 : 1;
  const int64_t perPixel = 3 * sample + (alpha ? 2 * sample + 8 : 6);
  if (auto e =
          CheckHeldBytes(int64_t{size.Width} * size.Height * perPixel / 2, "HEIF picture", limits))
    return TDecoded<TSize>::Fail(*e);
  const std::unique_ptr<heif_decoding_options, TOptionsDeleter> options(
      heif_decoding_options_alloc());
  if (!options) return TDecoded<TSize>::Fail("out of memory");
  options->ignore_transformations = Orientation(file.Primary.get()) != 1;
  heif_image* decoded = nullptr;
  const heif_error e = heif_decode_image(
      file.Primary.get(), &decoded, heif_colorspace_RGB,
      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
  if (e.code != heif_error_Ok) return TDecoded<TSize>::Fail(e.message);
  const THeif<heif_image> image(decoded);
  int stride = 0;
  const uint8_t* plane =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (!plane || w <= 0 || h <= 0 || w > size.Width || h > size.Height)
    return TDecoded<TSize>::Fail("HEIF image has no pixels");
  sink.Begin({w, h}, alpha);
  const int step = alpha ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = plane + static_cast<size_t>(y) * stride;
    TPixel* out = sink.NextRow();
    for (int x = 0; x < w; ++x, in += step)
      out[x] = (alpha ? TPixel{in[3]} << 24 : 0) | TPixel{in[0]} << 16 | TPixel{in[1]} << 8 | in[2];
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
