#include "app/win32/ConfigPictureWorker.h"

#include "platform/win32/ComApartment.h"

TPictureWorker::TPictureWorker(HWND window, UINT message)
    : FWindow(window), FMessage(message), FThread([this] { Run(); }) {}

TPictureWorker::~TPictureWorker() {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FWake.notify_one();
  FThread.join();
}

void TPictureWorker::Request(TJobKind kind, unsigned generation, std::function<TPictures()> load) {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    FWaiting[kind] = TJob{generation, std::move(load)};
  }
  FWake.notify_one();
}

std::vector<TPictureWorker::TResult> TPictureWorker::TakeResults() {
  const std::lock_guard<std::mutex> lock(FLock);
  return std::exchange(FDone, {});
}

void TPictureWorker::Run() {
  // The imaging decoders are COM objects: this thread's own apartment.
  const TComApartment com;
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] {
      return FStop || FWaiting[jkThumbnail].has_value() || FWaiting[jkPreview].has_value();
    });
    if (FStop) return;
    // The thumbnail first: it follows the user's selection.
    const TJobKind kind = FWaiting[jkThumbnail].has_value() ? jkThumbnail : jkPreview;
    TJob job = std::move(*FWaiting[kind]);
    FWaiting[kind].reset();
    lock.unlock();
    TPictures pictures = job.Load();
    lock.lock();
    FDone.push_back({kind, job.Generation, std::move(pictures)});
    // A window already gone takes no message; the result goes with the worker.
    PostMessageW(FWindow, FMessage, 0, 0);
  }
}
