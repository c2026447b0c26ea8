// HEIF and HEIC through libheif: the primary image with its alpha. A file
// turns its picture by transformations (which libheif applies) or by an EXIF
// orientation, or both (phones write both, alike). With an EXIF orientation
// other than 1 the picture comes as stored and the loader turns it by that
// orientation, like a JPEG; otherwise libheif's transformations apply.
//
// libheif is loaded when a HEIF file is read rather than linked: with the
// codecs it brings (libde265, x265, aom, dav1d) it cost every start of the
// program about 4 ms, a twentieth of a large JPEG's load. Once loaded, its
// codecs stay, so a later load costs next to nothing.
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/DynamicLibrary.h"
#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"

namespace {

// The libheif calls this decoder makes.
struct THeifLibrary {
  TDynamicLibrary Library;
  decltype(&heif_check_filetype) CheckFiletype = nullptr;
  decltype(&heif_context_alloc) ContextAlloc = nullptr;
  decltype(&heif_context_free) ContextFree = nullptr;
  decltype(&heif_context_set_maximum_image_size_limit) SetMaximumImageSizeLimit = nullptr;
  decltype(&heif_context_read_from_memory_without_copy) ReadFromMemory = nullptr;
  decltype(&heif_context_get_primary_image_handle) GetPrimaryImageHandle = nullptr;
  decltype(&heif_image_handle_release) HandleRelease = nullptr;
  decltype(&heif_image_handle_get_list_of_metadata_block_IDs) MetadataBlockIds = nullptr;
  decltype(&heif_image_handle_get_metadata_size) MetadataSize = nullptr;
  decltype(&heif_image_handle_get_metadata) Metadata = nullptr;
  decltype(&heif_image_handle_get_width) HandleWidth = nullptr;
  decltype(&heif_image_handle_get_height) HandleHeight = nullptr;
  decltype(&heif_image_handle_get_ispe_width) IspeWidth = nullptr;
  decltype(&heif_image_handle_get_ispe_height) IspeHeight = nullptr;
  decltype(&heif_image_handle_has_alpha_channel) HasAlphaChannel = nullptr;
  decltype(&heif_image_handle_get_luma_bits_per_pixel) LumaBitsPerPixel = nullptr;
  decltype(&heif_decoding_options_alloc) DecodingOptionsAlloc = nullptr;
  decltype(&heif_decoding_options_free) DecodingOptionsFree = nullptr;
  decltype(&heif_decode_image) DecodeImage = nullptr;
  decltype(&heif_image_release) ImageRelease = nullptr;
  decltype(&heif_image_get_width) ImageWidth = nullptr;
  decltype(&heif_image_get_height) ImageHeight = nullptr;
  decltype(&heif_image_has_channel) HasChannel = nullptr;
  decltype(&heif_image_get_plane_readonly) PlaneReadonly = nullptr;
  decltype(&heif_image_get_bits_per_pixel_range) BitsPerPixelRange = nullptr;

  // Loads libheif and binds every call; false when any is missing.
  bool Load() {
    if (!Library.Load("libheif.so.1")) return false;
    bool all = true;
    auto bind = [&](auto& call, const char* name) {
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(Library.Symbol(name));
      all = all && call != nullptr;
    };
    bind(CheckFiletype, "heif_check_filetype");
    bind(ContextAlloc, "heif_context_alloc");
    bind(ContextFree, "heif_context_free");
    bind(SetMaximumImageSizeLimit, "heif_context_set_maximum_image_size_limit");
    bind(ReadFromMemory, "heif_context_read_from_memory_without_copy");
    bind(GetPrimaryImageHandle, "heif_context_get_primary_image_handle");
    bind(HandleRelease, "heif_image_handle_release");
    bind(MetadataBlockIds, "heif_image_handle_get_list_of_metadata_block_IDs");
    bind(MetadataSize, "heif_image_handle_get_metadata_size");
    bind(Metadata, "heif_image_handle_get_metadata");
    bind(HandleWidth, "heif_image_handle_get_width");
    bind(HandleHeight, "heif_image_handle_get_height");
    bind(IspeWidth, "heif_image_handle_get_ispe_width");
    bind(IspeHeight, "heif_image_handle_get_ispe_height");
    bind(HasAlphaChannel, "heif_image_handle_has_alpha_channel");
    bind(LumaBitsPerPixel, "heif_image_handle_get_luma_bits_per_pixel");
    bind(DecodingOptionsAlloc, "heif_decoding_options_alloc");
    bind(DecodingOptionsFree, "heif_decoding_options_free");
    bind(DecodeImage, "heif_decode_image");
    bind(ImageRelease, "heif_image_release");
    bind(ImageWidth, "heif_image_get_width");
    bind(ImageHeight, "heif_image_get_height");
    bind(HasChannel, "heif_image_has_channel");
    bind(PlaneReadonly, "heif_image_get_plane_readonly");
    bind(BitsPerPixelRange, "heif_image_get_bits_per_pixel_range");
    return all;
  }
};

struct THeifDeleter {
  const THeifLibrary* Heif = nullptr;
  void operator()(heif_context* c) const { Heif->ContextFree(c); }
  void operator()(heif_image_handle* h) const { Heif->HandleRelease(h); }
  void operator()(heif_image* i) const { Heif->ImageRelease(i); }
  void operator()(heif_decoding_options* o) const { Heif->DecodingOptionsFree(o); }
};
template <class T>
using THeif = std::unique_ptr<T, THeifDeleter>;

// An open file and its primary image. `storage` holds the bytes of a file.
// The library comes first: it goes last.
struct THeifFile {
  THeifLibrary Heif;
  std::vector<uint8_t> Storage;
  THeif<heif_context> Context{nullptr, {&Heif}};
  THeif<heif_image_handle> Primary{nullptr, {&Heif}};
};

TDecoded<int> Open(const TPictureSource& source, const TDecodeLimits& limits, THeifFile& file) {
  const THeifLibrary& heif = file.Heif;
  if (!file.Heif.Load())
    return TDecoded<int>::Fail("HEIF needs libheif.so.1, which cannot be loaded");
  const auto read = SourceBytes(source, file.Storage);
  if (!read.Ok()) return TDecoded<int>::Fail(read.Error());
  const std::span<const uint8_t> bytes = read.Value();
  if (bytes.size() < 12 ||
      heif.CheckFiletype(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 64))) ==
          heif_filetype_no)
    return TDecoded<int>::Fail("not a HEIF file");
  file.Context.reset(heif.ContextAlloc());
  if (!file.Context) return TDecoded<int>::Fail("out of memory");
  // libheif refuses larger images itself, before decoding them.
  heif.SetMaximumImageSizeLimit(file.Context.get(), limits.MaxSide);
  heif_error e = heif.ReadFromMemory(file.Context.get(), bytes.data(), bytes.size(), nullptr);
  if (e.code != heif_error_Ok) return TDecoded<int>::Fail(e.message);
  heif_image_handle* primary = nullptr;
  e = heif.GetPrimaryImageHandle(file.Context.get(), &primary);
  if (e.code != heif_error_Ok) return TDecoded<int>::Fail(e.message);
  file.Primary.reset(primary);
  return 0;
}

// The orientation in the image's EXIF block: four bytes give the offset of
// the TIFF header within the rest.
int Orientation(const THeifLibrary& heif, const heif_image_handle* h) {
  heif_item_id id = 0;
  if (heif.MetadataBlockIds(h, "Exif", &id, 1) < 1) return 1;
  const size_t size = heif.MetadataSize(h, id);
  if (size < 4 || size > (1 << 20)) return 1;
  std::vector<uint8_t> block(size);
  if (heif.Metadata(h, id, block.data()).code != heif_error_Ok) return 1;
  const uint32_t skip = uint32_t{block[0]} << 24 | block[1] << 16 | block[2] << 8 | block[3];
  if (skip > size - 4) return 1;
  return ExifBlockOrientation(std::vector<uint8_t>(block.begin() + 4 + skip, block.end()));
}

// The size DecodeHeif gives: as stored when an EXIF orientation turns it.
TSize SizeOf(const THeifLibrary& heif, const heif_image_handle* h) {
  if (Orientation(heif, h) != 1) return {heif.IspeWidth(h), heif.IspeHeight(h)};
  return {heif.HandleWidth(h), heif.HandleHeight(h)};
}

// One plane of a decoded picture: 8-bit samples, or 16-bit words holding
// `Bits` bits each.
struct TPlane {
  const uint8_t* Data = nullptr;
  int Stride = 0;
  int Bits = 8;
};

// The plane of `channel`, when it covers `size`.
bool Plane(const THeifLibrary& heif, const heif_image* image, heif_channel channel, TSize size,
           TPlane& plane) {
  plane.Data = heif.PlaneReadonly(image, channel, &plane.Stride);
  plane.Bits = heif.BitsPerPixelRange(image, channel);
  const int bytes = plane.Bits > 8 ? 2 : 1;
  return plane.Data != nullptr && plane.Bits >= 1 && plane.Bits <= 16 &&
         heif.ImageWidth(image, channel) >= size.Width &&
         heif.ImageHeight(image, channel) >= size.Height && plane.Stride >= size.Width * bytes;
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
    out[x] = (first ? 0 : out[x]) | static_cast<TPixel>(std::min(v >> down, 255)) << shift;
  }
}

}  // namespace

int HeifOrientation(const TPictureSource& source) {
  THeifFile file;
  if (!Open(source, {}, file).Ok()) return 1;
  return Orientation(file.Heif, file.Primary.get());
}

TDecoded<TSize> ReadHeifSize(const TPictureSource& source) {
  THeifFile file;
  if (auto o = Open(source, {}, file); !o.Ok()) return TDecoded<TSize>::Fail(o.Error());
  return SizeOf(file.Heif, file.Primary.get());
}

TDecoded<TSize> DecodeHeifRows(const TPictureSource& source, TRowSink& sink,
                               const TDecodeLimits& limits) {
  THeifFile file;
  if (auto o = Open(source, limits, file); !o.Ok()) return TDecoded<TSize>::Fail(o.Error());
  const THeifLibrary& heif = file.Heif;
  const TSize size = SizeOf(heif, file.Primary.get());
  if (auto e = CheckPictureSize(size.Width, size.Height, limits)) return TDecoded<TSize>::Fail(*e);
  const bool alpha = heif.HasAlphaChannel(file.Primary.get());
  // libheif holds the decoded planes (4:2:0 as cameras write, 1.5 samples a
  // pixel, and alpha) and the planar RGB it converts them to (3 samples, and
  // alpha), with two bytes a sample deeper than 8 bits: in half bytes a pixel.
  const int64_t sample = heif.LumaBitsPerPixel(file.Primary.get()) > 8 ? 2 : 1;
  const int64_t perPixel = sample * (alpha ? 13 : 9);
  if (auto e =
          CheckHeldBytes(int64_t{size.Width} * size.Height * perPixel / 2, "HEIF picture", limits))
    return TDecoded<TSize>::Fail(*e);
  const THeif<heif_decoding_options> options(heif.DecodingOptionsAlloc(), {&heif});
  if (!options) return TDecoded<TSize>::Fail("out of memory");
  options->ignore_transformations = Orientation(heif, file.Primary.get()) != 1;
  // Planes rather than interleaved pixels: libheif (1.15) converts every
  // picture to planar RGB first, and interleaving would cost it a pass and a
  // second whole copy; the rows are interleaved here, one at a time. Its
  // YCbCr planes would cost as much: it makes them from the RGB ones.
  heif_image* decoded = nullptr;
  const heif_error e = heif.DecodeImage(file.Primary.get(), &decoded, heif_colorspace_RGB,
                                        heif_chroma_444, options.get());
  if (e.code != heif_error_Ok) return TDecoded<TSize>::Fail(e.message);
  const THeif<heif_image> image(decoded, {&heif});
  const int w = heif.ImageWidth(image.get(), heif_channel_R);
  const int h = heif.ImageHeight(image.get(), heif_channel_R);
  if (w <= 0 || h <= 0 || w > size.Width || h > size.Height)
    return TDecoded<TSize>::Fail("HEIF image has no pixels");
  const bool hasAlpha = heif.HasChannel(image.get(), heif_channel_Alpha);
  TPlane planes[4];
  const heif_channel channels[4] = {heif_channel_R, heif_channel_G, heif_channel_B,
                                    heif_channel_Alpha};
  for (int i = 0; i < (hasAlpha ? 4 : 3); ++i)
    if (!Plane(heif, image.get(), channels[i], {w, h}, planes[i]))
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
