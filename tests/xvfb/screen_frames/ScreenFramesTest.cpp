// The show's window on a real X server: after every frame of every style,
// both ways, plain and stretched, the window on the server shows what a
// whole repaint of the window shows. A present that misses part of what a
// frame changed leaves old pixels on the screen, which only the server's
// copy of the window shows. Runs on a 24-bit screen, where the window's
// surface is an image shared with the server, which a present does not wait
// for; on a 24-bit screen without MIT-SHM, where it is SDL's framebuffer;
// and on a 16-bit one, where the surface is converted when presented.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <sstream>
#include <string>

#include "base/Random.h"
#include "effects/StyleNames.h"
#include "platform/sdl/SdlFormHost.h"
#include "platform/sdl/SdlLoop.h"
#include "vorelscreen/Vorelscreen.h"
// Last: Xlib's macros would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int Width = 160;
constexpr int Height = 120;

TBitmap Pattern(int w, int h, unsigned seed) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.At(x, y) = ((x * 5 + seed * 40) & 0xFF) << 16 | ((y * 3 + x + seed) & 0xFF) << 8 |
                   ((x ^ (y + seed)) & 0xFF);
  return b;
}

// A 0x00RRGGBB pixel as the screen's visual holds it: each channel's top
// bits in its mask, as SDL converts it.
unsigned long OnScreen(TPixel p, const XImage& image) {
  const auto channel = [](unsigned c, unsigned long mask) {
    const int bits = std::popcount(mask);
    return (static_cast<unsigned long>(c) >> (8 - bits)) << std::countr_zero(mask);
  };
  return channel(p >> 16 & 0xFF, image.red_mask) | channel(p >> 8 & 0xFF, image.green_mask) |
         channel(p & 0xFF, image.blue_mask);
}

class TScreenFramesTest : public ::testing::Test {
 protected:
  // One loop, host and connection for the suite: the server now and then
  // refuses a connection opened right after another one closed.
  static void SetUpTestSuite() {
    Loop = std::make_unique<TSdlLoop>();
    Host = std::make_unique<TSdlFormHost>(*Loop);
    X.reset(XOpenDisplay(nullptr));
  }
  static void TearDownTestSuite() {
    X.reset();
    Host.reset();
    Loop.reset();
  }

  TScreenFramesTest() {
    Window = Host->CreateFormWindow("Screen frames", TRect::FromSize(0, 0, Width, Height), 0);
    Vs = std::make_unique<TVorelscreen>(*Loop, Random);
    Vs->SetAlign(alClient);
    Vs->SetParent(Window.get());
    Vs->SetThreaded(false);
    Vs->SetBgMode(bmNone);
    Window->OnResize = [this] { Vs->ParentResized(); };
    Window->Show();
    WaitForServer();
  }
  ~TScreenFramesTest() override {
    Vs.reset();
    Window.reset();
  }

  // Lets the loop handle what the server sent (the window's mapping).
  void WaitForServer() {
    for (int i = 0; i < 10; ++i) Loop->ProcessMessages(20);
    Window->Invalidate(Window->ClientRect());
    Window->Update();
  }

  // Where the window on the server first differs from `expected`; empty when
  // it shows it.
  std::string ScreenDifference(const TBitmap& expected) {
    Window->Surface();  // waits until the server has taken what was presented
    const auto window = static_cast<::Window>(Window->Handle());
    const auto destroy = [](XImage* i) { XDestroyImage(i); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(X.get(), window, 0, 0, static_cast<unsigned>(expected.Width()),
                  static_cast<unsigned>(expected.Height()), AllPlanes, ZPixmap),
        destroy);
    if (!image) return "the window cannot be read";
    for (int y = 0; y < expected.Height(); ++y)
      for (int x = 0; x < expected.Width(); ++x) {
        const unsigned long shown = XGetPixel(image.get(), x, y);
        if (shown != OnScreen(expected.At(x, y), *image)) {
          std::ostringstream s;
          s << "(" << x << ", " << y << ") shows " << std::hex << shown << " instead of "
            << OnScreen(expected.At(x, y), *image);
          return s.str();
        }
      }
    return {};
  }

  // The window as a whole repaint paints it, drawn off screen: the surface
  // is painted and put back without presenting.
  TBitmap WholeRepaint() {
    const TBitmap kept = Window->Surface();
    Window->OnPaint(Window->ClientRect());
    TBitmap whole = Window->Surface();
    Window->Surface() = kept;
    return whole;
  }

  // Shows `b` at once.
  void Show(TBitmap b) {
    TPictureObject p;
    p.SetBitmap(std::move(b));
    Vs->SetPicture(&p);
    Vs->SetStyle(0);
    Vs->SetManual(false);
    Vs->StartTransition();
  }

  struct TCloseDisplay {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };
  static inline std::unique_ptr<TSdlLoop> Loop;
  static inline std::unique_ptr<TSdlFormHost> Host;
  static inline std::unique_ptr<Display, TCloseDisplay> X;
  TRandom Random;
  std::unique_ptr<TFormWindow> Window;
  std::unique_ptr<TVorelscreen> Vs;
};

TEST_F(TScreenFramesTest, EveryFrameOfEveryStyleIsOnTheScreen) {
  ASSERT_NE(X, nullptr);
  ASSERT_EQ(Window->ClientWidth(), Width);
  ASSERT_EQ(Window->ClientHeight(), Height);
  struct TLayout {
    const char* Name;
    bool Center, Stretch;
    TSize From, To;  // picture sizes; the second covers all the first did
  };
  const TLayout layouts[] = {
      {"the window's size", false, false, {Width, Height}, {Width, Height}},
      {"centred", true, false, {100, 70}, {140, 100}},
      // Frame pixels map onto 1.25 or 1.43 screen pixels: edges are rounded.
      {"stretched", false, true, {128, 96}, {128, 96}},
      {"stretched from smaller", false, true, {96, 72}, {112, 84}},
  };
  constexpr int Step = 9;
  for (const TLayout& layout : layouts) {
    Vs->SetCenter(layout.Center);
    Vs->SetStretch(layout.Stretch);
    for (int style = 1; style <= StyleCount; ++style) {
      for (const bool reverse : {false, true}) {
        SCOPED_TRACE(std::string(layout.Name) + ", style " + std::to_string(style) +
                     (reverse ? ", reversed" : ""));
        Random.SetSeed(static_cast<uint32_t>(style));
        Show(Pattern(layout.From.Width, layout.From.Height, static_cast<unsigned>(style)));
        TPictureObject next;
        next.SetBitmap(
            Pattern(layout.To.Width, layout.To.Height, static_cast<unsigned>(style + 77)));
        Vs->SetPicture(&next);
        Vs->SetStyle(static_cast<TShowStyle>(style));
        Vs->SetReverse(reverse);
        Vs->SetStep(Step);
        Vs->SetManual(true);
        Vs->StartTransition();
        ASSERT_TRUE(Vs->Busy());
        for (int n = 1; n <= 13 && Vs->Progress() != (reverse ? 0 : 100); ++n) {
          const int progress = reverse ? std::max(Vs->Progress() - Step, 0) : Vs->Progress() + Step;
          Vs->SetProgress(static_cast<uint8_t>(std::min(progress, 100)));
          const std::string difference = ScreenDifference(WholeRepaint());
          ASSERT_TRUE(difference.empty())
              << "at progress " << int{Vs->Progress()} << ": " << difference;
        }
        Vs->StopTransition();
        Vs->SetReverse(false);
      }
    }
  }
}

// Sized again, SDL makes a new framebuffer and frees the old one: the
// window draws on the new one, and shows what the control paints there.
TEST_F(TScreenFramesTest, ASizedWindowShowsItsNextFrames) {
  ASSERT_NE(X, nullptr);
  for (const TSize size : {TSize{200, 150}, TSize{120, 90}, TSize{Width, Height}}) {
    SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
    Window->SetBounds(TRect::FromSize(0, 0, size.Width, size.Height));
    WaitForServer();
    ASSERT_EQ(Window->ClientWidth(), size.Width);
    Random.SetSeed(5);
    Show(Pattern(size.Width, size.Height, 3));
    TPictureObject next;
    next.SetBitmap(Pattern(size.Width, size.Height, 9));
    Vs->SetPicture(&next);
    Vs->SetStyle(ssWipeFromLeft);
    Vs->SetStep(25);
    Vs->SetManual(true);
    Vs->StartTransition();
    for (const int progress : {25, 50, 75, 100}) {
      Vs->SetProgress(static_cast<uint8_t>(progress));
      const std::string difference = ScreenDifference(WholeRepaint());
      ASSERT_TRUE(difference.empty()) << "at progress " << progress << ": " << difference;
    }
    Vs->StopTransition();
  }
}

// The caption is drawn over each frame and presented with it: after every
// frame the server shows what the surface holds, caption included. The text
// changes with each frame, so its place differs from the last one's also
// where the frame changes nothing.
TEST_F(TScreenFramesTest, CaptionedFramesAreOnTheScreen) {
  ASSERT_NE(X, nullptr);
  Vs->CaptionFont.Name = "Arial";
  Vs->CaptionFont.Size = 12;
  Vs->CaptionFont.Color = clWhite;
  struct TCase {
    uint8_t Position;
    TShowStyle Style;
  };
  const TCase cases[] = {
      {1, ssWipeFromLeft}, {3, 14}, {4, 31}, {5, 54}, {2, 99},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("caption at " + std::to_string(c.Position) + ", style " + std::to_string(c.Style));
    Vs->CaptionPosition = c.Position;
    Random.SetSeed(c.Style);
    Show(Pattern(Width, Height, 1));
    TPictureObject next;
    next.SetBitmap(Pattern(Width, Height, 2));
    Vs->SetPicture(&next);
    Vs->SetStyle(c.Style);
    Vs->SetStep(20);
    Vs->SetManual(true);
    Vs->StartTransition();
    for (const int progress : {20, 40, 60, 80, 100}) {
      Vs->CaptionText =
          std::string(static_cast<size_t>(progress / 20), 'W') + " at " + std::to_string(progress);
      Vs->SetProgress(static_cast<uint8_t>(progress));
      const TBitmap surface = Window->Surface();
      ASSERT_NE(surface, WholeRepaint()) << "no caption at progress " << progress;
      const std::string difference = ScreenDifference(surface);
      ASSERT_TRUE(difference.empty()) << "at progress " << progress << ": " << difference;
    }
    Vs->StopTransition();
  }
  Vs->CaptionPosition = 0;
}

// The server copies a presented frame while the client goes on: what is
// written on the surface next must not reach the screen before it is
// presented itself, at a size where the copy takes a while.
TEST_F(TScreenFramesTest, APresentIsNotOverwrittenByTheNextWrite) {
  ASSERT_NE(X, nullptr);
  Window->SetBounds(TRect::FromSize(0, 0, 1280, 720));
  WaitForServer();
  ASSERT_EQ(Window->ClientWidth(), 1280);
  const TBitmap shown = Pattern(1280, 720, 4);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Window->Surface() = shown;
    Window->Present(Window->ClientRect());
    Window->Surface().FillRect(Window->ClientRect(), 0x00FF00FF);
    const std::string difference = ScreenDifference(shown);
    ASSERT_TRUE(difference.empty()) << difference;
  }
  Window->SetBounds(TRect::FromSize(0, 0, Width, Height));
  WaitForServer();
}

}  // namespace
