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

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  return status;
}

// Decimal or 0x-hex, 0x00BBGGRR.
bool ParseColor(const std::string& text, TColor& color) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  unsigned long value = 0;
  const auto r = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (r.ec != std::errc() || r.ptr != end || begin == end || value > 0xFFFFFF) return false;
  color = static_cast<TColor>(value);
  return true;
}

// Returns an error message, empty when the arguments are complete.
std::string ParseLoadArgs(const TArgs& args, TLoadOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--shrink") {
      o.Shrink = true;
    } else if (a == "--enlarge") {
      o.Enlarge = true;
    } else if (a == "--plain-stretch") {
      o.Plain = true;
    } else if (a == "--pad-to-client") {
      o.PadToClient = true;
    } else if (a == "--control" && hasValue) {
      if (!ParseSize(args[++i], 32767, o.ControlW, o.ControlH)) return "--control must be WxH";
    } else if (a == "--previous" && hasValue) {
      if (!ParseSize(args[++i], 32767, o.PreviousW, o.PreviousH)) return "--previous must be WxH";
    } else if (a == "--color" && hasValue) {
      if (!ParseColor(args[++i], o.Color)) return "--color must be a colour 0x00BBGGRR";
    } else if (a == "--out" && hasValue) {
      o.Out = args[++i];
    } else if (!a.starts_with("--") && o.File.empty()) {
      o.File = a;
    } else {
      return "unexpected argument '" + a + "'";
    }
  }
  if (o.File.empty()) return "FILE is missing";
  if (o.ControlW < 0) return "--control is missing";
  if (o.Out.empty()) return "--out is missing";
  return "";
}

}  // namespace

int LoadCommand(const TArgs& args) {
  TLoadOptions o;
  if (const std::string error = ParseLoadArgs(args, o); !error.empty()) return Fail(error, 2);
  THeadlessLoop loop;
  TRandom random;  // loading draws nothing from it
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
  if (o.PreviousW > 0) {
    auto previous = std::make_unique<TPictureObject>();
    previous->SetBitmap(TBitmap(o.PreviousW, o.PreviousH, ColorToPixel(o.Color)));
    vs.SetPreviousPicture(std::move(previous));
  }
  if (const std::string error = vs.TryLoadPictureFromFile(o.File); !error.empty())
    return Fail(error, 1);
  const TBitmap& picture = vs.Picture().Bitmap();
  if (const std::string error = WritePngFile(o.Out, picture); !error.empty()) return Fail(error, 1);
  const TRect& r = vs.ImageRect();
  std::printf("picture=%dx%d image=%d,%d,%d,%d\n", picture.Width(), picture.Height(), r.Left, r.Top,
              r.Right, r.Bottom);
  return 0;
}
