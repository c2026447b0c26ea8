// The media sections of the settings file turned into lists of paths.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_set>

#include "base/IniFile.h"
#include "shell/Settings.h"

// Fills `list` from the entries of `section` of the saver's settings file,
// read once by the caller into `ini`, resolving each one; in a list of
// `pictures` folders are replaced by the pictures they hold (and with
// `subfolders`, those of their sub-folders).
void LoadMediaList(const TSaverPaths& paths, const TIniFile& ini, const std::string& section,
                   TStringList& list, bool pictures, bool subfolders = false);
// Finds files by name in folders the way a Windows file system does: an exact
// name first, else a name that differs only in case. Remembers each folder's
// names, so it lives for one pass over a list.
class TFolderNames {
 public:
  // folder + the file's name as stored, or nothing. `folder` ends with "/".
  [[nodiscard]] std::optional<std::string> Find(const std::string& folder, const std::string& name);

 private:
  // Folder -> upper-case name -> name as stored.
  std::map<std::string, std::map<std::string, std::string>> FFolders;
};

// True when the stored entry is usable; may replace it with the path where the
// file was found (the saver's folder, then the builder's sample folder; there
// the name matches without regard to case).
bool ResolveMediaEntry(const TSaverPaths& paths, std::string& entry);
bool ResolveMediaEntry(const TSaverPaths& paths, std::string& entry, TFolderNames& names);
// Appends the JPEG, then GIF, then bitmap files of `folder` to `pictures`,
// skipping paths the list already holds. With `subfolders`, then each
// sub-folder's in name order, depth first; links to folders are not followed,
// so no link can make the walk loop.
void ExpandPictureFolder(const std::string& folder, TStringList& pictures, bool subfolders = false);
// Paths compared without regard to case, by a hash of the upper-case path:
// a list of many thousand pictures is checked in linear time.
class TPathIndex {
 public:
  TPathIndex() = default;
  explicit TPathIndex(const TStringList& list);
  // False when the path was there already.
  bool Add(const std::string& path);

 private:
  std::unordered_set<std::string> FPaths;
};
// As above, with the paths to skip in `index`, which the new ones join: a
// pass over many folders keeps one index instead of rebuilding it for each.
void ExpandPictureFolder(const std::string& folder, TStringList& pictures, TPathIndex& index,
                         bool subfolders);
// Lists the plain files of `folder` matching `mask`; without `keepExtension`
// each name loses its extension.
void ListFilesByMask(const std::string& folder, const std::string& mask, TStringList& list,
                     bool keepExtension);
