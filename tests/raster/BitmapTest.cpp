// A bitmap that borrows a window system's pixels draws on them; copies of it
// own theirs, and it lets go of them when sized again.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "raster/Bitmap.h"

namespace {

TEST(Bitmap, BorrowedPixelsAreDrawnOnAndKeptByTheirOwner) {
  std::vector<TPixel> framebuffer(4 * 3, 0x111111);
  TBitmap surface;
  surface.Borrow(framebuffer.data(), 4, 3);
  EXPECT_TRUE(surface.Borrowed());
  EXPECT_EQ(surface.Size(), (TSize{4, 3}));
  EXPECT_EQ(surface.At(3, 2), 0x111111u);  // contents are taken as they are
  surface.FillRect({1, 1, 3, 2}, 0xABCDEF);
  EXPECT_EQ(framebuffer[1 * 4 + 1], 0xABCDEFu);
  EXPECT_EQ(framebuffer[1 * 4 + 2], 0xABCDEFu);
  EXPECT_EQ(framebuffer[1 * 4 + 3], 0x111111u);

  // A copy owns its pixels: drawing on it leaves the framebuffer alone.
  TBitmap copy = surface;
  EXPECT_FALSE(copy.Borrowed());
  EXPECT_EQ(copy, surface);
  copy.At(0, 0) = 0x222222;
  EXPECT_EQ(framebuffer[0], 0x111111u);
  EXPECT_NE(copy, surface);

  // Assigned a bitmap of its size, it takes the pixels into the framebuffer
  // (a saved surface put back); of another size, it owns pixels again.
  surface = copy;
  EXPECT_TRUE(surface.Borrowed());
  EXPECT_EQ(framebuffer[0], 0x222222u);
  surface = TBitmap(4, 3, 0x333333);
  EXPECT_TRUE(surface.Borrowed());
  EXPECT_EQ(framebuffer[11], 0x333333u);
  surface = TBitmap(2, 2, 0x444444);
  EXPECT_FALSE(surface.Borrowed());
  EXPECT_EQ(framebuffer[0], 0x333333u);
  EXPECT_EQ(surface.At(1, 1), 0x444444u);

  surface.Borrow(framebuffer.data(), 4, 3);
  surface.SetSize(5, 1, 0x555555);
  EXPECT_FALSE(surface.Borrowed());
  EXPECT_EQ(framebuffer[4], 0x333333u);
  EXPECT_EQ(surface.At(4, 0), 0x555555u);
}

TEST(Bitmap, MovedBitmapsTakeTheirPixelsAlong) {
  std::vector<TPixel> framebuffer(2 * 2, 0x010203);
  TBitmap borrowed;
  borrowed.Borrow(framebuffer.data(), 2, 2);
  TBitmap moved = std::move(borrowed);
  EXPECT_TRUE(moved.Borrowed());
  EXPECT_EQ(moved.Data(), framebuffer.data());
  EXPECT_TRUE(borrowed.IsEmpty());  // NOLINT(bugprone-use-after-move): left empty
  EXPECT_FALSE(borrowed.Borrowed());

  TBitmap own(3, 2, 0x0A0B0C);
  const TPixel* pixels = own.Data();
  TBitmap other(1, 1);
  other = std::move(own);
  EXPECT_EQ(other.Data(), pixels);
  EXPECT_EQ(other.At(2, 1), 0x0A0B0Cu);
  std::swap(other, moved);
  EXPECT_EQ(other.Data(), framebuffer.data());
  EXPECT_EQ(moved.Data(), pixels);
}

}  // namespace
