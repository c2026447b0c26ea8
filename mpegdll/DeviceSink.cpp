// The default sound device through SDL2's queued audio.
#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "Sink.h"

namespace {

// Enough queued sound to ride out scheduling hiccups, little enough that a
// pause or stop is heard promptly.
constexpr int kQueueMs = 250;

class TDeviceSink : public TSink {
 public:
  // The device is closed before the audio subsystem that Start initialised is released.
  ~TDeviceSink() override {
    if (FDevice != 0) SDL_CloseAudioDevice(FDevice);
    if (FInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Start(int rate, int channels) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    FInitialised = true;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 2048;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format to the device's.
    FDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (FDevice == 0) return false;
    FFrameBytes = 2 * channels;
    FRate = rate;
    // Playback starts at once; Write only keeps the queue filled.
    SDL_PauseAudioDevice(FDevice, 0);
    return true;
  }

  bool Write(const int16_t* data, size_t frames) override {
    // Queue cap in bytes: 44100 Hz stereo with 4-byte frames for 250 ms is 44100 bytes. Write naps
    // in 5 ms steps while more than that is queued.
    const Uint32 limit = static_cast<Uint32>(FRate * FFrameBytes * kQueueMs / 1000);
    while (!FAborted && SDL_GetQueuedAudioSize(FDevice) > limit) Nap();
    if (FAborted) return false;
    if (SDL_QueueAudio(FDevice, data, static_cast<Uint32>(frames * FFrameBytes)) != 0) return false;
    // Counts frames handed to SDL, not frames heard; PlayedFrames subtracts what is still queued.
    FWritten += static_cast<int64_t>(frames);
    return true;
  }

  bool Drain() override {
    while (!FAborted && SDL_GetQueuedAudioSize(FDevice) > 0) Nap();
    return !FAborted;
  }

  void SetPaused(bool paused) override { SDL_PauseAudioDevice(FDevice, paused ? 1 : 0); }

  int64_t PlayedFrames() override {
    if (FDevice == 0) return 0;
    // 100000 frames written with 16384 bytes of stereo still queued gives 100000 - 4096 = 95904
    // played.
    return FWritten - static_cast<int64_t>(SDL_GetQueuedAudioSize(FDevice) / FFrameBytes);
  }

 private:
  static void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

  bool FInitialised = false;
  SDL_AudioDeviceID FDevice = 0;
  int FFrameBytes = 4;
  int FRate = 44100;
  std::atomic<int64_t> FWritten{0};
};

}  // namespace

std::unique_ptr<TSink> CreateDeviceSink() {
  return std::make_unique<TDeviceSink>();
}
