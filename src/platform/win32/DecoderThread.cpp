// A single-threaded apartment, as the saver's main thread and the settings
// dialog's picture worker hold (see ComApartment.h): each decode's imaging
// session then joins it.
#include "platform/PictureFormats.h"
#include "platform/win32/ComApartment.h"

TDecoderThread::TDecoderThread() : FJoined(TComApartment::Join()) {}

TDecoderThread::~TDecoderThread() {
  TComApartment::Leave(FJoined);
}
