// One thread that decodes the settings pages' pictures (the thumbnail and
// the transition preview's pair) away from the dialog's thread, so that a
// large photo never stops the dialog. A job still waiting is replaced by a
// newer one of its kind; each result waits here, and the window is told by a
// posted message that there is one to take.
#pragma once

#include <windows.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "raster/Bitmap.h"

class TPictureWorker {
 public:
  enum TJobKind { jkThumbnail, jkPreview, jkCount };
  using TPictures = std::pair<TBitmap, TBitmap>;
  struct TResult {
    TJobKind Kind;
    unsigned Generation;
    TPictures Pictures;
  };

  TPictureWorker(HWND window, UINT message);
  // Waits for the job being decoded; drops the ones waiting.
  ~TPictureWorker();
  TPictureWorker(const TPictureWorker&) = delete;
  TPictureWorker& operator=(const TPictureWorker&) = delete;

  // `load` runs on the worker thread; it may read only what it holds.
  void Request(TJobKind kind, unsigned generation, std::function<TPictures()> load);
  [[nodiscard]] std::vector<TResult> TakeResults();

 private:
  struct TJob {
    unsigned Generation;
    std::function<TPictures()> Load;
  };
  void Run();

  HWND FWindow;
  UINT FMessage;
  std::mutex FLock;
  std::condition_variable FWake;
  std::array<std::optional<TJob>, jkCount> FWaiting;
  std::vector<TResult> FDone;
  bool FStop = false;
  // Last: it starts once everything it reads exists.
  std::thread FThread;
};
