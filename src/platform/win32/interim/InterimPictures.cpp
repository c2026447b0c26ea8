// INTERIM: JPEG, GIF and PNG fail to load in the Windows build until its
// decoders arrive; the build leaves this file out once a Win32 source defines
// DecodeJpeg. (BMP and ICO come from our own readers meanwhile.)
#include "platform/PictureDecoder.h"

namespace {

constexpr const char* NotYet = "not decoded in this Windows build yet";

}  // namespace

TDecoded<TPictureSize> ReadJpegSize(const TPictureSource&) {
  return TDecoded<TPictureSize>::Fail(NotYet);
}
TDecoded<TBitmap> DecodeJpeg(const TPictureSource&, const TDecodeLimits&) {
  return TDecoded<TBitmap>::Fail(NotYet);
}
TDecoded<TBitmap> DecodeJpegScaled(const TPictureSource&, TPictureSize, const TDecodeLimits&) {
  return TDecoded<TBitmap>::Fail(NotYet);
}
TDecoded<TPictureSize> ReadGifSize(const TPictureSource&) {
  return TDecoded<TPictureSize>::Fail(NotYet);
}
TDecoded<TBitmap> DecodeGif(const TPictureSource&, const TDecodeLimits&) {
  return TDecoded<TBitmap>::Fail(NotYet);
}
TDecoded<TPictureSize> ReadPngSize(const TPictureSource&) {
  return TDecoded<TPictureSize>::Fail(NotYet);
}
TDecoded<TPicture> DecodePng(const TPictureSource&, const TDecodeLimits&) {
  return TDecoded<TPicture>::Fail(NotYet);
}
