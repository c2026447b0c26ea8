/*
 * Holds one graphic of a picture object and draws it into bitmaps. Each setter replaces the kind
 * and the graphic together, then calls Changed, so OnChange always sees a consistent pair. Drawing
 * copies an opaque graphic straight across and blends one that has an alpha plane pixel by pixel.
 */
#include "vorelscreen/PictureObject.h"

#include "raster/Blend.h"
#include "raster/Blit.h"

void TPictureObject::Assign(const TPictureObject* source) {
  // Assigning an object to itself returns at once, without calling Changed.
  if (source == this) return;
  if (source) {
    FKind = source->FKind;
    FGraphic = source->FGraphic;
  } else {
    FKind = gkNone;
    FGraphic = {};
  }
  Changed();
}

void TPictureObject::SetBitmap(TBitmap bitmap) {
  FKind = gkBitmap;
  FGraphic.Bitmap = std::move(bitmap);
  FGraphic.Alpha.clear();
  Changed();
}

void TPictureObject::SetTransparent(TPicture picture) {
  // An empty alpha plane gives the bitmap kind, so IsBitmap stays true for pictures that are
  // wholly opaque.
  FKind = picture.Alpha.empty() ? gkBitmap : gkTransparent;
  FGraphic = std::move(picture);
  Changed();
}

void TPictureObject::Clear() {
  FKind = gkNone;
  FGraphic = {};
  Changed();
}

void TPictureObject::Draw(TBitmap& dst, TPoint at, const TRect& clip) const {
  const TBitmap& src = FGraphic.Bitmap;
  const TRect target = TRect::FromSize(at.X, at.Y, src.Width(), src.Height())
                           .Intersected(dst.Bounds())
                           .Intersected(clip);
  if (target.IsEmpty()) return;
  if (FGraphic.Alpha.empty()) {
    CopyRect(dst, {target.Left, target.Top}, src, target.Translated(-at.X, -at.Y));
    return;
  }
  for (int y = target.Top; y < target.Bottom; ++y) {
    const int sy = y - at.Y;
    // The alpha plane has one byte per pixel, row by row at the source's width. Fully transparent
    // pixels are skipped.
    const uint8_t* alpha = FGraphic.Alpha.data() + static_cast<size_t>(sy) * src.Width();
    for (int x = target.Left; x < target.Right; ++x) {
      const int sx = x - at.X;
      if (alpha[sx] != 0) dst.At(x, y) = BlendPixel(src.At(sx, sy), dst.At(x, y), alpha[sx]);
    }
  }
}

void TPictureObject::StretchDraw(TBitmap& dst, const TRect& r, const TRect& clip) const {
  const TBitmap& src = FGraphic.Bitmap;
  if (FGraphic.Alpha.empty()) {
    const TRegion within(clip);
    StretchCopy(dst, r, src, src.Bounds(), &within);
    return;
  }
  // This return also keeps r.Height() and r.Width() nonzero for the divisions below.
  if (r.IsEmpty() || src.IsEmpty()) return;
  const TRect target = r.Intersected(dst.Bounds()).Intersected(clip);
  for (int y = target.Top; y < target.Bottom; ++y) {
    // Nearest neighbour, with the product in 64 bits. For example, with r 200 high and a source
    // 100 high, y - r.Top = 150 gives sy = 75.
    const int sy = static_cast<int>(int64_t{y - r.Top} * src.Height() / r.Height());
    for (int x = target.Left; x < target.Right; ++x) {
      const int sx = static_cast<int>(int64_t{x - r.Left} * src.Width() / r.Width());
      const unsigned a = FGraphic.Alpha[static_cast<size_t>(sy) * src.Width() + sx];
      if (a != 0) dst.At(x, y) = BlendPixel(src.At(sx, sy), dst.At(x, y), a);
    }
  }
}
