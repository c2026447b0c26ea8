#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Fixtures.h"
#include "platform/PictureDecoder.h"
#include "platform/TextRenderer.h"
#include "platform/portable/TextDecoding.h"

namespace {

constexpr TPixel kWhite = 0xFFFFFF;

class TextRenderer : public testing::Test {
 protected:
  std::unique_ptr<TTextRenderer> FText = CreateTextRenderer();

  static TFontSpec Font(int size = 16) {
    TFontSpec f;
    f.Name = "Arial";
    f.Size = size;
    f.Color = 0x0000FF;  // red as 0x00BBGGRR
    return f;
  }

  // Rows and columns of `after` that differ from `before`.
  static TRect Changed(const TBitmap& before, const TBitmap& after) {
    TRect r{after.Width(), after.Height(), 0, 0};
    for (int y = 0; y < after.Height(); ++y)
      for (int x = 0; x < after.Width(); ++x)
        if (before.At(x, y) != after.At(x, y))
          r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
               std::max(r.Bottom, y + 1)};
    return r;
  }

  // Rows of `b` inside `span` whose every pixel in [left, right) is `color`.
  static std::vector<int> SolidRows(const TBitmap& b, int left, int right, TPixel color) {
    std::vector<int> rows;
    for (int y = 0; y < b.Height(); ++y) {
      bool solid = true;
      for (int x = left; x < right && solid; ++x) solid = b.At(x, y) == color;
      if (solid) rows.push_back(y);
    }
    return rows;
  }
};

TEST_F(TextRenderer, MeasuresWidthAndCellHeight) {
  const TSize hello = FText->Measure(Font(), "Hello");
  const TSize longer = FText->Measure(Font(), "Hello, world");
  EXPECT_GT(hello.Width, 20);
  EXPECT_GT(longer.Width, hello.Width);
  EXPECT_EQ(longer.Height, hello.Height);  // the cell, whatever the letters
  EXPECT_EQ(FText->Measure(Font(), "..").Height, hello.Height);
  EXPECT_EQ(FText->Measure(Font(), ""), (TSize{0, hello.Height}));
  // 16 points at 96 dpi is a 21-pixel em; the cell is a little taller.
  EXPECT_GE(hello.Height, 21);
  EXPECT_LE(hello.Height, 32);
  EXPECT_GT(FText->Measure(Font(32), "Hello").Width, hello.Width * 3 / 2);

  TFontSpec bold = Font();
  bold.Bold = true;
  EXPECT_GT(FText->Measure(bold, "Hello").Width, hello.Width);
  EXPECT_EQ(FText->Measure(Font(0), "Hello"), FText->Measure(Font(8), "Hello"));
  // A negative size is the cell height (ascent and descent round apart).
  EXPECT_NEAR(FText->Measure(Font(-16), "Hello").Height, 21, 1);
}

TEST_F(TextRenderer, WindowsFaceNamesResolve) {
  for (const char* name :
       {"MS Sans Serif", "Arial", "Times New Roman", "Courier New", "No Such Face At All", ""}) {
    SCOPED_TRACE(name);
    TFontSpec f = Font();
    f.Name = name;
    EXPECT_GT(FText->Measure(f, "Hello").Width, 0);
  }
  TFontSpec mono = Font();
  mono.Name = "Courier New";
  EXPECT_EQ(FText->Measure(mono, "iiii").Width, FText->Measure(mono, "WWWW").Width);
  EXPECT_LT(FText->Measure(Font(), "iiii").Width, FText->Measure(Font(), "WWWW").Width);
}

TEST_F(TextRenderer, DrawsInTheFontColourWithoutBackground) {
  TBitmap before = PatternBitmap(160, 40);
  TBitmap after = before;
  const TSize e = FText->Measure(Font(), "Hxlg");
  FText->Draw(after, after.Bounds(), 10, 5, Font(), "Hxlg");
  const TRect changed = Changed(before, after);
  ASSERT_FALSE(changed.IsEmpty());
  // Ink stays inside the text's cell (one pixel of slack for anti-aliasing).
  EXPECT_GE(changed.Left, 9);
  EXPECT_LE(changed.Right, 10 + e.Width + 1);
  EXPECT_GE(changed.Top, 5);
  EXPECT_LE(changed.Bottom, 5 + e.Height);
  int solid = 0, kept = 0;
  for (int y = changed.Top; y < changed.Bottom; ++y)
    for (int x = changed.Left; x < changed.Right; ++x) {
      solid += after.At(x, y) == 0xFF0000;
      kept += after.At(x, y) == before.At(x, y);
    }
  EXPECT_GT(solid, 20);    // the stems are fully covered
  EXPECT_GT(kept, solid);  // and between them the picture shows through
}

TEST_F(TextRenderer, ClipsToTheRectangleAndTheBitmap) {
  const TBitmap before(80, 30, kWhite);
  TBitmap after = before;
  FText->Draw(after, {0, 0, 30, 12}, 2, 2, Font(), "WWWWWW");
  const TRect changed = Changed(before, after);
  ASSERT_FALSE(changed.IsEmpty());
  EXPECT_LE(changed.Right, 30);
  EXPECT_LE(changed.Bottom, 12);
  // Partly or wholly outside the bitmap: nothing breaks.
  TBitmap small(10, 10, kWhite);
  for (TPoint p : {TPoint{-20, -20}, TPoint{5, 5}, TPoint{100, 100}, TPoint{-5, 3}})
    FText->Draw(small, {-100, -100, 100, 100}, p.X, p.Y, Font(40), "Wg");
  FText->Draw(small, small.Bounds(), 0, 0, Font(), "");
  FText->Draw(small, small.Bounds(), INT_MAX, INT_MIN, Font(), "WW");
  FText->Draw(small, small.Bounds(), INT_MIN, 0, Font(), "WW");
  // Absurd sizes from a settings file are capped, not honoured.
  EXPECT_LT(FText->Measure(Font(INT_MAX), "W").Height, 4096);
  EXPECT_LT(FText->Measure(Font(INT_MIN), "W").Height, 4096);
  SUCCEED();
}

// Draw returns where its ink went, also past the cell (a "j" hooks left of
// the start, an italic leans past the advance), within the clip and bitmap.
TEST_F(TextRenderer, DrawReturnsTheBoundsOfItsInk) {
  struct TCase {
    const char* Name;
    const char* Face;
    const char* Text;
    bool Italic, Underline;
    TRect Clip;
    TPoint At;
  };
  const TRect all{-1000, -1000, 1000, 1000};
  const TCase cases[] = {
      {"plain", "Arial", "Hxlg", false, false, all, {10, 5}},
      {"serif j", "Times New Roman", "jjj", false, false, all, {10, 5}},
      {"italic f", "Times New Roman", "fff", true, false, all, {10, 5}},
      {"underlined italic", "Arial", "Wjf", true, true, all, {10, 5}},
      {"clipped", "Arial", "WWWWWW", false, true, {20, 10, 60, 25}, {10, 5}},
      {"over the bitmap's edges", "Arial", "Wgj", true, false, all, {-8, -6}},
      {"nothing to draw", "Arial", "", false, false, all, {10, 5}},
      {"outside the clip", "Arial", "Wg", false, false, {150, 0, 160, 5}, {10, 5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontSpec f = Font(28);
    f.Name = c.Face;
    f.Italic = c.Italic;
    f.Underline = c.Underline;
    const TBitmap before(160, 60, kWhite);
    TBitmap after = before;
    const TRect ink = FText->Draw(after, c.Clip, c.At.X, c.At.Y, f, c.Text);
    const TRect changed = Changed(before, after);
    if (changed.IsEmpty()) {
      EXPECT_TRUE(ink.IsEmpty());
      continue;
    }
    EXPECT_EQ(ink.United(changed), ink);  // holds every changed pixel
    EXPECT_EQ(ink.Intersected(c.Clip.Intersected(after.Bounds())), ink);
    // and, unclipped, little more: glyph bitmaps may carry an empty edge.
    if (c.Clip != all) continue;
    EXPECT_LE(changed.Left - ink.Left, 2);
    EXPECT_LE(ink.Right - changed.Right, 2);
  }
}

TEST_F(TextRenderer, UnderlineAndStrikeOutDrawFullLines) {
  const TSize e = FText->Measure(Font(), "a b");
  const int x = 4, y = 2;
  auto render = [&](bool underline, bool strike) {
    TFontSpec f = Font();
    f.Underline = underline;
    f.StrikeOut = strike;
    TBitmap b(e.Width + 8, e.Height + 4, kWhite);
    FText->Draw(b, b.Bounds(), x, y, f, "a b");
    return SolidRows(b, x, x + e.Width, 0xFF0000);
  };
  EXPECT_TRUE(render(false, false).empty());
  const std::vector<int> under = render(true, false);
  const std::vector<int> strike = render(false, true);
  ASSERT_FALSE(under.empty());
  ASSERT_FALSE(strike.empty());
  // The underline lies below the strike-out line, both inside the cell.
  EXPECT_GT(under.front(), strike.back());
  EXPECT_LT(under.back(), y + e.Height);
  EXPECT_GT(strike.front(), y + e.Height / 4);
  EXPECT_EQ(render(true, true).size(), under.size() + strike.size());
}

TEST_F(TextRenderer, ItalicAndBoldChangeTheGlyphs) {
  auto render = [&](bool bold, bool italic) {
    TFontSpec f = Font();
    f.Bold = bold;
    f.Italic = italic;
    TBitmap b(100, 30, kWhite);
    FText->Draw(b, b.Bounds(), 2, 2, f, "Hil");
    return b;
  };
  const TBitmap regular = render(false, false);
  EXPECT_NE(render(false, true), regular);
  EXPECT_NE(render(true, false), regular);
  EXPECT_NE(render(true, true), render(true, false));
}

TEST(TextDecoding, Utf8WithWindows1252Fallback) {
  struct TCase {
    std::string Bytes;
    std::u32string Expected;
  };
  const std::vector<TCase> cases = {
      {"abc", U"abc"},
      {"caf\xC3\xA9", U"caf\u00E9"},
      {"\xE2\x82\xAC 5", U"\u20AC 5"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"caf\xE9", U"caf\u00E9"},                // Windows-1252 e acute
      {"\x80\x96", U"\u20AC\u2013"},            // euro sign, en dash
      {"\xC0\xAF", U"\u00C0\u00AF"},            // overlong: two 1252 bytes
      {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},  // surrogate
      {"\xC3", U"\u00C3"},                      // cut sequence
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeText(c.Bytes), c.Expected) << c.Bytes;
}

}  // namespace
