// Where the media player's sound goes: the sound device or a silent output
// paced by the event loop's clock. The player polls Finished on the main
// thread.
#pragma once

#include <memory>

#include "platform/audio/PcmSource.h"

class TEventLoop;

class TAudioOutput {
 public:
  virtual ~TAudioOutput() = default;
  // Claims the output for the source's format; throws TMediaPlayerError.
  virtual void Open(TPcmSource& source) = 0;
  // Starts pulling from the source.
  virtual void Start() = 0;
  // Stops pulling; the source is left where it was.
  virtual void Halt() = 0;
  // The source has run dry and its last sound has been played.
  virtual bool Finished() = 0;
  // Milliseconds between two looks at Finished.
  [[nodiscard]] virtual uint32_t PollMs() const = 0;
};

std::unique_ptr<TAudioOutput> CreateDeviceOutput();
std::unique_ptr<TAudioOutput> CreateClockOutput(TEventLoop& loop);
