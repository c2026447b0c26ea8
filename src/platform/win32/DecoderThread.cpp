// A single-threaded apartment, as the saver's main thread and the settings
// dialog's picture worker hold (see ComApartment.h): each decode's imaging
// session then joins it.
#include <objbase.h>

#include "platform/PictureFormats.h"

TDecoderThread::TDecoderThread()
    : FJoined(
          SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}

TDecoderThread::~TDecoderThread() {
  if (FJoined) CoUninitialize();
}
