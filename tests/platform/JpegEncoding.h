// JPEG files made by libjpeg for the decoder tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <vector>

#include "raster/Bitmap.h"

// The layouts EncodeJpeg can write: 4:4:4 or 4:2:0 colour, grey, or four-component CMYK.
enum TJpegKind { jkColor444, jkColor420, jkGray, jkAdobeCmyk };

// Encodes `b` at quality 100, progressive on request; CMYK stores the
// inverted ink values that Adobe applications write.
inline std::vector<uint8_t> EncodeJpeg(const TBitmap& b, TJpegKind kind, bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  // libjpeg allocates `data` with malloc and grows it while it writes; it is copied out and freed
  // at the end.
  jpeg_mem_dest(&info, &data, &size);
  info.image_width = b.Width();
  info.image_height = b.Height();
  // Grey takes 1 component, CMYK 4 and RGB 3, and `row` below is sized by the same count.
  info.input_components = kind == jkGray ? 1 : kind == jkAdobeCmyk ? 4 : 3;
  info.in_color_space = kind == jkGray ? JCS_GRAYSCALE : kind == jkAdobeCmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE forces baseline-compatible quantization tables.
  jpeg_set_quality(&info, 100, TRUE);
  const int sampling = kind == jkColor420 ? 2 : 1;
  // Only component 0 (luminance) is set, so the chroma components stay at 1 x 1: 2 gives 4:2:0,
  // and 1 gives 4:4:4 in place of the default 2 x 2.
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = sampling;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(b.Width()) * info.input_components);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const TPixel p = b.At(x, y);
      const auto r = static_cast<uint8_t>(p >> 16), g = static_cast<uint8_t>(p >> 8),
                 bl = static_cast<uint8_t>(p);
      uint8_t* out = &row[static_cast<size_t>(x) * info.input_components];
      if (kind == jkGray) {
        // Grey keeps only the green byte, which is what the decoder tests expect back.
        out[0] = g;
      } else if (kind == jkAdobeCmyk) {
        out[0] = r, out[1] = g, out[2] = bl, out[3] = 255;  // inverted, no black ink
      } else {
        out[0] = r, out[1] = g, out[2] = bl;
      }
    }
    JSAMPROW p = row.data();
    // One row is written per call, reusing the same buffer for every row.
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}
