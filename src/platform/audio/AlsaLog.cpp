#include "platform/audio/AlsaLog.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

// ALSA's snd_lib_error_handler_t.
using TAlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                   const char* fmt, ...);
using TSetHandler = int (*)(TAlsaErrorHandler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsaUnlessDebugging() {
  const char* debug = std::getenv("VORELSAVER_DEBUG");
  if (debug != nullptr && std::strcmp(debug, "1") == 0) return;
  // The library SDL will load; kept loaded, so that the handler stays set.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) return;  // no ALSA: nothing to silence
  if (auto set = reinterpret_cast<TSetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(Silent);
}
