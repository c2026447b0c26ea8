/*
 * Builds an ordered list of sound font paths and picks the first one that exists.
 * SoundFontPlacesHere reads FluidSynth's built-in default and the XDG variables into a
 * TSoundFontPlaces. SoundFontCandidates turns that into paths: FluidSynth's default first, then
 * each data folder's soundfonts directory, then the fixed Debian names, with repeats dropped.
 * FindSoundFont then checks them in that order.
 */
#include "platform/audio/SoundFont.h"

#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Debian's alternatives for the default font first, then the fonts of its
// two General MIDI packages under their own names.
constexpr const char* kDebianFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf3/FluidR3_GM.sf3",
};

// The freedesktop folders hold "default.sf2" (or .sf3) for the default font.
void AddSoundfontsFolder(std::vector<std::string>& out, const std::string& dataDir) {
  // An empty folder is skipped here rather than becoming "/soundfonts/default.sf2". This also
  // covers the empty pieces that "::" or a trailing colon produce in the folder list.
  if (dataDir.empty()) return;
  out.push_back(dataDir + "/soundfonts/default.sf2");
  out.push_back(dataDir + "/soundfonts/default.sf3");
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

struct TSettingsDeleter {
  void operator()(fluid_settings_t* p) const { delete_fluid_settings(p); }
};

}  // namespace

std::vector<std::string> SoundFontCandidates(const TSoundFontPlaces& places) {
  std::vector<std::string> out;
  if (!places.FluidDefault.empty()) out.push_back(places.FluidDefault);
  AddSoundfontsFolder(out, places.DataHome);
  const std::string dirs =
      places.DataDirs.empty() ? "/usr/local/share:/usr/share" : places.DataDirs;
  size_t start = 0;
  // The test uses <= so that the piece after the last colon is still visited. For "a:b" (size 3),
  // "a" and then "b" are added, start becomes 4 and the loop stops. For "a:" the final empty piece
  // is passed on and skipped.
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    AddSoundfontsFolder(out, dirs.substr(start, end - start));
    start = end + 1;
  }
  out.insert(out.end(), std::begin(kDebianFonts), std::end(kDebianFonts));
  std::vector<std::string> unique;
  // Only the first occurrence of each path is kept, so a font named twice keeps its earlier,
  // better rank.
  for (auto& c : out) {
    if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(std::move(c));
  }
  return unique;
}

TSoundFontPlaces SoundFontPlacesHere() {
  TSoundFontPlaces places;
  // The settings object exists only to read the default, and the deleter frees it on every path.
  // If creation fails, FluidDefault stays empty.
  std::unique_ptr<fluid_settings_t, TSettingsDeleter> settings(new_fluid_settings());
  char* def = nullptr;
  if (settings &&
      fluid_settings_dupstr(settings.get(), "synth.default-soundfont", &def) == FLUID_OK &&
      def != nullptr) {
    places.FluidDefault = def;
    // fluid_settings_dupstr hands over its own copy, which is released with fluid_free once it has
    // been copied into the string.
    fluid_free(def);
  }
  places.DataHome = Env("XDG_DATA_HOME");
  // Falls back to $HOME/.local/share. With neither variable set, DataHome stays empty and that
  // folder is skipped.
  if (places.DataHome.empty() && !Env("HOME").empty())
    places.DataHome = Env("HOME") + "/.local/share";
  places.DataDirs = Env("XDG_DATA_DIRS");
  return places;
}

std::string FindSoundFont(const std::vector<std::string>& candidates) {
  for (const auto& c : candidates) {
    struct stat st {};
    // A candidate must be a regular file that this process can read. Directories, missing paths
    // and unreadable files fall through to the next candidate.
    if (stat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(c.c_str(), R_OK) == 0) return c;
  }
  return "";
}
