// Sound to play, rendered on demand as interleaved 16-bit frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TPcmSource {
 public:
  virtual ~TPcmSource() = default;
  [[nodiscard]] virtual int Rate() const = 0;
  [[nodiscard]] virtual int Channels() const = 0;
  // Renders up to `frames` frames; fewer means the end has been reached.
  virtual size_t Render(int16_t* out, size_t frames) = 0;
};

// Opens a WAV file (through SDL2) or a MIDI file (through FluidSynth with the
// General MIDI sound font), chosen by the extension; throws TMediaPlayerError.
std::unique_ptr<TPcmSource> OpenPcmSource(const std::string& file);
std::unique_ptr<TPcmSource> OpenWavSource(const std::string& file);
std::unique_ptr<TPcmSource> OpenMidiSource(const std::string& file);
