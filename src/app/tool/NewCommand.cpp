// new NAME [--dir DIR] [--pictures PATH]... [--music FILE]... [--interval S]
//     [--speed 1..5] [--random] [--saver PATH]: makes a saver of one's own, a
// symbolic link to the installed saver with a settings file beside it. On
// Windows it is a copy named NAME.scr: links need a privilege there, and the
// system lists savers by their own files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>

#include "app/tool/Commands.h"
#include "base/IniFile.h"
#include "music/MusicSet.h"
#include "shell/Settings.h"
#include "system/Files.h"
#include "vorelscreen/FittedPicture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Command = "new";
constexpr int MaxInterval = 86400;  // a day
#ifdef _WIN32
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

// Paths stay UTF-8 in our strings; std::filesystem takes them as UTF-8
// explicitly, since Windows would read a narrow string in its ANSI code page.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

struct TNewSaver {
  std::string Name;
  std::string Dir;
  std::string Saver;
  TStringList Pictures;  // absolute; folders end with "/"
  TStringList Music;
  int Interval = TSaverSetting{}.ImageInterval;
  int Speed = TSaverSetting{}.EffectSpeed;
  bool Random = false;
};

bool Fail(const std::string& message) {
  ReportError(Command, message);
  return false;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "%s: warning: %s\n", Command, message.c_str());
}

// Where savers go unless --dir says otherwise; "" when the environment names
// no home (never the current folder, which would be a surprise).
std::string DefaultDir() {
  if (OnWindows) {
    const char* local = std::getenv("LOCALAPPDATA");
    return local != nullptr && *local != '\0' ? std::string(local) + "/vorelsaver" : "";
  }
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
    return std::string(data) + "/vorelsaver";
  const char* home = std::getenv("HOME");
  return home != nullptr && *home == '/' ? std::string(home) + "/.local/share/vorelsaver" : "";
}

// What the saver would skip: a song it cannot play by its extension, a
// picture file it cannot load; and a saver with nothing to show.
void WarnAboutMedia(const TNewSaver& n) {
  for (const std::string& song : n.Music) {
    const std::string ext = SongExtension(song);
    if (ext != ".MP3" && ext != ".WAV" && ext != ".MID")
      Warn("--music '" + song + "' is not a song the saver plays (.mp3, .wav, .mid)");
  }
  for (const std::string& picture : n.Pictures) {
    if (!picture.ends_with('/') && !IsPictureFileName(picture))
      Warn("--pictures '" + picture + "' is neither a folder nor a picture the saver loads");
  }
  if (n.Pictures.empty()) Warn("the saver has no pictures (add them with --pictures PATH)");
}

// The saver's name becomes a file name and the settings file's base name,
// so it holds no folder separator and nothing that the name derivation
// would cut ("~" stands for a short alias there).
bool ValidName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:~\n\r") == std::string::npos;
}

// A media path as the settings file stores it: absolute, folders with a
// trailing "/". Paths that an INI line cannot hold are refused.
bool MediaEntry(const std::string& option, const std::string& given, bool folderAllowed,
                std::string& entry) {
  std::error_code ec;
  const fs::file_status status = fs::status(PathOf(given), ec);
  const bool folder = fs::is_directory(status);
  if (ec || !(fs::is_regular_file(status) || (folder && folderAllowed))) {
    return Fail("--" + option + " '" + given + "': no such " +
                (folderAllowed ? "file or folder" : "file"));
  }
  entry = Utf8Of(fs::absolute(PathOf(given)).lexically_normal());
  if (folder && entry.back() != '/') entry += '/';
  // The settings file trims a key's spaces and ends it at a line break.
  if (entry.find_first_of("\n\r") != std::string::npos || entry.back() == ' ')
    return Fail("--" + option + " '" + given + "': a settings file cannot hold this path");
  return true;
}

bool ParseNew(const TArgs& args, TNewSaver& n) {
  TOptions options;
  TArgs positional;
  TStringList pictures, music;
  if (!ParseOptions(args, Command,
                    {.Flags = {"random"}, .Repeatable = {"pictures", "music"}, .Positional = 1},
                    options, positional) ||
      !TakePositional(positional, Command, 0, "NAME", n.Name)) {
    return false;
  }
  n.Random = TakeFlag(options, "random");
  // The show's timer never fires with an interval of 0.
  if (!TakeNumber(options, Command, "interval", 1, MaxInterval, n.Interval) ||
      !TakeNumber(options, Command, "speed", 1, 5, n.Speed) ||
      !TakeOptionalText(options, Command, "dir", n.Dir) ||
      !TakeOptionalText(options, Command, "saver", n.Saver) ||
      !TakeAll(options, Command, "pictures", pictures) ||
      !TakeAll(options, Command, "music", music) || !NoOptionsLeft(options, Command)) {
    return false;
  }
  if (!ValidName(n.Name))
    return Fail("'" + n.Name + "' cannot be a saver's name (no '/', '\\', ':' or '~')");
  for (const auto& [option, given, target] :
       {std::tuple{"pictures", &pictures, &n.Pictures}, {"music", &music, &n.Music}}) {
    for (const std::string& path : *given) {
      std::string entry;
      if (!MediaEntry(option, path, target == &n.Pictures, entry)) return false;
      target->push_back(entry);
    }
  }
  return true;
}

// The installed saver sits beside this tool.
bool FindSaver(TNewSaver& n) {
  if (n.Saver.empty()) {
    const std::string self = ExecutablePath();
    n.Saver = Utf8Of(PathOf(self).parent_path() / (OnWindows ? "vorelsaver.scr" : "vorelsaver"));
  }
  std::error_code ec;
  const fs::path saver = fs::canonical(PathOf(n.Saver), ec);
  if (ec || !fs::is_regular_file(saver)) {
    return Fail("no saver at '" + n.Saver + "' (name one with --saver PATH)");
  }
  n.Saver = Utf8Of(saver);
  return true;
}

// Every setting at its default except the ones the command sets; then the
// media sections, each entry enabled.
bool WriteNewSettings(const TNewSaver& n, const std::string& settingsFile) {
  TSaverSetting settings;
  settings.ImageInterval = n.Interval;
  settings.EffectSpeed = n.Speed;
  settings.RandomImage = n.Random;
  try {
    WriteSettings(settingsFile, settings);
  } catch (const TSettingsWriteError& e) {
    return Fail(e.what());
  }
  TIniFile ini(settingsFile);
  for (const auto& [section, list] : {std::pair{"Pictures", &n.Pictures}, {"Music", &n.Music}}) {
    for (const std::string& path : *list) {
      std::string key;
      for (const char c : path) key += c == '=' ? std::string("**") : std::string(1, c);
      if (!ini.WriteString(section, key, "1")) return Fail("Unable to write to " + settingsFile);
    }
  }
  return true;
}

// A shell word that the user can paste as it is.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int NewCommand(const TArgs& args) {
  TNewSaver n;
  if (!ParseNew(args, n) || !FindSaver(n)) return 2;
  if (n.Dir.empty()) n.Dir = DefaultDir();
  if (n.Dir.empty()) {
    Fail(std::string(OnWindows ? "LOCALAPPDATA" : "HOME") +
         " is not set: name the folder with --dir DIR");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(PathOf(n.Dir), ec);
  if (ec || !fs::is_directory(PathOf(n.Dir))) {
    Fail("cannot make the folder '" + n.Dir + "'");
    return 1;
  }
  const std::string path = Utf8Of(fs::absolute(PathOf(n.Dir)).lexically_normal() /
                                  PathOf(OnWindows ? n.Name + ".scr" : n.Name));
  // The saver reads the settings file that its own name derivation gives.
  const std::string settingsFile = ResolvePaths(path).SettingsFile;
  for (const std::string& existing : {path, settingsFile}) {
    if (fs::symlink_status(PathOf(existing), ec).type() != fs::file_type::not_found) {
      Fail("'" + existing + "' exists already");
      return 1;
    }
  }
  if (OnWindows)
    fs::copy_file(PathOf(n.Saver), PathOf(path), ec);
  else
    fs::create_symlink(PathOf(n.Saver), PathOf(path), ec);
  if (ec) {
    Fail("cannot make '" + path + "': " + ec.message());
    return 1;
  }
  if (!WriteNewSettings(n, settingsFile)) {
    fs::remove(PathOf(path), ec);  // no saver without its settings
    fs::remove(PathOf(settingsFile), ec);
    return 1;
  }
  WarnAboutMedia(n);
  std::printf("Made the saver %s and its settings %s (picture entries: %zu, songs: %zu)\n",
              path.c_str(), settingsFile.c_str(), n.Pictures.size(), n.Music.size());
  // A saver with nothing to show gets its pictures in its own dialog.
  if (n.Pictures.empty())
    std::printf("It has no pictures yet: choose them with  %s /c\n",
                (OnWindows ? "\"" + path + "\"" : Quoted(path)).c_str());
  if (OnWindows) {
    std::printf("Install it: right-click %s, Install\n", path.c_str());
    return 0;
  }
  std::printf("Run it full screen:  %s /s\n", Quoted(path).c_str());
  std::printf("Change its settings: %s /c\n", Quoted(path).c_str());
  std::printf("In ~/.xscreensaver's programs:  \"%s\" %s -root \\n\\\n", n.Name.c_str(),
              Quoted(path).c_str());
  return 0;
}
