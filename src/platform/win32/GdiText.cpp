// Text through GDI. The font comes from CreateFontIndirectW with grey-level
// anti-aliasing; text is drawn white on black into a DIB section the size
// of the part of the target it can reach, and each grey value is the
// coverage with which the font's colour is blended onto the target. The cell
// and advances are GDI's own, so (x, y) is the top-left corner of the cell.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>

#include "platform/TextRenderer.h"
#include "platform/portable/TextDecoding.h"
#include "raster/Blend.h"

namespace {

// Windows face names and how GDI should pick a stand-in when the face is not
// installed. The raster faces (a few bitmap sizes, no anti-aliasing) give way
// to the TrueType faces drawn on their metrics.
struct TFaceHint {
  const char* Name;
  const wchar_t* Face;  // null: the name as given
  BYTE PitchAndFamily;
};
constexpr TFaceHint kFaceHints[] = {
    {"ms sans serif", L"Microsoft Sans Serif", VARIABLE_PITCH | FF_SWISS},
    {"ms serif", L"Times New Roman", VARIABLE_PITCH | FF_ROMAN},
    {"courier", L"Courier New", FIXED_PITCH | FF_MODERN},
    {"small fonts", L"Arial", VARIABLE_PITCH | FF_SWISS},
    {"system", L"Microsoft Sans Serif", VARIABLE_PITCH | FF_SWISS},
    {"fixedsys", L"Courier New", FIXED_PITCH | FF_MODERN},
    {"terminal", L"Courier New", FIXED_PITCH | FF_MODERN},
    {"microsoft sans serif", nullptr, VARIABLE_PITCH | FF_SWISS},
    {"arial", nullptr, VARIABLE_PITCH | FF_SWISS},
    {"tahoma", nullptr, VARIABLE_PITCH | FF_SWISS},
    {"verdana", nullptr, VARIABLE_PITCH | FF_SWISS},
    {"times new roman", nullptr, VARIABLE_PITCH | FF_ROMAN},
    {"georgia", nullptr, VARIABLE_PITCH | FF_ROMAN},
    {"courier new", nullptr, FIXED_PITCH | FF_MODERN},
    {"lucida console", nullptr, FIXED_PITCH | FF_MODERN},
};

// The em or cell height in pixels: sizes from a settings file can be
// anything; past this one character would be a bitmap of many megabytes.
constexpr int kMaxPixelSize = 2048;
// Far-off starts are dropped before GDI's coordinate range is reached.
constexpr int kFar = 1 << 24;
// Fonts kept; captions use one or two.
constexpr size_t kMaxFonts = 32;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::wstring Utf16(std::string_view text) {
  std::wstring out;
  for (char32_t c : DecodeText(text)) {
    if (c < 0x10000) {
      out.push_back(static_cast<wchar_t>(c));
    } else {
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

LOGFONTW LogFont(const TFontSpec& font) {
  LOGFONTW lf{};
  constexpr int kDefaultPoints = 8;
  const int points = font.Size == 0 ? kDefaultPoints : std::clamp(font.Size, -4096, 4096);
  const int pixels = std::clamp(MulDiv(points < 0 ? -points : points, 96, 72), 1, kMaxPixelSize);
  // Negative: the em height (points); positive: the cell height.
  lf.lfHeight = points > 0 ? -pixels : pixels;
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Italic;
  lf.lfUnderline = font.Underline;
  lf.lfStrikeOut = font.StrikeOut;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  std::wstring face = Utf16(font.Name);
  const std::string key = Lower(font.Name);
  for (const TFaceHint& hint : kFaceHints)
    if (key == hint.Name) {
      if (hint.Face) face = hint.Face;
      lf.lfPitchAndFamily = hint.PitchAndFamily;
    }
  face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

struct TObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using TFontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, TObjectDeleter>;
using TBitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TObjectDeleter>;

struct TDcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using TDcHandle = std::unique_ptr<std::remove_pointer_t<HDC>, TDcDeleter>;

// An object selected into a device context until the end of the scope.
class TSelection {
 public:
  TSelection(HDC dc, HGDIOBJ object) : FDc(dc), FOld(SelectObject(dc, object)) {}
  ~TSelection() { SelectObject(FDc, FOld); }
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;

 private:
  HDC FDc;
  HGDIOBJ FOld;
};

using TFontKey = std::tuple<std::string, int, bool, bool, bool, bool>;

class TGdiText final : public TTextRenderer {
 public:
  TSize Measure(const TFontSpec& font, std::string_view text) override;
  TRect Draw(TBitmap& target, const TRect& clip, int x, int y, const TFontSpec& font,
             std::string_view text) override;

 private:
  HFONT Font(const TFontSpec& font);

  std::map<TFontKey, TFontHandle> FFonts;
  // Declared after the fonts: the context goes first, then what it held.
  TDcHandle FDc{CreateCompatibleDC(nullptr)};
};

HFONT TGdiText::Font(const TFontSpec& font) {
  const TFontKey key{font.Name, font.Size, font.Bold, font.Italic, font.Underline, font.StrikeOut};
  if (auto it = FFonts.find(key); it != FFonts.end()) return it->second.get();
  // Fonts are selected only while in use, so any of them may go.
  if (FFonts.size() >= kMaxFonts) FFonts.clear();
  const LOGFONTW lf = LogFont(font);
  TFontHandle handle(CreateFontIndirectW(&lf));
  HFONT result = handle.get();
  if (result) FFonts[key] = std::move(handle);
  return result;
}

TSize TGdiText::Measure(const TFontSpec& font, std::string_view text) {
  HFONT handle = Font(font);
  if (!FDc || !handle) return {};
  const TSelection selected(FDc.get(), handle);
  TEXTMETRICW metrics{};
  GetTextMetricsW(FDc.get(), &metrics);
  const std::wstring wide = Utf16(text);
  SIZE size{};
  if (!wide.empty())
    GetTextExtentPoint32W(FDc.get(), wide.data(), static_cast<int>(wide.size()), &size);
  return {static_cast<int>(size.cx), static_cast<int>(metrics.tmHeight)};
}

TRect TGdiText::Draw(TBitmap& target, const TRect& clip, int x, int y, const TFontSpec& font,
                     std::string_view text) {
  const TRect area = clip.Intersected(target.Bounds());
  if (area.IsEmpty() || x > kFar || y > kFar || x < -kFar || y < -kFar) return {};
  const std::wstring wide = Utf16(text);
  HFONT handle = Font(font);
  if (wide.empty() || !FDc || !handle) return {};
  HDC dc = FDc.get();
  TEXTMETRICW metrics{};
  SIZE size{};
  {
    const TSelection selected(dc, handle);
    GetTextMetricsW(dc, &metrics);
    GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &size);
  }
  // Ink can reach past the cell: a "j" hooks left of the start, an italic
  // leans past the last advance. A cell's height each side covers both.
  const int reach = std::clamp(static_cast<int>(metrics.tmHeight), 1, kMaxPixelSize);
  const TRect box =
      TRect{x - reach, y - reach / 4,
            static_cast<int>(std::min<int64_t>(int64_t{x} + size.cx + reach, INT_MAX)),
            y + static_cast<int>(metrics.tmHeight) + reach / 4}
          .Intersected(area);
  if (box.IsEmpty()) return {};

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = box.Width();
  info.bmiHeader.biHeight = -box.Height();  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const TBitmapHandle dib(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib || !bits) return {};
  {
    const TSelection selectedBitmap(dc, dib.get());
    const TSelection selectedFont(dc, handle);
    std::memset(bits, 0, static_cast<size_t>(box.Width()) * box.Height() * 4);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    TextOutW(dc, x - box.Left, y - box.Top, wide.data(), static_cast<int>(wide.size()));
    GdiFlush();
  }

  const TPixel color = ColorToPixel(font.Color);
  const auto* coverage = static_cast<const uint32_t*>(bits);
  TRect ink;
  for (int py = box.Top; py < box.Bottom; ++py) {
    const uint32_t* in = coverage + static_cast<size_t>(py - box.Top) * box.Width();
    TPixel* row = target.Row(py);
    for (int px = box.Left; px < box.Right; ++px) {
      const uint32_t c = in[px - box.Left];
      const uint32_t a = std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF});
      if (a == 0) continue;
      row[px] = BlendPixel(color, row[px], a);
      ink = ink.United({px, py, px + 1, py + 1});
    }
  }
  return ink.IsEmpty() ? TRect{} : ink;
}

}  // namespace

std::unique_ptr<TTextRenderer> CreateTextRenderer() {
  return std::make_unique<TGdiText>();
}
