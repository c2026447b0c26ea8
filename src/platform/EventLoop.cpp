#include "platform/EventLoop.h"

#include <cassert>

namespace {
TEventLoop* CurrentLoop = nullptr;
}  // namespace

TEventLoop& Application() {
  assert(CurrentLoop != nullptr && "the front-end installs its event loop first");
  return *CurrentLoop;
}

void SetApplication(TEventLoop* loop) {
  CurrentLoop = loop;
}

bool TEventLoop::DispatchInput(const TInputMessage& msg) {
  if (InputHook && InputHook(msg)) return true;
  if (OnInput) OnInput(msg);
  return false;
}
