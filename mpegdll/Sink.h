// Where decoded sound goes: the sound device, a WAV file, or a silent output
// paced by a clock. The decoding thread writes; the caller's thread pauses,
// aborts and asks for the position.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mpegdll.h"

class TSink {
 public:
  virtual ~TSink() = default;
  // Prepares the output for the format; false when the device fails.
  virtual bool Start(int rate, int channels) = 0;
  // Writes interleaved 16-bit frames, blocking while the output is full or
  // paused; false once aborted or when the output fails.
  virtual bool Write(const int16_t* data, size_t frames) = 0;
  // Waits until everything written has been heard; false once aborted.
  virtual bool Drain() = 0;
  virtual void SetPaused(bool paused) = 0;
  // Wakes a blocked Write or Drain for good.
  void Abort() { FAborted = true; }
  // Frames that have reached the listener so far.
  virtual int64_t PlayedFrames() = 0;

 protected:
  std::atomic<bool> FAborted{false};
};

std::unique_ptr<TSink> CreateDeviceSink();
std::unique_ptr<TSink> CreateWavFileSink(const std::string& path);
std::unique_ptr<TSink> CreateClockSink(TMpegClockProc clock, void* context);
