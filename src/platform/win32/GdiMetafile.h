// Windows metafiles, drawn by GDI's playback: enhanced metafiles (".EMF")
// and placeable Windows metafiles (".WMF" with the 22-byte header that
// gives their size). A metafile is drawing commands, so it is drawn at the
// size it will be shown at instead of being scaled afterwards.
#pragma once

#include "platform/PictureDecoder.h"

// The size a metafile is shown at: an EMF's frame (hundredths of a
// millimetre) or a WMF's box (in its own units per inch) at 96 pixels per
// inch.
[[nodiscard]] TDecoded<TPictureSize> ReadMetafileSize(const TPictureSource& source);

// The metafile drawn to fill exactly `target`; what it leaves undrawn is
// transparent in Alpha.
[[nodiscard]] TDecoded<TPicture> DecodeMetafile(const TPictureSource& source, TPictureSize target,
                                                const TDecodeLimits& limits = {});
