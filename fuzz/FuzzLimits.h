// Limits for the decoder fuzz targets: small enough that a header claiming
// a large picture is rejected instead of slowing every run down.
#pragma once

#include "platform/PictureDecoder.h"

inline constexpr TDecodeLimits kFuzzLimits{4096, 4096 * 1024};
