#include "platform/PictureDecoder.h"

// Linux has no metafile playback, and the libraries that draw metafiles are
// neither maintained nor safe on untrusted files, so metafiles are refused
// here with their reason.
namespace {
constexpr const char* kNoPlayback = "metafiles are drawn only on Windows";
}

TDecoded<TSize> ReadMetafileSize(const TPictureSource&) {
  return TDecoded<TSize>::Fail(kNoPlayback);
}

TDecoded<TPicture> DecodeMetafile(const TPictureSource&, TSize, const TDecodeLimits&) {
  return TDecoded<TPicture>::Fail(kNoPlayback);
}
