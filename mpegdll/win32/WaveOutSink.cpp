// The default sound device through waveOut: a ring of buffers handed to the
// device, the writer waiting on the device's event while all are queued.
#include <windows.h>
// waveOut's declarations need the base types above.
#include <mmsystem.h>

#include <array>
#include <cstring>
#include <vector>

#include "Sink.h"

namespace {

// Eight buffers of about 60 ms: enough to ride out scheduling hiccups, little
// enough that a pause or stop is heard promptly.
constexpr size_t kBuffers = 8;
// Each buffer holds rate × 60 / 1000 frames: at 44100 Hz that is 2646 frames, 10584 bytes in
// stereo.
constexpr int kBufferMs = 60;

class TWaveOutSink : public TSink {
 public:
  // An auto-reset event, unsignalled at first; waveOut sets it as each buffer finishes, and Start
  // fails if it could not be made.
  TWaveOutSink() : FEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

  ~TWaveOutSink() override {
    if (FDevice != nullptr) {
      // Reset hands every queued buffer back, so each prepared header can be unprepared before the
      // device closes.
      waveOutReset(FDevice);
      for (TBuffer& b : FRing) {
        if (b.Prepared) waveOutUnprepareHeader(FDevice, &b.Header, sizeof(WAVEHDR));
      }
      waveOutClose(FDevice);
    }
    if (FEvent != nullptr) CloseHandle(FEvent);
  }
  TWaveOutSink(const TWaveOutSink&) = delete;
  TWaveOutSink& operator=(const TWaveOutSink&) = delete;

  bool Start(int rate, int channels) override {
    if (FEvent == nullptr) return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    // Sixteen-bit samples make a frame 2 bytes per channel: stereo at 44100 Hz gives 4-byte blocks
    // and 176400 bytes a second.
    format.nBlockAlign = static_cast<WORD>(2 * channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (waveOutOpen(&FDevice, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(FEvent), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      // The handle is cleared so the destructor and SetPaused treat the device as never opened.
      FDevice = nullptr;
      return false;
    }
    FChannels = channels;
    FBufferFrames = static_cast<size_t>(rate) * kBufferMs / 1000;
    for (TBuffer& b : FRing) b.Samples.resize(FBufferFrames * static_cast<size_t>(channels));
    return true;
  }

  // Copies frames into the current buffer and submits it once it is full; a partly filled buffer
  // waits for more data or for Drain.
  bool Write(const int16_t* data, size_t frames) override {
    while (frames > 0) {
      TBuffer* b = FreeBuffer();
      if (b == nullptr) return false;
      const size_t take = std::min(frames, FBufferFrames - b->Frames);
      std::memcpy(b->Samples.data() + b->Frames * static_cast<size_t>(FChannels), data,
                  take * static_cast<size_t>(FChannels) * sizeof(int16_t));
      b->Frames += take;
      data += take * static_cast<size_t>(FChannels);
      frames -= take;
      if (b->Frames == FBufferFrames && !Submit(*b)) return false;
    }
    return true;
  }

  bool Drain() override {
    TBuffer& partial = FRing[FNext];
    if (!partial.Queued && partial.Frames > 0 && !Submit(partial)) return false;
    for (;;) {
      if (FAborted) return false;
      bool busy = false;
      for (TBuffer& b : FRing) busy = busy || (b.Queued && !(b.Header.dwFlags & WHDR_DONE));
      if (!busy) return true;
      // The 5 ms timeout rechecks the flags even when no event arrives.
      WaitForSingleObject(FEvent, 5);
    }
  }

  void SetPaused(bool paused) override {
    if (FDevice == nullptr) return;
    if (paused) {
      waveOutPause(FDevice);
    } else {
      waveOutRestart(FDevice);
    }
  }

  int64_t PlayedFrames() override {
    if (FDevice == nullptr) return 0;
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(FDevice, &time, sizeof(time)) != MMSYSERR_NOERROR) return 0;
    // Byte positions are turned into frames: 17640 bytes of stereo is 4410 frames.
    if (time.wType == TIME_BYTES) return time.u.cb / (2 * static_cast<DWORD>(FChannels));
    return time.wType == TIME_SAMPLES ? time.u.sample : 0;
  }

 private:
  // Prepared and Queued follow the header through waveOut, so recycling and the destructor
  // unprepare only what was prepared.
  struct TBuffer {
    std::vector<int16_t> Samples;
    size_t Frames = 0;
    WAVEHDR Header{};
    bool Prepared = false;
    bool Queued = false;
  };

  // The buffer being filled, once the device has given it back; null once
  // aborted.
  TBuffer* FreeBuffer() {
    TBuffer& b = FRing[FNext];
    // Ring order makes FNext the oldest submitted buffer, and it is reused only after the device
    // marks it done.
    while (b.Queued && !(b.Header.dwFlags & WHDR_DONE)) {
      if (FAborted) return nullptr;
      WaitForSingleObject(FEvent, 5);
    }
    if (FAborted) return nullptr;
    if (b.Queued) {
      waveOutUnprepareHeader(FDevice, &b.Header, sizeof(WAVEHDR));
      b.Prepared = b.Queued = false;
      b.Frames = 0;
    }
    return &b;
  }

  bool Submit(TBuffer& b) {
    // The header is rebuilt on each submission so no flags from the last pass carry over; its
    // length is frames × channels × 2 bytes.
    b.Header = WAVEHDR{};
    b.Header.lpData = reinterpret_cast<LPSTR>(b.Samples.data());
    b.Header.dwBufferLength = static_cast<DWORD>(b.Frames * static_cast<size_t>(FChannels) * 2);
    if (waveOutPrepareHeader(FDevice, &b.Header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
    b.Prepared = true;
    if (waveOutWrite(FDevice, &b.Header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
    b.Queued = true;
    // FNext moves on only after a successful write, so a buffer that failed stays the current one.
    FNext = (FNext + 1) % kBuffers;
    return true;
  }

  HANDLE FEvent;
  HWAVEOUT FDevice = nullptr;
  int FChannels = 2;
  size_t FBufferFrames = 0;
  std::array<TBuffer, kBuffers> FRing;
  size_t FNext = 0;
};

}  // namespace

// Start opens the device and sizes the buffers, so it comes before Write.
std::unique_ptr<TSink> CreateDeviceSink() {
  return std::make_unique<TWaveOutSink>();
}
