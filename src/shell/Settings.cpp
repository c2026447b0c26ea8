/*
 * Reads and writes the saver's settings file and finds where the saver and its builder live.
 * SettingKeys binds each key name and section to a TSaverSetting member. ReadKey converts a value
 * by that member's type and StoredText turns it back into text, so reading walks the whole table
 * while writing follows the fixed order of WrittenKeys. ResolvePaths derives the folder, name and
 * ".002" settings file from the executable's path, and the builder folder from the registry or a
 * fixed install folder. LoadSaverSettings reads the file once: keys and transitions first, then
 * the media lists, whose picture folders expand according to PictureSubfolders.
 */
#include "shell/Settings.h"

#include <charconv>
#include <optional>
#include <type_traits>

#include "base/Diagnostics.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/StrUtil.h"
#include "shell/MediaLists.h"
#include "system/Files.h"
#include "system/Registry.h"

namespace {

// Selects the builder's fallback registry key.
constexpr bool ProfessionalEdition = true;

// The builder's install folders when the registry names none.
constexpr const char* BuilderProDir = "/opt/kestrio/Screensaver Pro";
// This folder is used only when the professional one does not exist; ResolvePaths adds a trailing
// "/" to either.
constexpr const char* BuilderPlainDir = "/opt/kestrio/Screensaver";

}  // namespace

// The key is the field's own name, so the two cannot drift apart.
// clang-format off
#define VS_KEY(name, section) TSettingKey{#name, section, &TSaverSetting::name}
// clang-format on
const std::vector<TSettingKey> SettingKeys = {
    VS_KEY(StetchImage, "Set"),
    VS_KEY(RandomImage, "Set"),
    VS_KEY(AllowReverseTransition, "Set"),
    VS_KEY(ClearOldImage, "Set"),
    VS_KEY(ImageInterval, "Set"),
    VS_KEY(BackgroundColor, "Set"),
    VS_KEY(PicturePath, "Set"),
    VS_KEY(PlayMusic, "Set"),
    VS_KEY(RandomMusic, "Set"),
    VS_KEY(LoopMusic, "Set"),
    VS_KEY(MusicPath, "Set"),
    VS_KEY(EffectSpeed, "Set"),
    VS_KEY(Author, "Set"),
    VS_KEY(Website, "Set"),
    VS_KEY(ForceHide, "Caption"),
    VS_KEY(Position, "Caption"),
    VS_KEY(X, "Caption"),
    VS_KEY(Y, "Caption"),
    VS_KEY(IncludeFilename, "Caption"),
    VS_KEY(Filepath, "Caption"),
    VS_KEY(FileExt, "Caption"),
    VS_KEY(IncludeAdditionalText, "Caption"),
    VS_KEY(AddtionalText, "Caption"),
    VS_KEY(FontName, "Caption"),
    VS_KEY(FontSize, "Caption"),
    VS_KEY(FontColor, "Caption"),
    VS_KEY(FontBold, "Caption"),
    VS_KEY(FontItalic, "Caption"),
    VS_KEY(FontUnderline, "Caption"),
    VS_KEY(FontStrikeout, "Caption"),
    VS_KEY(MouseMove, "Set"),
    VS_KEY(MousePress, "Set"),
    VS_KEY(KeyboardPress, "Set"),
    VS_KEY(ShowCursor, "Set"),
    VS_KEY(FlashRandom, "Set"),
    VS_KEY(FlashSize, "Set"),
    VS_KEY(FlashQuality, "Set"),
    VS_KEY(FlashColor, "Set"),
    VS_KEY(FlashMute, "Set"),
    VS_KEY(FlashStopTime, "Set"),
    VS_KEY(FlashDownloadTime, "Set"),
    VS_KEY(FlashPreview, "Set"),
    VS_KEY(VideoRandom, "Set"),
    VS_KEY(VideoSize, "Set"),
    VS_KEY(VideoMute, "Set"),
    VS_KEY(VideoDownloadTime, "Set"),
    VS_KEY(VideoShowStatus, "Set"),
    VS_KEY(VideoPreview, "Set"),
    VS_KEY(WebRandom, "Set"),
    VS_KEY(WebImage, "Set"),
    VS_KEY(WebSound, "Set"),
    VS_KEY(WebVideo, "Set"),
    VS_KEY(WebScript, "Set"),
    VS_KEY(WebActiveX, "Set"),
    VS_KEY(WebOffline, "Set"),
    VS_KEY(WebHideScrollBar, "Set"),
    VS_KEY(WebFlatBorder, "Set"),
    VS_KEY(WebStopPopup, "Set"),
    VS_KEY(WebInterval, "Set"),
    VS_KEY(WebShowStatus, "Set"),
    VS_KEY(SmoothStretch, "Set"),
    VS_KEY(EveryMonitor, "Set"),
    VS_KEY(PictureSubfolders, "Set"),
};

#undef VS_KEY

namespace {

// The keys WriteSettings writes, in the order it writes them; Author, Website
// and the list sections are never written.
constexpr std::string_view WrittenKeys[] = {
    "StetchImage", "RandomImage", "AllowReverseTransition", "ClearOldImage", "PlayMusic",
    "RandomMusic", "LoopMusic", "ImageInterval", "BackgroundColor", "EffectSpeed", "PicturePath",
    "MusicPath",
    // "Caption"
    "ForceHide", "Position", "X", "Y", "IncludeFilename", "Filepath", "FileExt",
    "IncludeAdditionalText", "AddtionalText", "FontName", "FontSize", "FontColor", "FontBold",
    "FontItalic", "FontUnderline", "FontStrikeout",
    // "Set" again
    "MouseMove", "MousePress", "KeyboardPress", "ShowCursor", "FlashRandom", "FlashMute",
    "FlashSize", "FlashQuality", "FlashColor", "FlashStopTime", "FlashDownloadTime", "VideoRandom",
    "VideoMute", "VideoSize", "VideoDownloadTime", "VideoShowStatus", "VideoPreview",
    "FlashPreview", "WebRandom", "WebImage", "WebSound", "WebVideo", "WebScript", "WebActiveX",
    "WebOffline", "WebHideScrollBar", "WebFlatBorder", "WebStopPopup", "WebInterval",
    "WebShowStatus"};

// Colours are stored as signed 32-bit numbers. Files written with the top bit
// as an unsigned decimal (4278190095 for -16777201) read as the same colour.
TColor ReadColor(std::string_view value, TColor def) {
  // A value inside the signed range takes this first branch. Beyond it, the trimmed text must be
  // all decimal digits within 32 bits: "4278190095" gives 0xFF00000F, the bit pattern of
  // -16777201. A value above 4294967295, trailing text or an empty value leaves the default.
  if (const std::optional<int32_t> v = ParseInt32(value)) return static_cast<TColor>(*v);
  const std::string_view digits = Trim(value);
  uint32_t u = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), u);
  return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() ? u : def;
}

void ReadKey(const TIniFile& ini, const TSettingKey& key, TSaverSetting& s) {
  // A default-constructed TSaverSetting supplies each key's fallback, so a key missing from the
  // file resets its member instead of keeping what `s` held before.
  static const TSaverSetting Defaults;
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(s.*member)>;
        const T def = Defaults.*member;
        if constexpr (std::is_same_v<T, bool>) {
          s.*member = ini.ReadBool(key.Section, key.Name, def);
        } else if constexpr (std::is_same_v<T, std::string>) {
          s.*member = ini.ReadString(key.Section, key.Name, def);
        } else if constexpr (std::is_same_v<T, TColor>) {
          s.*member = ReadColor(ini.ReadString(key.Section, key.Name, ""), def);
        } else if constexpr (std::is_same_v<T, uint8_t>) {
          // Only the caption positions 1..5 exist; anything else means none.
          const int32_t v = ini.ReadInteger(key.Section, key.Name, def);
          // For example, 3 stays 3, while 0, 7 and -1 all become 0.
          s.*member = static_cast<uint8_t>(v >= 1 && v <= 5 ? v : 0);
        } else {
          // The remaining types, numbers and enumerations, pass through a 32-bit integer in both
          // directions, and their default is cast the same way.
          s.*member =
              static_cast<T>(ini.ReadInteger(key.Section, key.Name, static_cast<int32_t>(def)));
        }
      },
      key.Field);
}

// The key's value as the file stores it.
std::string StoredText(const TSettingKey& key, const TSaverSetting& s) {
  return std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(s.*member)>;
        // Every branch returns std::string, so the lambda has one return type. Colours and other
        // numbers end up as signed decimals such as -16777201, the form that ReadColor's first
        // branch reads.
        if constexpr (std::is_same_v<T, bool>) {
          return std::string(s.*member ? "1" : "0");
        } else if constexpr (std::is_same_v<T, std::string>) {
          return s.*member;
        } else {
          // Colours too: the file holds them as signed numbers.
          return std::to_string(static_cast<int32_t>(s.*member));
        }
      },
      key.Field);
}

// Key names of the "Transitions" section are 3n, 3n+1 or 3n+2 for style n; a
// false value disables the style. Nothing re-enables a style.
void ReadTransitionSet(const TIniFile& ini, TTransitionSet& set) {
  // Bit 0 is cleared and bits 1..127 are set, so every style starts enabled and the entries can
  // only clear bits.
  set.reset();
  for (int n = 1; n <= 127; ++n) set.set(n);
  for (const TIniFile::TEntry& key : ini.ReadSection("Transitions")) {
    const std::optional<int32_t> number = ParseInt32(key.Key);
    if (!number) continue;
    // A value that does not read as a Boolean counts as false here, so it also disables the style.
    if (TIniFile::ToBool(key.Value, false)) continue;
    // Keys 15, 16 and 17 all name style 5. Keys 0 to 2, and -1 and -2 because division truncates
    // toward zero, give style 0, whose bit is already clear. Keys above 383 give styles past 127
    // and are ignored.
    const int32_t style = *number / 3;
    if (style >= 0 && style <= 127) set.reset(static_cast<size_t>(style));
  }
  // Styles 119..122 end disabled whatever the file says, which is why TransitionEntries never
  // writes them.
  for (int n = 119; n <= 122; ++n) set.reset(n);
}

std::string BuilderDirFromRegistry(const std::string& saverName) {
  const std::string own = "\\Software\\Brontal\\" + saverName;
  const std::string fallback =
      ProfessionalEdition ? "\\Software\\Brontal\\VorelPro" : "\\Software\\Brontal\\VorelSaver";
  // The saver's own key wins over the edition's fallback. The first key that exists is used even
  // when its value is empty, which yields just "/".
  for (const std::string& key : {own, fallback}) {
    if (RegistryKeyExists(key)) return ReadRegistryString(key, "").value_or("") + "/";
  }
  return {};
}

}  // namespace

const TSettingKey* FindSettingKey(std::string_view name) {
  for (const TSettingKey& key : SettingKeys) {
    // The match is exact, case-sensitive and in table order; the result is nullptr when no key has
    // the name.
    if (key.Name == name) return &key;
  }
  return nullptr;
}

TSaverPaths ResolvePaths(const std::string& executablePath) {
  TSaverPaths p;
  p.SaverDir = ExtractFilePath(executablePath);
  // A bare file name has no folder part; "./" keeps later concatenations relative to the current
  // folder.
  if (p.SaverDir.empty()) p.SaverDir = "./";
  p.SaverName = SaverNameOf(executablePath);
  // A short alias such as MYSAVE~1 stands for the settings file that shares
  // its prefix.
  if (const size_t tilde = p.SaverName.find('~'); tilde != std::string::npos) {
    TStringList matches;
    // For example, "MYSAVE~1" lists "MYSAVE*.002" with extensions dropped, and the first name the
    // listing gives replaces the alias. With no match the alias stays.
    ListFilesByMask(p.SaverDir, p.SaverName.substr(0, tilde) + "*.002", matches, false);
    if (!matches.empty()) p.SaverName = matches.front();
  }
  p.SettingsFile = p.SaverDir + p.SaverName + ".002";
  p.BuilderDir = BuilderDirFromRegistry(p.SaverName);
  // Shorter than 3 covers both no key found (empty) and a key with an empty value ("/").
  if (p.BuilderDir.size() < 3) {
    p.BuilderDir =
        std::string(DirectoryExists(BuilderProDir) ? BuilderProDir : BuilderPlainDir) + "/";
  }
  return p;
}

void ReadSettings(const std::string& settingsFile, TSaverSetting& settings) {
  ReadSettings(TIniFile::ReadOnce(settingsFile), settings);
}

void ReadSettings(const TIniFile& ini, TSaverSetting& settings) {
  ReadTransitionSet(ini, settings.TransitionSet);
  // Transitions come first, then every key in SettingKeys, so each member is overwritten from the
  // file or from its default.
  for (const TSettingKey& key : SettingKeys) ReadKey(ini, key, settings);
}

void WriteSettings(const std::string& settingsFile, const TSaverSetting& settings) {
  // Only the WrittenKeys are written, with no extra keys and no sections.
  WriteSettings(settingsFile, settings, {}, {});
}

void WriteSettings(const std::string& settingsFile, const TSaverSetting& settings,
                   const std::vector<TIniFile::TWrite>& moreKeys,
                   const std::vector<TIniFile::TSectionWrite>& sections) {
  std::vector<TIniFile::TWrite> writes;
  // SmoothStretch, EveryMonitor and PictureSubfolders are also absent from this list; the
  // WriteSettings of the list sections passes PictureSubfolders through `moreKeys`. Every name
  // here is in SettingKeys, so the lookup below never yields null.
  for (std::string_view name : WrittenKeys) {
    const TSettingKey& key = *FindSettingKey(name);
    writes.push_back({key.Section, key.Name, StoredText(key, settings)});
  }
  writes.insert(writes.end(), moreKeys.begin(), moreKeys.end());
  // One replacement of the file: a write that dies half way leaves the old
  // file, never some keys old and some new.
  TIniFile ini(settingsFile);
  // A failure is reported by throwing TSettingsWriteError, not through a return value.
  if (!ini.WriteStrings(writes, sections))
    throw TSettingsWriteError("Unable to write to " + settingsFile);
}

TSaverStart LoadSaverSettings(const std::string& executablePath) {
  TSaverStart start;
  start.Paths = ResolvePaths(executablePath);
  TSaverSetting& s = start.Settings;
  // A false result here is only reported: the load goes on and reads whatever the file gives.
  if (!RestoreInterruptedReplace(start.Paths.SettingsFile))
    ReportFailure("LoadSettings",
                  start.Paths.SettingsFile + ": no settings file; the defaults apply");
  // One reading of the file for the whole load; first the keys:
  // PictureSubfolders decides how picture folders expand.
  const TIniFile ini = TIniFile::ReadOnce(start.Paths.SettingsFile);
  ReadSettings(ini, s);
  // The picture list expands folders into their pictures, and into sub-folders when
  // PictureSubfolders was read as true above. The other lists keep each resolved entry, folders
  // included, as a single item.
  LoadMediaList(start.Paths, ini, "Pictures", s.PictureList, true, s.PictureSubfolders);
  LoadMediaList(start.Paths, ini, "Music", s.MusicList, false);
  LoadMediaList(start.Paths, ini, "Flash", s.FlashList, false);
  LoadMediaList(start.Paths, ini, "Video", s.VideoList, false);
  LoadMediaList(start.Paths, ini, "Web", s.WebList, false);
  return start;
}
