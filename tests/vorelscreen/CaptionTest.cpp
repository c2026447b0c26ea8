// Caption placement for the position codes, with their clamping.
#include "Fixture.h"
#include "base/Random.h"
#include "effects/StyleNames.h"

namespace {

struct TPlaceCase {
  const char* Name;
  uint8_t Position;
  int X, Y;    // CaptionX, CaptionY
  int ImageH;  // height of ImageRect
  int TW, TH;  // text size
  TPoint Expected;
};

TEST(CaptionPlaceTest, PositionsOnA1024x768Control) {
  const TPlaceCase cases[] = {
      {"1 below the image", 1, 0, 0, 600, 100, 20, {462, 694}},
      {"2 above the image", 2, 0, 0, 600, 100, 20, {462, 54}},
      {"2 with the image filling the height", 2, 0, 0, 768, 100, 20, {462, 10}},
      {"3 above the bottom", 3, 0, 0, 600, 100, 20, {462, 738}},
      {"4 at the top", 4, 0, 0, 600, 100, 20, {462, 10}},
      {"5 negative x, y past the bottom", 5, -5, 2000, 600, 100, 20, {0, 748}},
      {"5 running over the right edge", 5, 1000, 5, 600, 100, 20, {1000, 5}},
      {"5 past the right edge", 5, 1100, -3, 600, 100, 20, {924, 0}},
      {"7 as 3", 7, 0, 0, 600, 100, 20, {462, 738}},
      {"255 as 3", 255, 0, 0, 600, 100, 20, {462, 738}},
      {"wider than the control", 1, 0, 0, 600, 1100, 20, {0, 694}},
      {"odd difference truncates", 4, 0, 0, 600, 101, 20, {461, 10}},
  };
  THeadlessLoop loop;
  TRandom random;
  TVorelscreen vs(loop, random);
  vs.SetAutoSize(false);
  vs.SetBounds(0, 0, 1024, 768);
  for (const TPlaceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    vs.CaptionPosition = c.Position;
    vs.CaptionX = c.X;
    vs.CaptionY = c.Y;
    // ImageRect comes from padding a picture of that height.
    TPictureObject p = PictureOf(TBitmap(10, c.ImageH));
    vs.SetPicture(&p);
    vs.SetPreviousPicture(nullptr);
    vs.PadPicture();
    ASSERT_EQ(vs.ImageRect().Height(), c.ImageH);
    EXPECT_EQ(vs.CaptionPlace(c.TW, c.TH), c.Expected);
  }
}

}  // namespace

namespace {

class TCaptionDrawTest : public TComponentTest {
 protected:
  TCaptionDrawTest() : TComponentTest(200, 60) {
    Vs.SetColor(clBlack);
    Vs.SetCenter(true);
    Vs.SetStyle(0);
    Vs.SetThreaded(false);
    Vs.CaptionFont.Name = "Arial";
    Vs.CaptionFont.Size = 12;
    Vs.CaptionFont.Color = clWhite;
  }
  // The bounding rectangle of the pixels that differ from black.
  TRect Drawn() const {
    TRect r;
    const TBitmap& s = const_cast<THeadlessWindow&>(Window).Surface();
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x)
        if (s.At(x, y) != 0) r = r.United(TRect::FromSize(x, y, 1, 1));
    return r;
  }
  void ShowBlackPicture() {
    TPictureObject p = PictureOf(TBitmap(50, 20));
    Vs.SetPicture(&p);
    Vs.SetPreviousPicture(nullptr);
    Vs.PadPicture();  // ImageRect 50 x 20
    Vs.StartTransition();
  }
};

// Drawn after every frame, over the picture, at the place computed for the
// text's measured size; a plain repaint removes it.
TEST_F(TCaptionDrawTest, WrittenOntoTheSurfaceAfterTheFrame) {
  Vs.CaptionText = "Caption";
  Vs.CaptionPosition = 4;
  const int presents = Window.PresentCount();
  ShowBlackPicture();
  const TRect drawn = Drawn();
  ASSERT_FALSE(drawn.IsEmpty());
  EXPECT_GT(Window.PresentCount(), presents);
  // Centred, top at 10, within a line of 12 points (16 pixels) plus descent.
  EXPECT_GE(drawn.Top, 10);
  EXPECT_LT(drawn.Bottom, 10 + 30);
  EXPECT_LE(std::abs((drawn.Left + drawn.Right) - 200), 6);
  Paint();
  EXPECT_TRUE(Drawn().IsEmpty());
}

TEST_F(TCaptionDrawTest, NothingWithoutTextOrPosition) {
  for (auto [text, position] : {std::pair{"", 3}, std::pair{"Caption", 0}}) {
    Vs.CaptionText = text;
    Vs.CaptionPosition = static_cast<uint8_t>(position);
    ShowBlackPicture();
    EXPECT_TRUE(Drawn().IsEmpty()) << text << position;
  }
}

}  // namespace

namespace {

constexpr TColor kGround = 0x00302010;
constexpr TPixel kGroundPixel = 0x102030;  // kGround as a pixel

// A picture in the middle of a wider control, so that captions can lie
// beside it, above it or below it.
class TCaptionFramesTest : public TComponentTest {
 protected:
  static constexpr int W = 240, H = 120;
  TCaptionFramesTest() : TComponentTest(W, H) {
    Vs.SetColor(kGround);
    Vs.SetCenter(true);
    Vs.SetThreaded(false);
    Vs.SetStep(4);
    Vs.CaptionFont.Name = "Arial";
    Vs.CaptionFont.Size = 12;
    Vs.CaptionFont.Color = clWhite;
  }
  void LoadPicture() {
    TPictureObject p = PictureOf(Numbered(60, 20));
    Vs.SetPicture(&p);
    Vs.SetPreviousPicture(nullptr);
    Vs.PadPicture();
  }
  // The background with the caption drawn once, where the component puts it.
  TBitmap CaptionOnce() {
    TBitmap b(W, H, kGroundPixel);
    const TSize e = FText->Measure(Vs.CaptionFont, Vs.CaptionText);
    const TPoint at = Vs.CaptionPlace(e.Width, e.Height);
    FText->Draw(b, b.Bounds(), at.X, at.Y, Vs.CaptionFont, Vs.CaptionText);
    return b;
  }
  std::unique_ptr<TTextRenderer> FText = CreateTextRenderer();
};

struct TFramesCase {
  const char* Name;
  uint8_t Position;
  int X, Y;  // CaptionX, CaptionY
  bool Italic;
  TShowStyle Style;
};

// Outside the picture nothing repaints under the caption during a
// transition, yet every frame shows exactly the caption drawn once.
TEST_F(TCaptionFramesTest, EveryFrameShowsTheSameCaptionOutsideThePicture) {
  const TFramesCase cases[] = {
      {"above, wipe", 4, 0, 0, false, ssWipeFromLeft},
      {"below, cross-fade", 3, 0, 0, false, ssCrossFade},
      {"beside, italic, iris", 5, 4, 40, true, ssIrisOpen},
      {"below the image, italic, wipe", 1, 0, 0, true, ssWipeFromRight},
  };
  for (const TFramesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Vs.CaptionText = "Caption jfy";
    Vs.CaptionPosition = c.Position;
    Vs.CaptionX = c.X;
    Vs.CaptionY = c.Y;
    Vs.CaptionFont.Italic = c.Italic;
    Vs.SetStyle(c.Style);
    LoadPicture();
    Vs.ClearScreen();
    Paint();
    std::vector<TBitmap> frames;
    Vs.OnProgress = [&](TCustomVorelscreen&) { frames.push_back(Window.Surface()); };
    Vs.StartTransition();
    ASSERT_GE(frames.size(), 25u);  // from the second on, frame 0 comes first
    const TBitmap want = CaptionOnce();
    const TRect picture = Vs.PictureRect();
    int ink = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
          if (picture.Contains(x, y)) continue;
          ASSERT_EQ(frames[f].At(x, y), want.At(x, y))
              << "frame " << f + 1 << " at " << x << "," << y;
          if (f == 0 && want.At(x, y) != kGroundPixel) ++ink;
        }
      }
    }
    EXPECT_GT(ink, 20);  // the caption is there, and not over the picture
  }
}

// A new text takes the place of the old one; an empty one takes it off.
TEST_F(TCaptionFramesTest, TheLastCaptionIsTakenOff) {
  Vs.CaptionPosition = 4;
  LoadPicture();
  Vs.SetStyle(ssWipeFromLeft);
  Vs.CaptionText = "Wide first caption";
  Vs.StartTransition();
  for (const char* next : {"j", ""}) {
    SCOPED_TRACE(next);
    Vs.CaptionText = next;
    Vs.DrawCaption();
    const TBitmap want = CaptionOnce();
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        if (Vs.PictureRect().Contains(x, y)) continue;
        ASSERT_EQ(Window.Surface().At(x, y), want.At(x, y)) << x << "," << y;
      }
    }
  }
}

struct TInkCase {
  const char* Name;
  const char* Face;
  const char* Text;
  bool Italic;
  bool Underline;
};

// Glyphs reach past the advance box (a "j" hooks left, italics lean right);
// every pixel the caption changes is presented.
TEST_F(TCaptionFramesTest, InkOutsideTheTextBoxIsPresented) {
  const TInkCase cases[] = {
      {"serif j", "Times New Roman", "jjj", false, false},
      {"italic f", "Times New Roman", "fff", true, false},
      {"italic sans, underlined", "Arial", "Wjf", true, true},
  };
  TRect presented;
  Window.OnPresent = [&](const TRect& r) { presented = presented.United(r); };
  for (const TInkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Vs.CaptionText = c.Text;
    Vs.CaptionPosition = 5;
    Vs.CaptionX = 40;
    Vs.CaptionY = 30;
    Vs.CaptionFont.Name = c.Face;
    Vs.CaptionFont.Size = 28;
    Vs.CaptionFont.Italic = c.Italic;
    Vs.CaptionFont.Underline = c.Underline;
    Paint();
    const TBitmap before = Window.Surface();
    presented = {};
    Vs.DrawCaption();
    const TSize e = FText->Measure(Vs.CaptionFont, Vs.CaptionText);
    const TRect box = TRect::FromSize(40, 30, e.Width, e.Height);
    int outside = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        if (Window.Surface().At(x, y) == before.At(x, y)) continue;
        ASSERT_TRUE(presented.Contains(x, y)) << x << "," << y;
        if (!box.Contains(x, y)) ++outside;
      }
    }
    EXPECT_GT(outside, 0);  // the case does reach past the box
  }
}

}  // namespace
