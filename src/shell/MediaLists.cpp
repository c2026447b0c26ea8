#include "shell/MediaLists.h"

#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/StrUtil.h"
#include "platform/Files.h"

namespace {

// A key cannot hold "=", so entries store it as "**".
void ReplaceDoubleStars(std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const bool pair = s[i] == '*' && i + 1 < s.size() && s[i + 1] == '*';
    out += pair ? '=' : s[i];
    if (pair) ++i;
  }
  s = std::move(out);
}

bool ListHoldsPath(const TStringList& list, const std::string& path) {
  for (const std::string& p : list) {
    if (SameText(p, path)) return true;
  }
  return false;
}

}  // namespace

bool ResolveMediaEntry(std::string& entry) {
  ReplaceDoubleStars(entry);
  if (entry.empty()) return false;
  if (entry.find("://") != std::string::npos) return true;
  if (EndsWithSlash(entry)) return true;
  if (FileExists(entry)) return true;
  const std::string name = ExtractFileName(entry);
  for (const std::string& folder : {SaverDir, BuilderDir + "sample/"}) {
    const std::string candidate = folder + name;
    if (FileExists(candidate)) {
      entry = candidate;
      return true;
    }
  }
  return false;
}

void ExpandPictureFolder(const std::string& folder) {
  if (!DirectoryExists(folder)) return;
  TStringList names;
  // JPEG, GIF and bitmaps first; then the formats phones and the web hand
  // out today.
  for (const char* mask : {"*.jpg", "*.gif", "*.bmp", "*.png", "*.webp", "*.heic", "*.heif"}) {
    ListFilesByMask(folder, mask, names, true);
    for (const std::string& name : names) {
      const std::string path = IncludeTrailingSlash(folder) + name;
      if (!ListHoldsPath(Settings.PictureList, path)) Settings.PictureList.push_back(path);
    }
  }
}

void LoadMediaList(const std::string& section, TStringList& list) {
  const TIniFile ini(SettingsFile);
  const bool pictures = &list == &Settings.PictureList;
  for (const TIniFile::TEntry& stored : ini.ReadSection(section)) {
    std::string entry = stored.Key;
    if (!ResolveMediaEntry(entry)) continue;
    if (!TIniFile::ToBool(stored.Value, true)) continue;
    if (pictures && DirectoryExists(entry)) {
      ExpandPictureFolder(entry);
    } else {
      list.push_back(entry);
    }
  }
}
