// Songs made at test time: sine tones through sox, MP3 through lame, and a
// small MIDI file written here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed at exit.
const std::string& FixtureDir();
// True when `tool` runs (sox, lame).
bool HaveTool(const std::string& tool);
// A sine tone of `ms` milliseconds at `hz`, 44.1 kHz stereo, as `name`
// (.wav) in the fixture folder; "" when sox is missing.
std::string MakeTone(const std::string& name, int ms, int hz);
// The same tone encoded as MP3; "" when sox or lame is missing.
std::string MakeMp3(const std::string& name, int ms, int hz);
// One note of `ms` milliseconds as a type-0 MIDI file.
std::string MakeMidi(const std::string& name, int ms);
// Any bytes under `name`.
std::string MakeFile(const std::string& name, const std::string& bytes);

struct TWavInfo {
  int Rate = 0;
  int Channels = 0;
  int64_t Frames = 0;
  double Rms = 0;             // of all samples, full scale 1.0
  int64_t ZeroCrossings = 0;  // of the first channel
  std::vector<int16_t> Samples;
};
// Reads a 16-bit PCM WAV file; Rate 0 when it is not one.
TWavInfo ReadWav(const std::string& path);
