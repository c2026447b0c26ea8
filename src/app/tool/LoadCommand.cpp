// load: one picture file through the component's loading, as the slideshow
// would load it into a control of the given size.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

#include "app/tool/Commands.h"
#include "base/Random.h"
#include "platform/PictureDecoder.h"
#include "platform/headless/HeadlessLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "vorelscreen/Vorelscreen.h"

namespace {

// Options as parsed from the command line. The sizes start at -1, and PreviousW stays -1 unless
// --previous is given, so no previous picture is built. Color starts at 0 when --color is absent.
struct TLoadOptions {
  std::string File;
  std::string Out;
  int ControlW = -1;
  int ControlH = -1;
  bool Shrink = false;
  bool Enlarge = false;
  bool PadToClient = false;
  bool Plain = false;
  int PreviousW = -1;
  int PreviousH = -1;
  TColor Color = 0;
};

constexpr std::string_view Command = "load";

// Returns the status it is given, so that a caller can report and return in one statement.
int Fail(const std::string& message, int status) {
  ReportError(Command, message);
  return status;
}

// Decimal or 0x-hex, 0x00BBGGRR.
bool ParseColor(const std::string& text, TColor& color) {
  // A 0x or 0X prefix switches parsing to base 16 and is skipped. The whole remaining text must be
  // digits and the value at most 0xFFFFFF. "0x00FF00" gives 0xFF00, while "0x" alone, "12ab" or
  // "0x1000000" are refused.
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  unsigned long value = 0;
  const auto r = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (r.ec != std::errc() || r.ptr != end || begin == end || value > 0xFFFFFF) return false;
  color = static_cast<TColor>(value);
  return true;
}

// Reports a mistake and returns false.
bool ParseLoadArgs(const TArgs& args, TLoadOptions& o) {
  TOptions options;
  TArgs positional;
  // The four names are switches without values, and there is one positional word, which
  // TakePositional stores as FILE.
  if (!ParseOptions(args, Command,
                    {.Flags = {"shrink", "enlarge", "plain-stretch", "pad-to-client"},
                     .Repeatable = {},
                     .Positional = 1},
                    options, positional) ||
      !TakePositional(positional, Command, 0, "FILE", o.File)) {
    return false;
  }
  o.Shrink = TakeFlag(options, "shrink");
  o.Enlarge = TakeFlag(options, "enlarge");
  o.Plain = TakeFlag(options, "plain-stretch");
  o.PadToClient = TakeFlag(options, "pad-to-client");
  std::string control, previous, color;
  // --control and --out are required and --previous and --color are optional. The leftover check
  // runs last, after every known option has been taken.
  if (!TakeText(options, Command, "control", control) ||
      !TakeOptionalText(options, Command, "previous", previous) ||
      !TakeOptionalText(options, Command, "color", color) ||
      !TakeText(options, Command, "out", o.Out) || !NoOptionsLeft(options, Command)) {
    return false;
  }
  // Both sides are limited to 32767.
  if (!ParseSize(control, 32767, o.ControlW, o.ControlH)) {
    ReportError(Command, "--control must be WxH");
    return false;
  }
  // Parsed only when given, so PreviousW keeps its -1 otherwise.
  if (!previous.empty() && !ParseSize(previous, 32767, o.PreviousW, o.PreviousH)) {
    ReportError(Command, "--previous must be WxH");
    return false;
  }
  if (!color.empty() && !ParseColor(color, o.Color)) {
    ReportError(Command, "--color must be a colour 0x00BBGGRR");
    return false;
  }
  return true;
}

}  // namespace

int LoadCommand(const TArgs& args) {
  TLoadOptions o;
  // Bad arguments give status 2; a failed load or a failed PNG write gives 1.
  if (!ParseLoadArgs(args, o)) return 2;
  THeadlessLoop loop;
  TRandom random;  // loading draws nothing from it
  // The window has the control's size. The component is aligned to the client area with auto-size
  // off, so it keeps that size instead of taking the picture's.
  THeadlessWindow window(o.ControlW, o.ControlH);
  TVorelscreen vs(loop, random);
  vs.SetAutoSize(false);
  vs.SetAlign(alClient);
  vs.SetParent(&window);
  vs.SetColor(o.Color);
  vs.SetShrinkToFit(o.Shrink);
  vs.SetEnlargeToFit(o.Enlarge);
  vs.SetPadToClient(o.PadToClient);
  // As the slideshow does with SmoothStretch=1, its default.
  vs.SetSmoothStretch(!o.Plain);
  // The picture being replaced is a plain bitmap of the --previous size, filled with the
  // background colour.
  if (o.PreviousW > 0) {
    auto previous = std::make_unique<TPictureObject>();
    previous->SetBitmap(TBitmap(o.PreviousW, o.PreviousH, ColorToPixel(o.Color)));
    vs.SetPreviousPicture(std::move(previous));
  }
  // An empty error string means the load succeeded.
  if (const std::string error = vs.TryLoadPictureFromFile(o.File); !error.empty())
    return Fail(error, 1);
  const TBitmap& picture = vs.Picture().Bitmap();
  // The summary line is printed only after the PNG has been written.
  if (const std::string error = WritePngFile(o.Out, picture); !error.empty()) return Fail(error, 1);
  const TRect& r = vs.ImageRect();
  // The picture's pixel size is followed by the image rectangle as left,top,right,bottom.
  std::printf("picture=%dx%d image=%d,%d,%d,%d\n", picture.Width(), picture.Height(), r.Left, r.Top,
              r.Right, r.Bottom);
  return 0;
}
