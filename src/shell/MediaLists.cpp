#include "shell/MediaLists.h"

#include <array>
#include <string_view>

#include "base/Diagnostics.h"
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

void ReportDroppedEntry(const std::string& path) {
  const std::string problem = FileReadProblem(path);
  ReportFailure("LoadMediaList", path + ": " + (problem.empty() ? "not a file" : problem));
}

// The passes of a folder, in order: JPEG (under all its usual extensions),
// GIF and bitmaps first; then the formats phones and the web hand out today.
struct TFolderPicture {
  std::string_view Extension;  // upper case, with the dot
  int Pass;
};
constexpr TFolderPicture kFolderPictures[] = {
    {".JPG", 0}, {".JPEG", 0}, {".JPE", 0},  {".JFIF", 0}, {".GIF", 1},
    {".BMP", 2}, {".PNG", 3},  {".WEBP", 4}, {".HEIC", 5}, {".HEIF", 6},
};
constexpr int kFolderPasses = 7;

int FolderPass(const std::string& name) {
  const std::string ext = UpperCase(ExtractFileExt(name));
  for (const TFolderPicture& p : kFolderPictures) {
    if (ext == p.Extension) return p.Pass;
  }
  return -1;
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

TPathIndex::TPathIndex(const TStringList& list) {
  for (const std::string& p : list) Add(p);
}

bool TPathIndex::Add(const std::string& path) {
  return FPaths.insert(UpperCase(path)).second;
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

// The folder is listed once; its names are sorted into the passes. With
// `subfolders` its sub-folders follow, depth first, in name order (links to
// folders are not followed, so no loop can form).
void ExpandPictureFolder(const std::string& folder, TStringList& list, TPathIndex& index,
                         bool subfolders) {
  if (!DirectoryExists(folder)) return;
  std::array<TStringList, kFolderPasses> passes;
  std::vector<std::string> others;
  for (std::string& name : ListFiles(IncludeTrailingSlash(folder), "*", others)) {
    const int pass = FolderPass(name);
    if (pass >= 0) passes[static_cast<size_t>(pass)].push_back(std::move(name));
  }
  for (const TStringList& names : passes) {
    for (const std::string& name : names) {
      std::string path = IncludeTrailingSlash(folder) + name;
      if (index.Add(path)) list.push_back(std::move(path));
    }
  }
  // A folder named like a picture, or a link that leads nowhere, is no
  // picture; it is said why rather than left out in silence.
  for (const std::string& name : others) {
    if (FolderPass(name) >= 0) ReportDroppedEntry(IncludeTrailingSlash(folder) + name);
  }
  if (!subfolders) return;
  for (const std::string& name : ListFolders(IncludeTrailingSlash(folder)))
    ExpandPictureFolder(IncludeTrailingSlash(folder) + name, list, index, true);
}

void ExpandPictureFolder(const std::string& folder, TStringList& pictures, bool subfolders) {
  TPathIndex index(pictures);
  ExpandPictureFolder(folder, pictures, index, subfolders);
}

void LoadMediaList(const TSaverPaths& paths, const TIniFile& ini, const std::string& section,
                   TStringList& list, bool pictures, bool subfolders) {
  list.clear();
  TFolderNames names;
  TPathIndex index(list);
  for (const TIniFile::TEntry& stored : ini.ReadSection(section)) {
    if (!TIniFile::ToBool(stored.Value, true)) continue;
    std::string entry = stored.Key;
    if (!ResolveMediaEntry(paths, entry, names)) {
      // Said why, for whoever asks (VORELSAVER_DEBUG): a moved file, or a
      // path the system cannot follow.
      if (!entry.empty() && FileReadProblem(entry) != "no such file")
        ReportDroppedEntry(entry);
      else
        ReportFailure("LoadMediaList", "[" + section + "] " + stored.Key +
                                           ": not found there, beside the saver or in the "
                                           "builder's sample folder; left out");
      continue;
    }
    if (pictures && DirectoryExists(entry)) {
      ExpandPictureFolder(entry, list, index, subfolders);
    } else {
      index.Add(entry);
      list.push_back(entry);
    }
  }
}
