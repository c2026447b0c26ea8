// The HEIF decoder reads libheif's colour planes row by row: its pictures
// must equal libheif's own interleaved output for every layout a file can
// have. The files are encoded here with libheif's encoder.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/PictureDecoder.h"

#if defined(__SANITIZE_ADDRESS__)
// x265, libheif's encoder that makes the files here, leaks 1168 bytes in
// each x265_encoder_open.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
#endif

namespace {

// One overload per libheif type, so that THeif<T> releases each object with its matching libheif
// call.
struct THeifDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
  void operator()(heif_image* i) const { heif_image_release(i); }
  void operator()(heif_encoder* e) const { heif_encoder_release(e); }
  void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
  void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};
template <class T>
using THeif = std::unique_ptr<T, THeifDeleter>;

struct TLayout {
  const char* Name;
  int Width, Height;
  // Chroma also decides between one grey Y plane and three RGB planes.
  const char* Chroma;  // the encoder's subsampling; "" for a grey picture
  heif_matrix_coefficients Matrix;
  bool FullRange;
  int Bits;
  bool Alpha;
  bool Premultiplied = false;
  heif_orientation Orientation = heif_orientation_normal;
};

// Smooth colours (so that lossy coding keeps them close) that differ in
// every channel, and an alpha ramp.
int Sample(int channel, int x, int y, const TLayout& l) {
  // Each channel ramps from 0 to max. Channel 0 runs across the width: at 8 bits and 64 wide, x =
  // 63 gives 255. Channel 3 uses x + 2y over its largest value, (Width - 1) + 2(Height - 1) =
  // Width + 2 * Height - 3. Every side must be larger than 1, or a divisor is zero.
  const int max = (1 << l.Bits) - 1;
  switch (channel) {
    case 0:
      return max * x / (l.Width - 1);
    case 1:
      return max * y / (l.Height - 1);
    case 2:
      return max - max * (x + y) / (l.Width + l.Height - 2);
    default:
      return max * (x + 2 * y) / (l.Width + 2 * l.Height - 3);
  }
}

// The writer callback. The context is ignored, and each chunk of output is appended to the vector
// passed to heif_context_write.
heif_error Append(heif_context*, const void* data, size_t size, void* out) {
  auto& bytes = *static_cast<std::vector<uint8_t>*>(out);
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void AddPlane(heif_image* image, heif_channel channel, int value, const TLayout& l) {
  // An ASSERT here returns only from AddPlane; the rest of Encode still runs.
  ASSERT_EQ(heif_image_add_plane(image, channel, l.Width, l.Height, l.Bits).code, heif_error_Ok);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, channel, &stride);
  ASSERT_NE(plane, nullptr);
  for (int y = 0; y < l.Height; ++y)
    for (int x = 0; x < l.Width; ++x) {
      const int v = Sample(value, x, y, l);
      // Rows start at multiples of stride, which may be wider than the row's samples.
      uint8_t* at = plane + static_cast<size_t>(y) * stride;
      if (l.Bits > 8) {
        // Deeper samples take two bytes each, copied in the host's byte order.
        const uint16_t word = static_cast<uint16_t>(v);
        std::memcpy(at + 2 * x, &word, 2);
      } else {
        at[x] = static_cast<uint8_t>(v);
      }
    }
}

// The layout encoded by libheif (x265), or empty when it has no encoder.
std::vector<uint8_t> Encode(const TLayout& l) {
  const bool grey = l.Chroma[0] == '\0';
  heif_image* raw = nullptr;
  // Planes are always written 4:4:4 or grey; the encoder's "chroma" parameter below sets the
  // subsampling that is stored.
  EXPECT_EQ(
      heif_image_create(l.Width, l.Height, grey ? heif_colorspace_monochrome : heif_colorspace_RGB,
                        grey ? heif_chroma_monochrome : heif_chroma_444, &raw)
          .code,
      heif_error_Ok);
  const THeif<heif_image> image(raw);
  if (grey) {
    AddPlane(image.get(), heif_channel_Y, 0, l);
  } else {
    AddPlane(image.get(), heif_channel_R, 0, l);
    AddPlane(image.get(), heif_channel_G, 1, l);
    AddPlane(image.get(), heif_channel_B, 2, l);
  }
  if (l.Alpha) AddPlane(image.get(), heif_channel_Alpha, 3, l);
  heif_image_set_premultiplied_alpha(image.get(), l.Premultiplied);

  const THeif<heif_context> context(heif_context_alloc());
  heif_encoder* encoder = nullptr;
  // Without an HEVC encoder the empty result makes the test skip.
  if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code !=
      heif_error_Ok)
    return {};
  const THeif<heif_encoder> owned(encoder);
  // Lossy at quality 90, which the test's tolerance of 24 levels per channel allows for.
  heif_encoder_set_lossy_quality(encoder, 90);
  if (!grey) heif_encoder_set_parameter_string(encoder, "chroma", l.Chroma);
  // The image's profile is the one written; the options' alone is not.
  const THeif<heif_color_profile_nclx> nclx(heif_nclx_color_profile_alloc());
  heif_nclx_color_profile_set_matrix_coefficients(nclx.get(), l.Matrix);
  nclx->full_range_flag = l.FullRange;
  heif_image_set_nclx_color_profile(image.get(), nclx.get());
  const THeif<heif_encoding_options> options(heif_encoding_options_alloc());
  options->output_nclx_profile = nclx.get();
  // Zero here keeps the nclx profile in the file.
  options->macOS_compatibility_workaround_no_nclx_profile = 0;
  // The orientation is recorded in the file, so a decoder must turn the picture; the test expects
  // width and height swapped.
  options->image_orientation = l.Orientation;
  EXPECT_EQ(
      heif_context_encode_image(context.get(), image.get(), encoder, options.get(), nullptr).code,
      heif_error_Ok);
  std::vector<uint8_t> bytes;
  heif_writer writer{1, Append};
  EXPECT_EQ(heif_context_write(context.get(), &writer, &bytes).code, heif_error_Ok);
  return bytes;
}

// libheif's own decoding of the file to 8-bit interleaved pixels,
// 0xAARRGGBB with alpha (else 0x00RRGGBB).
TBitmap Interleaved(const std::vector<uint8_t>& bytes, bool alpha) {
  const THeif<heif_context> context(heif_context_alloc());
  // Reading without a copy needs bytes to outlive the context, which is released before this
  // function returns.
  EXPECT_EQ(
      heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr)
          .code,
      heif_error_Ok);
  heif_image_handle* handle = nullptr;
  EXPECT_EQ(heif_context_get_primary_image_handle(context.get(), &handle).code, heif_error_Ok);
  const THeif<heif_image_handle> primary(handle);
  heif_image* decoded = nullptr;
  EXPECT_EQ(
      heif_decode_image(primary.get(), &decoded, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
          .code,
      heif_error_Ok);
  const THeif<heif_image> image(decoded);
  int stride = 0;
  const uint8_t* plane =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
  // 8-bit output is expected even for 10-bit files, because 8-bit interleaved RGB or RGBA is what
  // is asked for.
  EXPECT_EQ(heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved), 8);
  TBitmap out(w, h);
  // Three bytes a pixel, or four with alpha last.
  const int step = alpha ? 4 : 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = plane + static_cast<size_t>(y) * stride + x * step;
      out.At(x, y) =
          (alpha ? TPixel{p[3]} << 24 : 0) | TPixel{p[0]} << 16 | TPixel{p[1]} << 8 | p[2];
    }
  return out;
}

// Red, green, blue and alpha in a 0xAARRGGBB pixel.
int Channel(TPixel p, int channel) {
  // The channel numbers match Sample's, so alpha is channel 3, in the top byte.
  constexpr int kShifts[] = {16, 8, 0, 24};
  return static_cast<int>((p >> kShifts[channel]) & 0xFF);
}

TEST(HeifPlanes, EqualLibheifsInterleavedPictures) {
  const TLayout layouts[] = {
      {"4:2:0, BT.601, full range", 64, 48, "420", heif_matrix_coefficients_ITU_R_BT_601_6, true, 8,
       false},
      {"4:2:0, BT.709, limited range, odd sides", 37, 23, "420",
       heif_matrix_coefficients_ITU_R_BT_709_5, false, 8, false},
      {"4:4:4, BT.709, full range", 40, 30, "444", heif_matrix_coefficients_ITU_R_BT_709_5, true, 8,
       false},
      {"4:2:2, BT.2020, limited range", 41, 30, "422",
       heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance, false, 8, false},
      {"grey", 33, 17, "", heif_matrix_coefficients_ITU_R_BT_601_6, true, 8, false},
      {"4:2:0 with alpha, odd sides", 35, 27, "420", heif_matrix_coefficients_ITU_R_BT_601_6, true,
       8, true},
      {"premultiplied alpha", 32, 24, "420", heif_matrix_coefficients_ITU_R_BT_601_6, true, 8, true,
       true},
      {"10 bits, 4:2:0, limited range", 39, 25, "420", heif_matrix_coefficients_ITU_R_BT_709_5,
       false, 10, false},
      {"10 bits with alpha", 30, 20, "444", heif_matrix_coefficients_ITU_R_BT_601_6, true, 10,
       true},
      {"turned a quarter, 4:2:0, odd sides", 37, 21, "420", heif_matrix_coefficients_ITU_R_BT_601_6,
       true, 8, false, false, heif_orientation_rotate_90_cw},
  };
  for (const TLayout& l : layouts) {
    SCOPED_TRACE(l.Name);
    const std::vector<uint8_t> bytes = Encode(l);
    // GTEST_SKIP ends the whole test at the first layout, since no layout can be encoded then.
    if (bytes.empty()) GTEST_SKIP() << "libheif has no HEVC encoder here";
    const TBitmap expected = Interleaved(bytes, l.Alpha);
    const auto decoded = DecodeHeif(TPictureSource::Memory(bytes));
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    const TPicture& picture = decoded.Value();
    ASSERT_EQ(picture.Bitmap.Size(), expected.Size());
    const bool turned = l.Orientation != heif_orientation_normal;
    const TSize shown = turned ? TSize{l.Height, l.Width} : TSize{l.Width, l.Height};
    EXPECT_EQ(picture.Bitmap.Size(), shown);
    // The decoder returns alpha as a separate byte per pixel, present only when the file has it.
    ASSERT_EQ(picture.Alpha.size(), l.Alpha ? expected.Width() * expected.Height() : 0u);
    int mismatches = 0;
    // Far from the picture that was encoded (upright, straight alpha only).
    int far = 0;
    // A turned picture moves pixels away from where they were sampled, and premultiplied alpha
    // changes the stored colours, so only upright straight-alpha pictures are compared with
    // Sample.
    const bool comparable = l.Orientation == heif_orientation_normal && !l.Premultiplied;
    for (int y = 0; y < expected.Height(); ++y)
      for (int x = 0; x < expected.Width(); ++x) {
        const size_t i = static_cast<size_t>(y) * expected.Width() + x;
        const TPixel want = expected.At(x, y);
        // Rebuilds 0xAARRGGBB from the separate alpha so it can be compared with libheif's pixel.
        const TPixel got = (l.Alpha ? TPixel{picture.Alpha[i]} << 24 : 0) | picture.Bitmap.At(x, y);
        // Every mismatch is counted, but only the first three are reported.
        if (got != want && ++mismatches <= 3)
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " for " << want;
        if (!comparable) continue;
        // Drops deeper samples to 8 bits: at 10 bits, 1023 >> 2 gives 255.
        const int down = l.Bits - 8;
        for (int c = 0; c < (l.Alpha ? 4 : 3); ++c) {
          // A grey picture was made from channel 0 alone, so each of its colour channels is
          // compared with that sample.
          const int source = Sample(l.Chroma[0] == '\0' ? 0 : c, x, y, l) >> down;
          if (std::abs(Channel(got, c) - source) > 24) ++far;
        }
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(far, 0) << "the decoded picture is not the one encoded";
  }
}

}  // namespace
