// Text measuring and transparent text output onto bitmaps, as a window's
// canvas offers them: a font by name, size in points, colour and styles.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/Color.h"
#include "base/Geometry.h"
#include "raster/Bitmap.h"

// A font as a canvas holds it. Windows face names ("MS Sans Serif", "Arial",
// "Times New Roman", ...) resolve to the closest installed face.
struct TFontSpec {
  std::string Name = "MS Sans Serif";
  // Points at 96 pixels per inch; a negative size is the character cell
  // height in points, 0 the default size.
  int Size = 8;
  TColor Color = clBlack;  // 0x00BBGGRR
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

class TTextRenderer {
 public:
  virtual ~TTextRenderer() = default;

  // `text` is UTF-8; bytes that are not valid UTF-8 count as Windows-1252.
  // Width: the sum of the characters' advances. Height: the font's cell height
  // (ascent plus descent), the same for every text in that font.
  [[nodiscard]] virtual TSize Measure(const TFontSpec& font, std::string_view text) = 0;

  // Writes `text` with the top-left corner of its cell at (x, y), in the
  // font's colour, with no background, touching only pixels inside `clip`
  // and the bitmap. Edges are anti-aliased onto what is there. Returns the
  // bounds of the pixels it may have changed: the ink, which can reach past
  // the cell (the hook of a "j", an italic overhang), inside `clip` and the
  // bitmap.
  virtual TRect Draw(TBitmap& target, const TRect& clip, int x, int y, const TFontSpec& font,
                     std::string_view text) = 0;
};

// The platform's renderer. Faces and glyphs are cached inside it, so one
// instance should live as long as its user draws text.
[[nodiscard]] std::unique_ptr<TTextRenderer> CreateTextRenderer();
