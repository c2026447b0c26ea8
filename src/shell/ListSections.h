// The list sections of the settings file ("Pictures", "Music") and
// "Transitions" as the settings dialog edits and writes them: entries in file
// order with their Boolean, and what each entry gives the saver.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/IniFile.h"
#include "shell/Settings.h"

struct TListEntry {
  std::string Path;  // as the user sees it: "**" of the file read as "="
  bool Enabled = true;
};
using TListEntries = std::vector<TListEntry>;

// The entries of `section` in file order; a value that is missing or not a
// number counts as enabled, as the saver reads it.
[[nodiscard]] TListEntries ReadListSection(const std::string& settingsFile,
                                           std::string_view section);
// The file's own entry format: the path as the key with each "=" as "**",
// "1" or "0" as the value.
[[nodiscard]] std::vector<TIniFile::TEntry> ListSectionEntries(const TListEntries& entries);
// Key 3n with value 0 for each style 1..127 the set leaves out, the swings
// 119..122 excepted (no entry can enable them, so none is written).
[[nodiscard]] std::vector<TIniFile::TEntry> TransitionEntries(const TTransitionSet& set);

// What the dialog changed besides the keys; a section left empty here is
// not written at all.
struct TListSections {
  std::optional<TListEntries> Pictures;
  std::optional<bool> PictureSubfolders;
  std::optional<TListEntries> Music;
  std::optional<TTransitionSet> Transitions;
};
// WriteSettings with the changed sections, all in one replacement of the file.
void WriteSettings(const std::string& settingsFile, const TSaverSetting& settings,
                   const TListSections& lists);

// What one entry gives the saver.
struct TEntryStatus {
  bool Found = false;   // the file or folder is there (a web address counts as found)
  bool Folder = false;  // a folder of pictures
  size_t Pictures = 0;  // pictures a folder gives: those the saver takes when the
                        // entry is enabled, those it holds when not
};
// The status of every entry, resolving names as the saver does (beside the
// saver, in the builder's sample folder) and counting folders of a picture
// list with the saver's own de-duplication.
[[nodiscard]] std::vector<TEntryStatus> ProbeListEntries(const TSaverPaths& paths,
                                                         const TListEntries& entries, bool pictures,
                                                         bool subfolders);
