/*
 * The hook sees each message first; OnInput gets only what the hook declined.
 */
#include "platform/EventLoop.h"

bool TEventLoop::DispatchInput(const TInputMessage& msg) {
  if (InputHook && InputHook(msg)) return true;
  if (OnInput) OnInput(msg);
  return false;
}
