// A show's picture loads, off the main thread: each load is decoded and
// fitted on a worker of the loop while the loop goes on (other monitors'
// frames, input, music), and its result comes back as a call on the main
// thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/EventLoop.h"
#include "vorelscreen/Vorelscreen.h"

class TPictureLoader {
 public:
  // `decodeTime`: how long Run took on the worker.
  using TDone =
      std::function<void(TPictureLoad& load, std::chrono::steady_clock::duration decodeTime)>;

  explicit TPictureLoader(TEventLoop& loop) : FLoop(loop) {}
  // Cancels a load in flight and joins its worker, which skips what is left
  // after the decode.
  ~TPictureLoader();
  TPictureLoader(const TPictureLoader&) = delete;
  TPictureLoader& operator=(const TPictureLoader&) = delete;

  // Main thread. Runs `load` on a worker; `done` runs on the main thread
  // when it is back, unless Cancel came first. One load at a time: a load
  // still in flight is cancelled first. `onDecode`, when set, runs on the
  // worker before the decode (a test holds a load there).
  void Start(TPictureLoad load, TDone done, std::function<void(const std::string&)> onDecode = {});
  // Main thread: the load in flight, if any, will not call its `done`.
  void Cancel();
  // A load started whose `done` has not run and will.
  [[nodiscard]] bool Loading() const { return FTicket != nullptr; }

 private:
  // What the worker and the call it posts share; the worker holds it alone
  // once the loader has let go.
  struct TTicket {
    TTicket(TPictureLoad load, TDone done) : Load(std::move(load)), Done(std::move(done)) {}
    TPictureLoad Load;
    TDone Done;
    std::atomic<bool> Cancelled = false;
    std::chrono::steady_clock::duration DecodeTime{};
  };
  void Deliver(const std::shared_ptr<TTicket>& ticket);
  void Join();

  TEventLoop& FLoop;
  std::shared_ptr<TTicket> FTicket;  // the load in flight
  std::thread FWorker;
};
