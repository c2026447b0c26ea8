#include "shell/MediaLists.h"

#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/StrUtil.h"
#include "system/Files.h"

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

void ListFilesByMask(const std::string& folder, const std::string& mask, TStringList& list,
                     bool keepExtension) {
  list.clear();
  for (std::string name : ListFiles(IncludeTrailingSlash(folder), mask)) {
    if (!keepExtension) {
      const size_t dot = name.rfind('.');
      if (dot != std::string::npos) name.erase(dot);
    }
    list.push_back(std::move(name));
  }
}

std::optional<std::string> TFolderNames::Find(const std::string& folder, const std::string& name) {
  if (FileExists(folder + name)) return folder + name;
  auto it = FFolders.find(folder);
  if (it == FFolders.end()) {
    // Listed once per folder: a long list of moved files costs one listing.
    std::map<std::string, std::string> names;
    for (std::string& n : ListFiles(folder, "*")) {
      // Of names that differ only in case, the smallest byte by byte wins,
      // whatever order the folder lists them in.
      const auto [at, added] = names.try_emplace(UpperCase(n), n);
      if (!added && n < at->second) at->second = std::move(n);
    }
    it = FFolders.emplace(folder, std::move(names)).first;
  }
  const auto found = it->second.find(UpperCase(name));
  if (found == it->second.end()) return std::nullopt;
  return folder + found->second;
}

bool ResolveMediaEntry(const TSaverPaths& paths, std::string& entry) {
  TFolderNames names;
  return ResolveMediaEntry(paths, entry, names);
}

bool ResolveMediaEntry(const TSaverPaths& paths, std::string& entry, TFolderNames& names) {
  ReplaceDoubleStars(entry);
  if (entry.empty()) return false;
  if (entry.find("://") != std::string::npos) return true;
  if (EndsWithSlash(entry)) return true;
  if (FileExists(entry)) return true;
  const std::string name = ExtractFileName(entry);
  if (name.empty()) return false;
  for (const std::string& folder : {paths.SaverDir, paths.BuilderDir + "sample/"}) {
    if (std::optional<std::string> found = names.Find(folder, name)) {
      entry = std::move(*found);
      return true;
    }
  }
  return false;
}

void ExpandPictureFolder(const std::string& folder, TStringList& pictures, bool subfolders) {
  if (!DirectoryExists(folder)) return;
  TStringList names;
  // JPEG, GIF and bitmaps first; then the formats phones and the web hand
  // out today.
  for (const char* mask : {"*.jpg", "*.gif", "*.bmp", "*.png", "*.webp", "*.heic", "*.heif"}) {
    ListFilesByMask(folder, mask, names, true);
    for (const std::string& name : names) {
      const std::string path = IncludeTrailingSlash(folder) + name;
      if (!ListHoldsPath(pictures, path)) pictures.push_back(path);
    }
  }
  if (!subfolders) return;
  for (const std::string& name : ListFolders(IncludeTrailingSlash(folder)))
    ExpandPictureFolder(IncludeTrailingSlash(folder) + name, pictures, true);
}

void LoadMediaList(const TSaverPaths& paths, const std::string& section, TStringList& list,
                   bool pictures, bool subfolders) {
  list.clear();
  const TIniFile ini(paths.SettingsFile);
  TFolderNames names;
  for (const TIniFile::TEntry& stored : ini.ReadSection(section)) {
    std::string entry = stored.Key;
    if (!ResolveMediaEntry(paths, entry, names)) continue;
    if (!TIniFile::ToBool(stored.Value, true)) continue;
    if (pictures && DirectoryExists(entry)) {
      ExpandPictureFolder(entry, list, subfolders);
    } else {
      list.push_back(entry);
    }
  }
}
