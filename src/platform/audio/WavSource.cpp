// WAV files through SDL2's loader, converted to 16-bit samples.
#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "platform/MediaPlayer.h"
#include "platform/audio/PcmSource.h"
#include "platform/audio/SongFiles.h"

namespace {

// SDL holds the file and the whole decoded song in memory.
constexpr size_t kMaxWavBytes = size_t{1} << 30;

// Decodes the whole WAV during construction into interleaved 16-bit samples at the file's own
// rate. Render then only copies out of FSamples, moving FNext forward.
class TWavSource : public TPcmSource {
 public:
  explicit TWavSource(const std::string& file) {
    // Read here, checked, then handed to SDL from memory: SDL's own open
    // would wait on a named pipe, and it trusts the lengths in the header.
    std::vector<uint8_t> bytes;
    std::string whyNot;
    // A failed read leaves its reason in whyNot. Otherwise PrepareWav's answer is stored in
    // whyNot, and a non-empty one is the error, so one message serves both cases.
    if (!ReadSongFile(file, kMaxWavBytes, bytes, whyNot) || !(whyNot = PrepareWav(bytes)).empty())
      throw TMediaPlayerError("cannot open " + file + ": " + whyNot);
    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    // The 1 tells SDL to close the memory stream itself. The int cast holds because kMaxWavBytes
    // (2^30) fits in an int.
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                       &wavFormat, &data, &length) == nullptr) {
      throw TMediaPlayerError("cannot open " + file + ": " + SDL_GetError());
    }
    // The raw file bytes are released as soon as SDL holds the decoded sound, so they do not stay
    // alive alongside the buffer below.
    bytes = std::vector<uint8_t>();
    if (length == 0) {
      SDL_FreeWAV(data);
      throw TMediaPlayerError("cannot open " + file + ": WAV file holds no sound");
    }
    FRate = wavFormat.freq;
    // A file with more than two channels is asked of the converter as stereo; mono stays mono.
    FChannels = wavFormat.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                          static_cast<Uint8>(FChannels), wavFormat.freq) < 0) {
      SDL_FreeWAV(data);
      throw TMediaPlayerError("unsupported WAV format: " + file);
    }
    // SDL converts in place, so the buffer must have room for length times len_mult bytes; a
    // len_mult of 2 makes 1000 bytes need 2000.
    std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
      throw TMediaPlayerError("cannot convert " + file);
    // When no conversion is needed, the decoded bytes already have the requested format and
    // channel count, so length is used as it is.
    const size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    // Two bytes per sample; an odd trailing byte is dropped.
    FSamples.resize(converted / 2);
    std::memcpy(FSamples.data(), buffer.data(), FSamples.size() * 2);
  }

  [[nodiscard]] int Rate() const override { return FRate; }
  [[nodiscard]] int Channels() const override { return FChannels; }

  size_t Render(int16_t* out, size_t frames) override {
    const size_t ch = static_cast<size_t>(FChannels);
    // left counts whole frames. For example, 10 stereo samples with FNext at 6 leave 2 frames, so
    // a request for 5 copies 2 and returns 2; once the end is reached, every call returns 0.
    const size_t left = (FSamples.size() - FNext) / ch;
    const size_t n = std::min(frames, left);
    std::memcpy(out, FSamples.data() + FNext, n * ch * 2);
    FNext += n * ch;
    return n;
  }

 private:
  int FRate = 44100;
  int FChannels = 2;
  std::vector<int16_t> FSamples;
  size_t FNext = 0;
};

}  // namespace

std::unique_ptr<TPcmSource> OpenWavSource(const std::string& file) {
  return std::make_unique<TWavSource>(file);
}
