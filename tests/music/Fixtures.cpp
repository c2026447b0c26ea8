/*
 * Makes the songs the music tests play, all in one temporary folder per process. Off Windows,
 * tones and MP3s come from running sox and lame through the shell; on Windows, they are copied
 * from songs made beforehand in the folder named by VS_MUSIC_SONGS. MIDI files and arbitrary bytes
 * are written here directly. Each maker returns an empty string when it cannot make its song.
 * ReadWav parses a 16-bit PCM WAV file and derives its frame count, RMS and zero crossings.
 */
#include "Fixtures.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/TempDir.h"

namespace {

#if !defined(_WIN32)
// All output is discarded; it succeeds only when the shell reports exit status 0.
bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
#endif

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

// A MIDI variable-length quantity.
std::string Vlq(uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while ((v >>= 7) != 0) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

// Most significant byte first, as MIDI headers store their lengths.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

}  // namespace

// The folder is created on the first call and shared by every later one. The stored path drops the
// folder path's last character, and callers add "/" and a name.
const std::string& FixtureDir() {
  static const TTempDir dir;
  static const std::string path = dir.Path().substr(0, dir.Path().size() - 1);
  return path;
}

#if defined(_WIN32)
// Under wine the tools cannot run: their songs are made on the build machine
// before the test (make-songs) and copied from there.
namespace {

// Empty when VS_MUSIC_SONGS is unset.
std::string MadeSongs() {
  const char* folder = std::getenv("VS_MUSIC_SONGS");
  return folder != nullptr ? folder : "";
}

// Made songs are named by length and pitch, for example tone-2000-440.mp3 for 2000 ms at 440 Hz.
// They overwrite any earlier copy; a failed copy returns "".
std::string CopyMadeSong(const std::string& name, int ms, int hz, const char* ext) {
  const std::string made =
      MadeSongs() + "/tone-" + std::to_string(ms) + "-" + std::to_string(hz) + ext;
  const std::string path = FixtureDir() + "/" + name;
  std::error_code ec;
  std::filesystem::copy_file(made, path, std::filesystem::copy_options::overwrite_existing, ec);
  return ec ? std::string() : path;
}

}  // namespace

// Only sox and lame count, and only once the "ready" marker exists in the folder of made songs.
bool HaveTool(const std::string& tool) {
  return (tool == "sox" || tool == "lame") && std::filesystem::exists(MadeSongs() + "/ready");
}

std::string MakeTone(const std::string& name, int ms, int hz) {
  return CopyMadeSong(name, ms, hz, ".wav");
}

std::string MakeMp3(const std::string& name, int ms, int hz) {
  return CopyMadeSong(name, ms, hz, ".mp3");
}
#else
// True when the shell can find `tool` on the search path.
bool HaveTool(const std::string& tool) {
  return Run("command -v " + tool);
}
#endif

// Overwrites any earlier file; the path is returned whether or not the write succeeded.
std::string MakeFile(const std::string& name, const std::string& bytes) {
  const std::string path = FixtureDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

#if !defined(_WIN32)
std::string MakeTone(const std::string& name, int ms, int hz) {
  const std::string path = FixtureDir() + "/" + name;
  // The length is given in seconds as std::to_string writes them, so 1500 ms becomes "1.500000".
  const std::string cmd = "sox -n -r 44100 -c 2 -b 16 '" + path + "' synth " +
                          std::to_string(ms / 1000.0) + " sine " + std::to_string(hz) + " vol 0.5";
  return Run(cmd) ? path : std::string();
}

std::string MakeMp3(const std::string& name, int ms, int hz) {
  // Encodes from an intermediate tone named `name` with ".src.wav" appended, at a constant 128
  // kbps.
  const std::string wav = MakeTone(name + ".src.wav", ms, hz);
  if (wav.empty()) return {};
  const std::string path = FixtureDir() + "/" + name;
  return Run("lame --quiet -b 128 '" + wav + "' '" + path + "'") ? path : std::string();
}
#endif

std::string MakeMidi(const std::string& name, int ms) {
  // 96 ticks per quarter at the default 120 beats per minute: 192 ticks a second.
  const auto ticks = static_cast<uint32_t>(ms * 192 / 1000);
  // `ticks` is written as the delta time between the track's first two events.
  std::string track = Vlq(0) + "\x90\x3C\x64" + Vlq(ticks) + std::string("\x80\x3C\x00", 3) +
                      Vlq(0) + std::string("\xFF\x2F\x00", 3);
  // The track length in the header is taken from the track as built.
  std::string file = std::string("MThd") + Be32(6) + std::string("\x00\x00\x00\x01\x00\x60", 6) +
                     "MTrk" + Be32(static_cast<uint32_t>(track.size())) + track;
  return MakeFile(name, file);
}

// Needs a format chunk with tag 1 and 16 bits per sample, at offsets 8 and 22 from the chunk
// start, before the first data chunk that it reads. A data chunk met before any such format chunk
// is skipped.
TWavInfo ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TWavInfo info;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return info;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = Le(b, at + 4, 4);
    if (id == "fmt " && Le(b, at + 8, 2) == 1 && Le(b, at + 22, 2) == 16) {
      info.Channels = static_cast<int>(Le(b, at + 10, 2));
      info.Rate = static_cast<int>(Le(b, at + 12, 4));
    } else if (id == "data" && info.Channels > 0) {
      // A claim larger than the file is cut to the bytes present, in whole 16-bit samples.
      const size_t count = std::min<size_t>(size, b.size() - at - 8) / 2;
      info.Samples.resize(count);
      for (size_t i = 0; i < count; ++i)
        info.Samples[i] = static_cast<int16_t>(Le(b, at + 8 + 2 * i, 2));
      break;
    }
    at += 8 + size + (size & 1);
  }
  // Without an accepted format chunk the result is all defaults, with Rate 0.
  if (info.Channels == 0) return {};
  info.Frames = static_cast<int64_t>(info.Samples.size()) / info.Channels;
  double sum = 0;
  for (int16_t s : info.Samples) sum += double(s) * s;
  // Over all channels: a constant sample of 16384 gives 0.5.
  info.Rms = info.Samples.empty() ? 0 : std::sqrt(sum / double(info.Samples.size())) / 32768.0;
  // Steps through the first channel only, one frame at a time, counting changes of sign, with zero
  // counted as positive; one second of a 440 Hz sine gives about 880.
  for (size_t i = static_cast<size_t>(info.Channels); i < info.Samples.size();
       i += static_cast<size_t>(info.Channels)) {
    if ((info.Samples[i - static_cast<size_t>(info.Channels)] < 0) != (info.Samples[i] < 0))
      ++info.ZeroCrossings;
  }
  return info;
}
