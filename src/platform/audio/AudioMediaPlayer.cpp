// The media player over a PCM source and an output. The end of a play is
// noticed by a timer on the main loop and reported through a posted call, as
// a notification message would be: exactly once per started play.
#include <memory>

#include "base/Diagnostics.h"
#include "platform/EventLoop.h"
#include "platform/MediaPlayer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/PcmSource.h"

namespace {

class TAudioMediaPlayer : public TMediaPlayer {
 public:
  TAudioMediaPlayer(TEventLoop& loop, bool onClock)
      : FLoop(loop), FOnClock(onClock), FPoll(loop), FAlive(std::make_shared<bool>(true)) {
    FPoll.SetEnabled(false);
    FPoll.OnTimer = [this] { Poll(); };
  }

  ~TAudioMediaPlayer() override {
    *FAlive = false;
    Release();
  }

  void Open() override {
    Close();
    std::unique_ptr<TPcmSource> source = OpenPcmSource(FileName);
    std::unique_ptr<TAudioOutput> output =
        FOnClock ? CreateClockOutput(FLoop) : CreateDeviceOutput();
    output->Open(*source);
    FSource = std::move(source);
    FOutput = std::move(output);
    FPoll.SetInterval(FOutput->PollMs());
  }

  void Play() override {
    if (!FOutput) return;
    if (FPlaying) End(nvSuperseded);
    if (FPlayedOut && !Rewound()) return;
    FPlaying = true;
    FOutput->Start();
    FPoll.SetEnabled(true);
  }

  void Stop() override {
    if (FPlaying) {
      FOutput->Halt();
      End(nvAborted);
    }
  }

  void Close() override {
    Stop();
    Release();
  }

  [[nodiscard]] TMPModes Mode() const override {
    if (!FOutput) return mpNotReady;
    return FPlaying ? mpPlaying : mpStopped;
  }

 private:
  void Poll() {
    if (FPlaying && FOutput->Finished()) {
      FPlayedOut = true;
      FOutput->Halt();
      End(nvSuccessful);
    }
  }

  // Ends the current play and reports it later on the main thread, as a
  // notification message arrives after the call that caused it.
  void End(TMPNotifyValues value) {
    FPlaying = false;
    FPoll.SetEnabled(false);
    FLoop.Post([this, alive = FAlive, value] {
      if (*alive && OnNotify) OnNotify(*this, value);
    });
  }

  // A source that has played through starts again from the beginning by
  // being opened anew; a play reports no failure, so neither does this.
  bool Rewound() {
    try {
      Open();
      return true;
    } catch (const TMediaPlayerError&) {
      ReportCaughtFailure("RewindSong", FileName);
      return false;
    }
  }

  // The output goes first: it may still be pulling from the source.
  void Release() {
    FPoll.SetEnabled(false);
    FOutput.reset();
    FSource.reset();
    FPlaying = false;
    FPlayedOut = false;
  }

  TEventLoop& FLoop;
  bool FOnClock;
  TTimer FPoll;
  std::shared_ptr<bool> FAlive;
  std::unique_ptr<TPcmSource> FSource;
  std::unique_ptr<TAudioOutput> FOutput;
  bool FPlaying = false;
  bool FPlayedOut = false;
};

}  // namespace

std::unique_ptr<TMediaPlayer> CreateDeviceMediaPlayer(TEventLoop& loop) {
  return std::make_unique<TAudioMediaPlayer>(loop, false);
}

std::unique_ptr<TMediaPlayer> CreateClockMediaPlayer(TEventLoop& loop) {
  return std::make_unique<TAudioMediaPlayer>(loop, true);
}
