#include "platform/EventLoop.h"

#include <cassert>

namespace {
TEventLoop* CurrentLoop = nullptr;
}

TEventLoop& Application() {
  assert(CurrentLoop != nullptr && "the front-end installs its event loop first");
  return *CurrentLoop;
}

void SetApplication(TEventLoop* loop) { CurrentLoop = loop; }
