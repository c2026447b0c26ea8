// A single-threaded COM apartment on the calling thread while it lives.
#pragma once

#include <objbase.h>

// The saver holds one on its main thread for the whole run: each picture's
// imaging session then joins it instead of starting and ending COM (which
// loads the codecs again for every picture), and the shell's link handlers
// find COM ready. Joining an apartment the thread already has counts too.
class TComApartment {
 public:
  TComApartment() : FInitialized(Join()) {}
  ~TComApartment() { Leave(FInitialized); }
  // The same for a holder that a portable header declares (a decoding
  // thread): Join's result goes back to Leave.
  static bool Join() {
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }
  static void Leave(bool joined) {
    if (joined) CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  bool FInitialized;
};
