// A picture object: holds one graphic (a bitmap, or an icon or PNG with
// transparent parts) or none, and reports every change to its owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/PictureDecoder.h"
#include "raster/Bitmap.h"

enum TGraphicKind { gkNone, gkBitmap, gkTransparent };

class TPictureObject {
 public:
  // Called after every change of the graphic.
  std::function<void()> OnChange;

  [[nodiscard]] bool HasGraphic() const { return FKind != gkNone; }
  [[nodiscard]] TGraphicKind Kind() const { return FKind; }
  [[nodiscard]] bool IsBitmap() const { return FKind == gkBitmap; }
  [[nodiscard]] int Width() const { return FGraphic.Bitmap.Width(); }
  [[nodiscard]] int Height() const { return FGraphic.Bitmap.Height(); }
  // The graphic's colour, unblended.
  [[nodiscard]] const TBitmap& Bitmap() const { return FGraphic.Bitmap; }
  // Opacity per pixel (0 transparent, 255 opaque); empty when all is opaque.
  [[nodiscard]] const std::vector<uint8_t>& Alpha() const { return FGraphic.Alpha; }

  // Copies the graphic of `source`; none clears this picture's graphic.
  void Assign(const TPictureObject* source);
  // The graphic becomes `bitmap`.
  void SetBitmap(TBitmap bitmap);
  // The graphic becomes a picture with transparent parts (or a bitmap when
  // it has none).
  void SetTransparent(TPicture picture);
  void Clear();
  void Changed() {
    if (OnChange) OnChange();
  }

  // Draws the graphic at `at` of `dst`, blended by its opacity; only the
  // pixels inside `clip` are written when one is given.
  void Draw(TBitmap& dst, TPoint at) const { Draw(dst, at, dst.Bounds()); }
  void Draw(TBitmap& dst, TPoint at, const TRect& clip) const;
  // Draws the graphic scaled into `r` of `dst` (nearest neighbour), within
  // `clip` when one is given.
  void StretchDraw(TBitmap& dst, const TRect& r) const { StretchDraw(dst, r, dst.Bounds()); }
  void StretchDraw(TBitmap& dst, const TRect& r, const TRect& clip) const;

 private:
  TGraphicKind FKind = gkNone;
  TPicture FGraphic;
};
