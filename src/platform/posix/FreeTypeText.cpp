// Text through FreeType, faces found through fontconfig. Metrics follow the
// Windows conventions the caption layout expects: the cell height is the
// face's Windows ascent plus descent, the width the sum of hinted advances
// without kerning, and (x, y) is the top-left corner of the cell.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "base/Arith.h"
#include "base/Diagnostics.h"
#include "platform/TextRenderer.h"
#include "platform/portable/TextDecoding.h"
#include "raster/Blend.h"

namespace {

// Windows face names and the kind of face that stands in for them when the
// machine has neither the face nor a metric-compatible alias.
struct TFaceFallback {
  // Lower-case, compared with the requested name after Lower.
  const char* Name;
  // Only serif and monospace entries change what Resolve does; sans-serif is also the answer for
  // unknown names.
  const char* Generic;
};
constexpr TFaceFallback kFaceFallbacks[] = {
    {"ms sans serif", "sans-serif"},
    {"microsoft sans serif", "sans-serif"},
    {"ms shell dlg", "sans-serif"},
    {"ms shell dlg 2", "sans-serif"},
    {"arial", "sans-serif"},
    {"tahoma", "sans-serif"},
    {"verdana", "sans-serif"},
    {"trebuchet ms", "sans-serif"},
    {"small fonts", "sans-serif"},
    {"system", "sans-serif"},
    {"ms serif", "serif"},
    {"times new roman", "serif"},
    {"georgia", "serif"},
    {"book antiqua", "serif"},
    {"courier new", "monospace"},
    {"courier", "monospace"},
    {"lucida console", "monospace"},
    {"fixedsys", "monospace"},
    {"terminal", "monospace"},
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* GenericFor(const std::string& name) {
  const std::string key = Lower(name);
  for (const TFaceFallback& f : kFaceFallbacks)
    if (key == f.Name) return f.Generic;
  return "sans-serif";
}

// Lets TPattern destroy fontconfig patterns on every return path.
struct TPatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternFree>;

// The whole matched pattern is kept so Resolve can read index, weight, slant and synthesis flags
// from it; File stays empty when fontconfig gave no match or no file.
struct TMatch {
  TPattern Pattern;
  std::string File;
};

// Cache key of Resolve; the defaulted comparison orders the map by name, then bold, then italic.
struct TFaceRequest {
  std::string Name;
  bool Bold;
  bool Italic;
  auto operator<=>(const TFaceRequest&) const = default;
};

// A face file, with the styles fontconfig could not give made synthetically.
struct TResolvedFace {
  // Owned by FFiles, not by this struct; copies share it and null means the font draws nothing.
  FT_Face Face = nullptr;
  bool Embolden = false;
  bool Oblique = false;
};

// Left and Top place the bitmap from the pen and the baseline (Top counts upward); Coverage is
// Width * Height bytes of alpha, row by row; Advance is in whole pixels.
struct TGlyph {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int Advance = 0;
  std::vector<uint8_t> Coverage;
};

struct TLineMetrics {
  int Ascent = 0;
  int Descent = 0;
  int UnderlineTop = 0;  // below the baseline
  int UnderlineThickness = 1;
  int StrikeTop = 0;  // above the baseline
  int StrikeThickness = 1;
};

class TFreeTypeText final : public TTextRenderer {
 public:
  // Results are not checked: a null FLibrary makes OpenFile return null, so each font resolves to
  // no face and its text is skipped.
  TFreeTypeText() {
    FT_Init_FreeType(&FLibrary);
    FConfig = FcInitLoadConfigAndFonts();
  }
  ~TFreeTypeText() override {
    // Faces are released before the library that created them.
    for (auto& [key, face] : FFiles) FT_Done_Face(face);
    if (FLibrary) FT_Done_FreeType(FLibrary);
    if (FConfig) FcConfigDestroy(FConfig);
  }
  TFreeTypeText(const TFreeTypeText&) = delete;
  TFreeTypeText& operator=(const TFreeTypeText&) = delete;

  TSize Measure(const TFontSpec& font, std::string_view text) override;
  TRect Draw(TBitmap& target, const TRect& clip, int x, int y, const TFontSpec& font,
             std::string_view text) override;

 private:
  TMatch Match(const char* family, const TFontSpec& font);
  TResolvedFace Resolve(const TFontSpec& font);
  FT_Face OpenFile(const std::string& path, int index);
  int PixelSize(FT_Face face, const TFontSpec& font);
  TLineMetrics Metrics(FT_Face face, int pixels);
  const TGlyph& Glyph(const TResolvedFace& face, int pixels, char32_t c);
  void DrawGlyph(TBitmap& target, const TRect& clip, int x, int y, const TGlyph& g, TPixel color);

  FT_Library FLibrary = nullptr;
  FcConfig* FConfig = nullptr;
  // Opened faces per file and face index, shared by every request that resolves to the same file
  // and freed only in the destructor.
  std::map<std::pair<std::string, int>, FT_Face> FFiles;
  // Holds failures too, with a null Face, so a missing font is looked up and reported once.
  std::map<TFaceRequest, TResolvedFace> FFaces;
  // The flags are part of the key because one FT_Face may render both plain and synthesized
  // glyphs.
  std::map<std::tuple<FT_Face, bool, bool, int, char32_t>, TGlyph> FGlyphs;
  // Counts only rendered glyphs, coverage plus struct size; it returns to 0 whenever FGlyphs is
  // cleared.
  size_t FGlyphBytes = 0;
};

TMatch TFreeTypeText::Match(const char* family, const TFontSpec& font) {
  const TPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Substitution must run before FcFontMatch so the config's aliases and default properties take
  // part in the match.
  FcConfigSubstitute(FConfig, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  TMatch match{TPattern(FcFontMatch(FConfig, pattern.get(), &result)), ""};
  FcChar8* file = nullptr;
  if (match.Pattern && FcPatternGetString(match.Pattern.get(), FC_FILE, 0, &file) == FcResultMatch)
    match.File = reinterpret_cast<const char*>(file);
  return match;
}

// Fontconfig's own aliases come first (they know metric-compatible faces);
// a name it does not know falls to its default sans face, which is wrong for
// serif and fixed-pitch names, so those take their generic family instead.
TResolvedFace TFreeTypeText::Resolve(const TFontSpec& font) {
  const TFaceRequest request{font.Name, font.Bold, font.Italic};
  if (auto it = FFaces.find(request); it != FFaces.end()) return it->second;
  TMatch match = Match(font.Name.c_str(), font);
  const std::string generic = GenericFor(font.Name);
  // Example: "Courier New" on a machine with neither the face nor an alias matches the same file
  // as "sans-serif", so it is matched again as "monospace".
  if (generic != "sans-serif" && match.File == Match("sans-serif", font).File)
    match = Match(generic.c_str(), font);
  TResolvedFace resolved;
  if (!match.File.empty()) {
    FcPattern* m = match.Pattern.get();
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    // Properties the match lacks keep these defaults: face index 0, regular weight, roman slant.
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
    // Fontconfig's synthesis rules mark a face that lacks the style.
    FcPatternGetBool(m, FC_EMBOLDEN, 0, &embolden);
    FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix);
    resolved.Face = OpenFile(match.File, index);
    // Bold is drawn synthetically when fontconfig marked the face for emboldening or the face it
    // gave is lighter than demibold.
    resolved.Embolden = font.Bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
    // Italic is drawn synthetically when fontconfig added a shear matrix or could give only a
    // roman face.
    resolved.Oblique = font.Italic && ((matrix && matrix->xy != 0) || slant == FC_SLANT_ROMAN);
  }
  // Once per font asked for: text in it is not drawn.
  if (resolved.Face == nullptr) {
    ReportFailure("Font", "no font file for '" + font.Name + "'" +
                              (match.File.empty() ? " (fontconfig knows no font)"
                                                  : " (" + match.File + " does not open)") +
                              "; its text is not drawn");
  }
  // Stored even with a null Face, so later calls return at the cache lookup without reporting
  // again.
  FFaces[request] = resolved;
  return resolved;
}

FT_Face TFreeTypeText::OpenFile(const std::string& path, int index) {
  const auto key = std::make_pair(path, index);
  if (auto it = FFiles.find(key); it != FFiles.end()) return it->second;
  FT_Face face = nullptr;
  // A failed open is not cached here, but Resolve caches its outcome, so each request tries the
  // file once.
  if (!FLibrary || FT_New_Face(FLibrary, path.c_str(), index, &face) != 0) return nullptr;
  FFiles[key] = face;
  return face;
}

// The em size in pixels: points at 96 dpi, or a cell height scaled to the em.
// Sizes from a settings file can be anything; past this a glyph would be a
// bitmap of many megabytes.
constexpr int kMaxPixelSize = 2048;

int TFreeTypeText::PixelSize(FT_Face face, const TFontSpec& font) {
  constexpr int kDefaultPoints = 8;
  // Size 0 means 8 points; positive sizes are points, negative ones a cell height in points; the
  // clamp keeps MulDiv's products small.
  const int points = font.Size == 0 ? kDefaultPoints : std::clamp(font.Size, -4096, 4096);
  int pixels;
  if (points > 0) {
    // Example: 10 points at 96 dpi is 10 * 96 / 72, about 13 pixels.
    pixels = MulDiv(points, 96, 72);
  } else {
    const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const int cell = os2 ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
    // Example: Size -12 is a 16-pixel cell; with 2048 units per em and a 2400-unit Windows cell
    // the em is 16 * 2048 / 2400, about 13.7 pixels.
    pixels = MulDiv(MulDiv(-points, 96, 72), face->units_per_EM, std::max(cell, 1));
  }
  // At least 1, so FT_Set_Pixel_Sizes never gets 0.
  return std::clamp(pixels, 1, kMaxPixelSize);
}

TLineMetrics TFreeTypeText::Metrics(FT_Face face, int pixels) {
  // The max guards a face that reports 0 units per em.
  const double scale = static_cast<double>(pixels) / std::max<int>(face->units_per_EM, 1);
  auto px = [&](double units) { return static_cast<int>(std::lround(units * scale)); };
  TLineMetrics m;
  const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The OS/2 table's Windows ascent and descent are both positive; without it the face's descender
  // is negative, hence the sign flip.
  m.Ascent = px(os2 ? os2->usWinAscent : face->ascender);
  m.Descent = px(os2 ? os2->usWinDescent : -face->descender);
  m.UnderlineThickness = std::max(1, px(face->underline_thickness));
  // underline_position is negative below the baseline; after centring the thickness, the clamp
  // keeps the line between 1 pixel below the baseline and the bottom of the cell.
  m.UnderlineTop = std::clamp(px(-face->underline_position) - m.UnderlineThickness / 2, 1,
                              std::max(1, m.Descent - m.UnderlineThickness));
  const bool strike = os2 && os2->yStrikeoutSize > 0;
  m.StrikeThickness = strike ? std::max(1, px(os2->yStrikeoutSize)) : m.UnderlineThickness;
  // Without a strikeout size in the OS/2 table the line sits a third of the ascent above the
  // baseline, as thick as the underline.
  m.StrikeTop = strike ? px(os2->yStrikeoutPosition) : m.Ascent / 3;
  return m;
}

const TGlyph& TFreeTypeText::Glyph(const TResolvedFace& f, int pixels, char32_t c) {
  const auto key = std::make_tuple(f.Face, f.Embolden, f.Oblique, pixels, c);
  if (auto it = FGlyphs.find(key); it != FGlyphs.end()) return it->second;
  // Captions use few glyphs; a cache that grows past this starts again.
  constexpr size_t kMaxCacheBytes = size_t{32} << 20;
  // Clearing happens only here, before an insert, so a reference Glyph returned stays valid until
  // the next Glyph call; std::map inserts move no elements.
  if (FGlyphBytes > kMaxCacheBytes) {
    FGlyphs.clear();
    FGlyphBytes = 0;
  }
  // Inserted before loading, so a character that fails to load or render stays cached with what
  // was filled in and is not tried again.
  TGlyph& g = FGlyphs[key];
  FT_Face face = f.Face;
  // The size is set on each miss because the same face serves every pixel size.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0 ||
      FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0)
    return g;
  FT_GlyphSlot slot = face->glyph;
  if (f.Embolden) FT_GlyphSlot_Embolden(slot);
  if (f.Oblique) FT_GlyphSlot_Oblique(slot);
  // Taken after synthesis, so emboldening widens the advance; 26.6 fixed point rounds by adding
  // 32: 845 / 64 is 13.2, and (845 + 32) >> 6 is 13.
  g.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& b = slot->bitmap;
  g.Left = slot->bitmap_left;
  g.Top = slot->bitmap_top;
  g.Width = static_cast<int>(b.width);
  g.Height = static_cast<int>(b.rows);
  g.Coverage.resize(static_cast<size_t>(g.Width) * g.Height);
  FGlyphBytes += g.Coverage.size() + sizeof(TGlyph);
  for (int y = 0; y < g.Height; ++y) {
    // The pitch can be negative for bottom-up bitmaps; the signed offset keeps it so.
    const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (int x = 0; x < g.Width; ++x)
      g.Coverage[static_cast<size_t>(y) * g.Width + x] = static_cast<uint8_t>(
          b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x]);
  }
  return g;
}

TSize TFreeTypeText::Measure(const TFontSpec& font, std::string_view text) {
  const TResolvedFace face = Resolve(font);
  // No face: size 0 by 0.
  if (!face.Face) return {};
  const int pixels = PixelSize(face.Face, font);
  const TLineMetrics m = Metrics(face.Face, pixels);
  // The height is the whole cell, also for empty text.
  TSize extent{0, m.Ascent + m.Descent};
  for (char32_t c : DecodeText(text)) extent.Width += Glyph(face, pixels, c).Advance;
  return extent;
}

void TFreeTypeText::DrawGlyph(TBitmap& target, const TRect& clip, int x, int y, const TGlyph& g,
                              TPixel color) {
  // The area lies inside the glyph box, so py - y and px - x always index inside Coverage.
  const TRect area = TRect::FromSize(x, y, g.Width, g.Height).Intersected(clip);
  for (int py = area.Top; py < area.Bottom; ++py) {
    TPixel* row = target.Row(py);
    const uint8_t* coverage = g.Coverage.data() + static_cast<size_t>(py - y) * g.Width;
    for (int px = area.Left; px < area.Right; ++px) {
      const uint32_t a = coverage[px - x];
      if (a == 0) continue;
      row[px] = BlendPixel(color, row[px], a);
    }
  }
}

TRect TFreeTypeText::Draw(TBitmap& target, const TRect& clip, int x, int y, const TFontSpec& font,
                          std::string_view text) {
  // Bounding the clip by the bitmap keeps every Row call inside it.
  const TRect area = clip.Intersected(target.Bounds());
  // Far-off starts are dropped before pen positions could overflow.
  constexpr int kFar = 1 << 24;
  // Starts beyond 2^24 pixels are dropped before pen and baseline arithmetic could overflow.
  if (area.IsEmpty() || x > kFar || y > kFar || x < -kFar || y < -kFar) return {};
  const TResolvedFace face = Resolve(font);
  if (!face.Face) return {};
  const int pixels = PixelSize(face.Face, font);
  const TLineMetrics m = Metrics(face.Face, pixels);
  const TPixel color = ColorToPixel(font.Color);
  // y is the top of the cell, so the baseline sits one ascent below it.
  const int baseline = y + m.Ascent;
  TRect ink;
  int pen = x;
  for (char32_t c : DecodeText(text)) {
    const TGlyph& g = Glyph(face, pixels, c);
    // Top counts upward from the baseline, so it is subtracted.
    const TRect box = TRect::FromSize(pen + g.Left, baseline - g.Top, g.Width, g.Height);
    DrawGlyph(target, area, box.Left, box.Top, g, color);
    // The result gathers only drawn parts inside the area, glyphs and then the lines.
    ink = ink.United(box.Intersected(area));
    pen += g.Advance;
  }
  const auto line = [&](int top, int thickness) {
    // The line spans from the start to the final pen, the advance width of the text.
    const TRect r = TRect{x, top, pen, top + thickness}.Intersected(area);
    target.FillRect(r, color);
    ink = ink.United(r);
  };
  if (font.Underline) line(baseline + m.UnderlineTop, m.UnderlineThickness);
  if (font.StrikeOut) line(baseline - m.StrikeTop, m.StrikeThickness);
  // Empty ink becomes a default TRect, so callers get one form for "nothing drawn".
  return ink.IsEmpty() ? TRect{} : ink;
}

}  // namespace

std::unique_ptr<TTextRenderer> CreateTextRenderer() {
  return std::make_unique<TFreeTypeText>();
}
