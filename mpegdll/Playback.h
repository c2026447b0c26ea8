// The library's one player: the open stream, the output settings and the
// decoding thread that feeds the sink. Called from the host's one thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "Decoder.h"
#include "Sink.h"

class TPlayback {
 public:
  ~TPlayback() { Close(); }

  // Each returns an error code of the library (0 on success).
  int Open(const char* name, int32_t kind, const TStreamProcs& procs);
  int Close();
  int Play(int32_t startMs, int32_t endMs, uint8_t* endFlag);
  int Restart();
  int Stop();
  int Pause(bool resume);
  int Seek(int32_t ms);
  int SetOutputDevice(int32_t device, const char* file);
  void SetPriority(int32_t priority);
  void SetClock(TMpegClockProc clock, void* context);

  int32_t Mode();
  int32_t PositionMs();
  [[nodiscard]] int32_t LengthMs() const { return FDecoder.LengthMs(); }
  [[nodiscard]] const TDecoder& Decoder() const { return FDecoder; }

 private:
  int StartThread(int32_t fromMs);
  void Run(std::shared_ptr<TSink> sink);
  void StopThread();
  std::unique_ptr<TSink> NewSink();
  void ApplyPriority() const;

  TDecoder FDecoder;
  int32_t FDevice = MPEGDLL_DEVICE_DEFAULT;
  std::string FOutFile;
  int32_t FPriority = 0;
  TMpegClockProc FClock = nullptr;
  void* FClockContext = nullptr;

  int32_t FStartMs = 0;
  int32_t FEndMs = 0;
  uint8_t* FEndFlag = nullptr;
  bool FPaused = false;

  std::shared_ptr<TSink> FSink;
  std::thread FThread;
  std::mutex FMutex;
  std::condition_variable FEnded;
  bool FRunning = false;  // the thread has not finished yet
  std::atomic<long> FThreadId{0};
};
