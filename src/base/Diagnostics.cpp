#include "base/Diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Reports may come from the animation worker as well as the main thread.
std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

TFailureSink& Sink() {
  static TFailureSink sink;
  return sink;
}

bool DebugToStderr() {
  static const bool on = [] {
    const char* v = std::getenv("VORELSAVER_DEBUG");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return on;
}

}  // namespace

void ReportFailure(std::string_view where, std::string_view reason) {
  std::lock_guard guard(SinkLock());
  if (DebugToStderr()) {
    std::fprintf(stderr, "vorelsaver: %.*s: %.*s\n", static_cast<int>(where.size()), where.data(),
                 static_cast<int>(reason.size()), reason.data());
  }
  try {
    if (Sink()) Sink()(where, reason);
  } catch (...) {  // a sink that fails loses the report; the caller goes on
  }
}

void ReportCaughtFailure(std::string_view where, std::string_view subject) noexcept {
  try {
    std::string reason(subject);
    if (!reason.empty()) reason += ": ";
    try {
      throw;
    } catch (const std::exception& e) {
      reason += e.what();
    } catch (...) {
      reason += "unknown error";
    }
    ReportFailure(where, reason);
  } catch (...) {  // the caller is swallowing a failure already
  }
}

void SetFailureSink(TFailureSink sink) {
  std::lock_guard guard(SinkLock());
  Sink() = std::move(sink);
}
