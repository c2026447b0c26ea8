// Where a General MIDI sound font is looked for: where FluidSynth was built
// to look, the freedesktop soundfonts folders, then Debian's fixed names.
#pragma once

#include <string>
#include <vector>

struct TSoundFontPlaces {
  std::string FluidDefault;  // FluidSynth's synth.default-soundfont, may be empty
  std::string DataHome;      // $XDG_DATA_HOME, else $HOME/.local/share, may be empty
  std::string DataDirs;      // $XDG_DATA_DIRS, colon-separated, may be empty
};

// Every file to try, best first, without repeats.
std::vector<std::string> SoundFontCandidates(const TSoundFontPlaces& places);
// The places of this process: FluidSynth's setting and the environment.
TSoundFontPlaces SoundFontPlacesHere();
// The first candidate that is a readable file, or "" when there is none.
std::string FindSoundFont(const std::vector<std::string>& candidates);
