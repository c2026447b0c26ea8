// A picture file loaded the way the saver shows it, outside the component:
// for the settings dialog's thumbnails and transition preview.
#pragma once

#include <string>
#include <vector>

#include "platform/PictureDecoder.h"

// The extensions the loader reads (".JPG", ...), in its table's order.
[[nodiscard]] std::vector<std::string> PictureFileExtensions();
// True when the file's extension is one of them, in any case.
[[nodiscard]] bool IsPictureFileName(const std::string& fileName);
// The picture fitted into `box` as the show fits it (shrunk, and enlarged
// when `enlarge`), transparent parts on `background`.
[[nodiscard]] TDecoded<TBitmap> LoadFittedPicture(const std::string& fileName, TPictureSize box,
                                                  bool enlarge, TPixel background);
