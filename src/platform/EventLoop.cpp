#include "platform/EventLoop.h"

#include <cassert>

namespace {
TEventLoop* CurrentLoop = nullptr;
// The loop whose StartWorker started the calling thread.
thread_local const TEventLoop* WorkerOf = nullptr;
}  // namespace

TEventLoop& Application() {
  assert(CurrentLoop != nullptr && "the front-end installs its event loop first");
  return *CurrentLoop;
}

void SetApplication(TEventLoop* loop) {
  CurrentLoop = loop;
}

std::thread TEventLoop::StartWorker(std::function<void()> body) {
  WorkerStarting();
  return std::thread([this, body = std::move(body)]() mutable {
    WorkerOf = this;
    // The loop must hear of the end even if the body throws.
    struct TFinish {
      TEventLoop* Loop;
      ~TFinish() {
        Loop->WorkerFinished();
        WorkerOf = nullptr;
      }
    } finish{this};
    // Moved here so that what the body holds is released before the loop
    // hears that the worker has ended.
    std::function<void()> run = std::move(body);
    run();
  });
}

bool TEventLoop::IsWorkerThread() const {
  return WorkerOf == this;
}

bool TEventLoop::DispatchInput(const TInputMessage& msg) {
  if (InputHook && InputHook(msg)) return true;
  if (OnInput) OnInput(msg);
  return false;
}

std::exception_ptr TEventLoop::RunQueuedCall(std::function<void()>& call) {
  std::exception_ptr error;
  try {
    call();
  } catch (...) {
    error = std::current_exception();
  }
  call = nullptr;
  return error;
}
