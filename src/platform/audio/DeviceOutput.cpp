// The default sound device through SDL2, pulling from the source in SDL's
// audio callback.
#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>

#include "platform/MediaPlayer.h"
#include "platform/audio/AudioOutput.h"

namespace {

class TDeviceOutput : public TAudioOutput {
 public:
  ~TDeviceOutput() override {
    if (FDevice != 0) SDL_CloseAudioDevice(FDevice);
    // Each output that initialised the audio subsystem quits it once, which keeps SDL's count of
    // subsystem users balanced.
    if (FInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Open(TPcmSource& source) override {
    // Only this output's first Open initialises the subsystem; on failure it throws and stays
    // uninitialised.
    if (!FInitialised) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw TMediaPlayerError(std::string("no sound device: ") + SDL_GetError());
      }
      FInitialised = true;
    }
    FSource = &source;
    SDL_AudioSpec want{};
    want.freq = source.Rate();
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(source.Channels());
    want.samples = 2048;
    want.callback = &Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // With no allowed changes, SDL converts to the requested rate, channels and 16-bit format, so
    // the callback's buffer takes frames exactly as the source renders them.
    FDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (FDevice == 0) throw TMediaPlayerError(std::string("no sound device: ") + SDL_GetError());
    // Two bytes per 16-bit sample, so a stereo frame is 4 bytes.
    FFrameBytes = 2 * source.Channels();
  }

  void Start() override {
    FDry = false;
    // The dry flag and the tail count start over with each play; Finished reads the count from the
    // main thread.
    FTail = 0;
    SDL_PauseAudioDevice(FDevice, 0);
  }

  void Halt() override { SDL_PauseAudioDevice(FDevice, 1); }

  // One more callback after the dry one: the last samples have left SDL.
  bool Finished() override { return FTail.load() >= 2; }

  [[nodiscard]] uint32_t PollMs() const override { return 20; }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<TDeviceOutput*>(self);
    // Runs on SDL's audio thread; an 8192-byte stereo buffer holds 2048 frames.
    const size_t frames = static_cast<size_t>(bytes / out->FFrameBytes);
    size_t got = 0;
    if (!out->FDry) got = out->FSource->Render(reinterpret_cast<int16_t*>(stream), frames);
    if (got < frames) {
      // Frames the source did not fill become silence. Every short callback counts, so the first
      // dry one makes FTail 1, and the next one, once the last samples have played, makes it 2.
      std::memset(stream + got * out->FFrameBytes, 0, (frames - got) * out->FFrameBytes);
      out->FDry = true;
      ++out->FTail;
    }
  }

  bool FInitialised = false;
  SDL_AudioDeviceID FDevice = 0;
  TPcmSource* FSource = nullptr;
  int FFrameBytes = 4;
  std::atomic<bool> FDry{false};
  std::atomic<int> FTail{0};
};

}  // namespace

std::unique_ptr<TAudioOutput> CreateDeviceOutput() {
  return std::make_unique<TDeviceOutput>();
}
