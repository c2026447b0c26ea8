// The settings record: one field per settings-file key, named as the key
// (spelling included), plus the five media lists and the transition set.
#pragma once

#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Color.h"
#include "base/IniFile.h"

using TStringList = std::vector<std::string>;
using TTransitionSet = std::bitset<128>;  // style numbers 0..127

struct TSaverSetting {
  TStringList PictureList;
  bool StetchImage = false;
  bool SmoothStretch = true;  // filtered scaling of fitted pictures; 0 the plain stretch
  bool RandomImage = true;
  bool AllowReverseTransition = false;
  bool ClearOldImage = false;
  int32_t ImageInterval = 3;
  TColor BackgroundColor = 0;
  std::string PicturePath;
  TStringList MusicList;
  bool PlayMusic = true;
  bool RandomMusic = false;
  bool LoopMusic = false;
  std::string MusicPath;
  int32_t EffectSpeed = 3;
  TTransitionSet TransitionSet;
  std::string Author;
  std::string Website;
  bool ForceHide = false;
  uint8_t Position = 0;
  int32_t X = 10;
  int32_t Y = 10;
  bool IncludeFilename = true;
  bool Filepath = false;
  bool FileExt = false;
  bool IncludeAdditionalText = true;
  std::string AddtionalText;
  std::string FontName = "MS Sans Serif";
  int32_t FontSize = 9;
  TColor FontColor = 16777215;
  bool FontBold = false;
  bool FontItalic = false;
  bool FontUnderline = false;
  bool FontStrikeout = false;
  bool MouseMove = false;
  bool MousePress = true;
  bool KeyboardPress = true;
  bool ShowCursor = false;
  TStringList FlashList;
  bool FlashRandom = false;
  int32_t FlashSize = 0;
  int32_t FlashQuality = 1;
  int32_t FlashColor = 0;
  bool FlashMute = false;
  int32_t FlashStopTime = 10;
  int32_t FlashDownloadTime = 20;
  bool FlashPreview = true;
  TStringList VideoList;
  bool VideoRandom = false;
  int32_t VideoSize = 0;
  bool VideoMute = false;
  int32_t VideoDownloadTime = 20;
  bool VideoShowStatus = true;
  bool VideoPreview = false;
  TStringList WebList;
  bool WebRandom = true;
  bool WebImage = true;
  bool WebSound = true;
  bool WebVideo = true;
  bool WebScript = true;
  bool WebActiveX = true;
  bool WebOffline = false;
  bool WebHideScrollBar = true;
  bool WebFlatBorder = true;
  bool WebStopPopup = true;
  int32_t WebInterval = 10;
  bool WebShowStatus = true;
  bool EveryMonitor = false;       // a show on each monitor instead of the primary one only
  bool PictureSubfolders = false;  // picture folders give the pictures of their sub-folders too
};

// Paths derived at start-up; every folder ends with "/".
struct TSaverPaths {
  std::string SaverDir;
  std::string SaverName;
  std::string SettingsFile;
  std::string BuilderDir;
};

// What start-up gives every run mode: the paths and the settings.
struct TSaverStart {
  TSaverPaths Paths;
  TSaverSetting Settings;
};

// A settings write that the system refused.
class TSettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole start-up load for a saver whose executable is at
// `executablePath`: derive the paths, build the media lists, read the
// settings (the file is read once).
[[nodiscard]] TSaverStart LoadSaverSettings(const std::string& executablePath);
// Derives SaverDir, SaverName, SettingsFile and BuilderDir.
[[nodiscard]] TSaverPaths ResolvePaths(const std::string& executablePath);
// Reads TransitionSet and every key field of `settings` from `settingsFile`,
// or from a reader the caller holds.
void ReadSettings(const std::string& settingsFile, TSaverSetting& settings);
void ReadSettings(const TIniFile& ini, TSaverSetting& settings);
// Writes the written-back keys of `settings` in one replacement of the file;
// throws TSettingsWriteError with "Unable to write to <file>" when the system
// refuses it, and then no key is written.
void WriteSettings(const std::string& settingsFile, const TSaverSetting& settings);
// The same, with more keys and whole sections written in the same replacement.
void WriteSettings(const std::string& settingsFile, const TSaverSetting& settings,
                   const std::vector<TIniFile::TWrite>& moreKeys,
                   const std::vector<TIniFile::TSectionWrite>& sections);

// One key field of the settings record: its key, section and member.
using TSettingField =
    std::variant<bool TSaverSetting::*, int32_t TSaverSetting::*, TColor TSaverSetting::*,
                 uint8_t TSaverSetting::*, std::string TSaverSetting::*>;
struct TSettingKey {
  std::string_view Name;
  std::string_view Section;
  TSettingField Field;
};
// Every key field of TSaverSetting in declared order (lists and
// TransitionSet excluded).
extern const std::vector<TSettingKey> SettingKeys;
[[nodiscard]] const TSettingKey* FindSettingKey(std::string_view name);
