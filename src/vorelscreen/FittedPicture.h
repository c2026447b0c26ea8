// A picture file loaded the way the saver shows it, outside the component:
// for the settings dialog's thumbnails and transition preview.
#pragma once

#include <string>
#include <utility>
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

// The thumbnail of a picture-list entry as the show would fit it: the file,
// or a folder's first picture (its sub-folders too with `subfolders`). Empty
// when there is nothing to show.
[[nodiscard]] TBitmap LoadEntryThumbnail(const std::string& entry, bool subfolders, TSize box,
                                         bool enlarge, TPixel background);
// The first two of `files` that load, fitted into `box`; one that loads is
// given twice; both empty when none does.
[[nodiscard]] std::pair<TBitmap, TBitmap> LoadPicturePair(const std::vector<std::string>& files,
                                                          TSize box, bool enlarge,
                                                          TPixel background);
