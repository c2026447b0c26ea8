// A silent output that renders the source at the pace of the loop's clock.
#include <vector>

#include "platform/EventLoop.h"
#include "platform/audio/AudioOutput.h"

namespace {

class TClockOutput : public TAudioOutput {
 public:
  explicit TClockOutput(TEventLoop& loop) : FLoop(loop) {}

  void Open(TPcmSource& source) override {
    FSource = &source;
    // Room for 4096 frames of the source's channels; the rendered sound is thrown away, so one
    // buffer serves every call.
    FScratch.assign(4096 * static_cast<size_t>(source.Channels()), 0);
  }

  void Start() override {
    FStart = FLoop.TickCount();
    FRendered = 0;
    FDry = false;
    FRunning = true;
  }

  void Halt() override {
    // Renders what the clock says was heard up to now, so the source stops where playback would
    // have.
    CatchUp();
    FRunning = false;
  }

  bool Finished() override {
    CatchUp();
    return FDry;
  }

  [[nodiscard]] uint32_t PollMs() const override { return 10; }

 private:
  // Renders what the clock says has been heard since the start.
  void CatchUp() {
    if (!FRunning || FDry) return;
    // Frames due are the milliseconds since Start times the rate, over 1000: 250 ms at 44100 Hz
    // gives 11025 frames.
    const uint64_t due =
        (FLoop.TickCount() - FStart) * static_cast<uint64_t>(FSource->Rate()) / 1000;
    const size_t chunk = FScratch.size() / static_cast<size_t>(FSource->Channels());
    // Renders in pieces of at most 4096 frames; a short return marks the source dry, which
    // Finished then reports.
    while (FRendered < due && !FDry) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk, due - FRendered));
      const size_t got = FSource->Render(FScratch.data(), want);
      FRendered += got;
      FDry = got < want;
    }
  }

  TEventLoop& FLoop;
  TPcmSource* FSource = nullptr;
  std::vector<int16_t> FScratch;
  uint64_t FStart = 0;
  uint64_t FRendered = 0;
  bool FDry = false;
  bool FRunning = false;
};

}  // namespace

std::unique_ptr<TAudioOutput> CreateClockOutput(TEventLoop& loop) {
  return std::make_unique<TClockOutput>(loop);
}
