// Caption placement for the position codes, with their clamping.
#include "Fixture.h"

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
  TVorelscreen vs;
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
