// A picture file loaded the way the saver shows it, outside the component:
// for the settings dialog's thumbnails and transition preview.
#pragma once

#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureFormats.h"

// True when the file's extension is one the loaders read, in any case.
[[nodiscard]] bool IsPictureFileName(const std::string& fileName);
// The picture fitted into `box` as the show fits it (shrunk, and enlarged
// when `enlarge`), transparent parts on `background`.
[[nodiscard]] TDecoded<TBitmap> LoadFittedPicture(const std::string& fileName, TSize box,
                                                  bool enlarge, TPixel background);
