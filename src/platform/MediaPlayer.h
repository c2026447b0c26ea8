// A media player in the manner of the media control interface: open a WAV or
// MIDI file, play it in the background, ask whether it plays, stop, close;
// every started play ends in exactly one notification on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class TEventLoop;

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpPaused, mpOpen };

// How a play ended: played through, replaced by another play, stopped or
// closed, or broken off by a failure.
enum TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

class TMediaPlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TMediaPlayer {
 public:
  virtual ~TMediaPlayer() = default;

  // The file that Open opens; the device type follows its extension
  // (".wav" waveform audio, ".mid" MIDI sequence, in any case).
  std::string FileName;
  // Runs on the main thread, once for every play that was started.
  std::function<void(TMediaPlayer& sender, TMPNotifyValues value)> OnNotify;

  // Closes what is open, then opens FileName; throws TMediaPlayerError on failure.
  virtual void Open() = 0;
  // Starts playing from the start and returns at once; nothing when nothing
  // is open.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // Releases the device; nothing when none is open.
  virtual void Close() = 0;
  [[nodiscard]] virtual TMPModes Mode() const = 0;
};

// Plays on the default sound device (SDL2 audio; MIDI through FluidSynth).
std::unique_ptr<TMediaPlayer> CreateDeviceMediaPlayer(TEventLoop& loop);
// Decodes in silence at the pace of the loop's clock: for headless runs on a
// virtual clock, where a two-second song lasts two seconds of that clock.
std::unique_ptr<TMediaPlayer> CreateClockMediaPlayer(TEventLoop& loop);
