/*
 * Runs one player: a decoder, an output sink and a background thread that moves decoded sound from
 * one to the other. Play, Restart and Seek first stop any running thread, then position the
 * decoder, then call StartThread. StartThread builds a sink from the output settings and starts
 * Run, which reads chunks until the requested range or the stream ends, then drains the sink and
 * raises the host's end flag. FMutex guards FRunning, which Run clears when it finishes. FEnded
 * lets PositionMs wait for that moment.
 */
#include "Playback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "system/ThreadPriority.h"

namespace {

// Decoded per write: about 23 ms at 44.1 kHz.
constexpr size_t kChunkFrames = 1024;

// The release store makes the byte visible to a host that polls it from another thread. A null
// flag is ignored.
void SignalEnd(uint8_t* flag) {
  if (flag != nullptr) std::atomic_ref<uint8_t>(*flag).store(1, std::memory_order_release);
}

}  // namespace

// Kind 1 reads through the host's stream procedures and kind 0 opens a named file. Any other kind,
// or an empty or null name, is an input error.
int TPlayback::Open(const char* name, int32_t kind, const TStreamProcs& procs) {
  Close();
  if (kind == 1) return FDecoder.OpenStream(procs);
  if (kind != 0 || name == nullptr || *name == '\0') return MPEGDLL_INPUT_ERROR;
  return FDecoder.OpenFile(name);
}

// The thread must be stopped before the sink and decoder go, because Run uses both until it
// returns.
int TPlayback::Close() {
  StopThread();
  FSink.reset();  // releases the sound device
  FDecoder.Close();
  return MPEGDLL_OK;
}

// Negative times count as 0. An end at or before the start makes Run play to the stream's end. The
// rewind is skipped when the decoder is still at its start.
int TPlayback::Play(int32_t startMs, int32_t endMs, uint8_t* endFlag) {
  if (!FDecoder.IsOpen()) return MPEGDLL_INCORRECT_MODE;
  StopThread();
  FStartMs = std::max(startMs, 0);
  FEndMs = std::max(endMs, 0);
  FEndFlag = endFlag;
  const int err = FStartMs > 0         ? FDecoder.SeekMs(FStartMs)
                  : FDecoder.AtStart() ? 0
                                       : FDecoder.Rewind();
  if (err != 0) return err;
  return StartThread(FStartMs);
}

// Keeps the end time from the last Play, so playback restarts at 0 but stops at the same point.
int TPlayback::Restart() {
  if (!FDecoder.IsOpen()) return MPEGDLL_INCORRECT_MODE;
  StopThread();
  if (const int err = FDecoder.Rewind(); err != 0) return err;
  return StartThread(0);
}

int TPlayback::Stop() {
  if (!FDecoder.IsOpen()) return MPEGDLL_INCORRECT_MODE;
  StopThread();
  return MPEGDLL_OK;
}

int TPlayback::Pause(bool resume) {
  // Mode below paused means closed or stopped, and there is then nothing to pause.
  if (!FSink || Mode() < MPEGDLL_MODE_PAUSED) return MPEGDLL_INCORRECT_MODE;
  FPaused = !resume;
  FSink->SetPaused(FPaused);
  return MPEGDLL_OK;
}

int TPlayback::Seek(int32_t ms) {
  if (!FDecoder.IsOpen()) return MPEGDLL_INCORRECT_MODE;
  if (!FDecoder.Seekable()) return MPEGDLL_NONSEEKABLE;
  // A stopped player only moves the decoder. A playing or paused one restarts its thread at ms,
  // which also clears the pause.
  const bool wasPlaying = Mode() >= MPEGDLL_MODE_PAUSED;
  StopThread();
  if (const int err = FDecoder.SeekMs(ms); err != 0) return err;
  return wasPlaying ? StartThread(ms) : MPEGDLL_OK;
}

int TPlayback::SetOutputDevice(int32_t device, const char* file) {
  if (device != MPEGDLL_DEVICE_DEFAULT && device != MPEGDLL_DEVICE_WAVFILE) {
    return MPEGDLL_DEVICE_FAILURE;
  }
  FDevice = device;
  // A null name is stored as empty, so a later start on the WAV device fails with a device error.
  FOutFile = file != nullptr ? file : "";
  return MPEGDLL_OK;
}

void TPlayback::SetPriority(int32_t priority) {
  FPriority = priority;
  // Applies at once to a running thread; a thread started later applies it itself in Run.
  ApplyPriority();
}

void TPlayback::SetClock(TMpegClockProc clock, void* context) {
  FClock = clock;
  FClockContext = context;
}

// FRunning is read under the lock because Run clears it on the decoding thread.
int32_t TPlayback::Mode() {
  if (!FDecoder.IsOpen()) return MPEGDLL_MODE_CLOSED;
  std::lock_guard lock(FMutex);
  if (!FRunning) return MPEGDLL_MODE_STOPPED;
  return FPaused ? MPEGDLL_MODE_PAUSED : MPEGDLL_MODE_PLAYING;
}

int32_t TPlayback::PositionMs() {
  if (!FSink) return 0;
  const int64_t played = FSink->PlayedFrames();
  // Each start creates a new sink, so frames are counted from FStartMs. For example, starting at
  // 1000 ms with 22050 frames played at 44100 Hz gives 1500.
  const int32_t pos = FStartMs + static_cast<int32_t>(played * 1000 / FDecoder.Rate());
  // On a host's clock the end must show at the same instant on every run:
  // once the clock says the stream is over, wait for the thread to say so.
  if (FClock != nullptr && FDevice == MPEGDLL_DEVICE_DEFAULT && pos >= FDecoder.LengthMs()) {
    std::unique_lock lock(FMutex);
    // Waits at most five seconds, so a thread that never ends cannot hang the host.
    FEnded.wait_for(lock, std::chrono::seconds(5), [this] { return !FRunning; });
  }
  return pos;
}

std::unique_ptr<TSink> TPlayback::NewSink() {
  if (FDevice == MPEGDLL_DEVICE_WAVFILE) {
    // The clock takes precedence over the sound device, but not over a WAV file.
    return FOutFile.empty() ? nullptr : CreateWavFileSink(FOutFile);
  }
  if (FClock != nullptr) return CreateClockSink(FClock, FClockContext);
  return CreateDeviceSink();
}

int TPlayback::StartThread(int32_t fromMs) {
  FStartMs = fromMs;
  FPaused = false;
  std::shared_ptr<TSink> sink = NewSink();
  // The sink is started before any thread exists, so a failed device leaves the player stopped.
  if (!sink || !sink->Start(FDecoder.Rate(), FDecoder.Channels())) {
    FSink.reset();
    return MPEGDLL_DEVICE_FAILURE;
  }
  FSink = sink;
  {
    std::lock_guard lock(FMutex);
    // FRunning is set before the thread starts, so Mode reports playing at once.
    FRunning = true;
  }
  // The lambda holds its own reference, which keeps the sink alive for Run even if FSink is
  // replaced.
  FThread = std::thread([this, sink] { Run(sink); });
  return MPEGDLL_OK;
}

void TPlayback::Run(std::shared_ptr<TSink> sink) {
  FThreadId = CurrentThreadId();
  ApplyPriority();
  std::vector<int16_t> buffer(kChunkFrames * static_cast<size_t>(FDecoder.Channels()));
  const int64_t rate = FDecoder.Rate();
  // The range is converted to frames. For example, 1000 to 3000 ms at 44100 Hz gives 88200 frames.
  int64_t left = FEndMs > FStartMs ? (int64_t(FEndMs) - FStartMs) * rate / 1000 : INT64_MAX;
  bool ok = true;
  while (ok && left > 0) {
    const long got = FDecoder.Read(buffer.data(), std::min<int64_t>(kChunkFrames, left));
    if (got <= 0) break;  // the end, or a stream that cannot be decoded further
    ok = sink->Write(buffer.data(), static_cast<size_t>(got));
    left -= got;
  }
  // The flag is raised only when no write failed and Drain completed. An abort from StopThread
  // fails Write or Drain, so stopping never raises it.
  if (ok && sink->Drain()) SignalEnd(FEndFlag);
  std::lock_guard lock(FMutex);
  FRunning = false;
  FThreadId = 0;
  // Wakes a PositionMs that is waiting for the end.
  FEnded.notify_all();
}

void TPlayback::StopThread() {
  // Abort must come before join, or a Write blocked on a full or paused output would never return.
  if (FSink) FSink->Abort();
  if (FThread.joinable()) FThread.join();
  FPaused = false;
}

void TPlayback::ApplyPriority() const {
  // The protocol gives Windows' own levels: -15 and 15 are idle and time
  // critical, the rest clamp to the five steps between.
  const int level = FPriority <= -15 ? -3 : FPriority >= 15 ? 3 : std::clamp<int>(FPriority, -2, 2);
  // Zero means no decoding thread is running.
  if (FThreadId != 0) SetThreadPriorityOf(FThreadId, level);
}
