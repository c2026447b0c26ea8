/*
 * Turns the settings file's list sections into editable entries and back, and probes what each
 * entry gives the saver. Keys carry each "=" as "**", decoded on reading and encoded on writing,
 * and transitions are written only as the styles left out. WriteSettings here gathers the sections
 * the dialog changed, plus the PictureSubfolders key, and hands them to the key-writing
 * WriteSettings so that all of it lands in one replacement of the file.
 */
#include "shell/ListSections.h"

#include "shell/MediaLists.h"
#include "system/Files.h"

namespace {

// The saver reads "**" in a key as "=", which a key cannot hold.
std::string DecodeKey(std::string_view key) {
  std::string out;
  for (size_t i = 0; i < key.size(); ++i) {
    // Pairs are taken left to right without overlap: "a***b" reads as "a=*b", and a lone "*" stays
    // as it is.
    const bool pair = key[i] == '*' && i + 1 < key.size() && key[i + 1] == '*';
    out += pair ? '=' : key[i];
    if (pair) ++i;
  }
  return out;
}

std::string EncodeKey(std::string_view path) {
  std::string out;
  for (const char c : path) out += c == '=' ? std::string("**") : std::string(1, c);
  return out;
}

}  // namespace

TListEntries ReadListSection(const std::string& settingsFile, std::string_view section) {
  TListEntries entries;
  for (const TIniFile::TEntry& e : TIniFile(settingsFile).ReadSection(section))
    entries.push_back({DecodeKey(e.Key), TIniFile::ToBool(e.Value, true)});
  return entries;
}

std::vector<TIniFile::TEntry> ListSectionEntries(const TListEntries& entries) {
  std::vector<TIniFile::TEntry> out;
  out.reserve(entries.size());
  for (const TListEntry& e : entries) out.push_back({EncodeKey(e.Path), e.Enabled ? "1" : "0"});
  return out;
}

std::vector<TIniFile::TEntry> TransitionEntries(const TTransitionSet& set) {
  std::vector<TIniFile::TEntry> out;
  for (int n = 1; n <= 127; ++n) {
    if (n >= 119 && n <= 122) continue;
    // Style n is written as key 3n, which ReadTransitionSet divides back by 3: style 5 left out
    // gives key "15" with value "0". Kept styles write nothing, since reading starts with every
    // style enabled.
    if (!set.test(static_cast<size_t>(n))) out.push_back({std::to_string(3 * n), "0"});
  }
  return out;
}

void WriteSettings(const std::string& settingsFile, const TSaverSetting& settings,
                   const TListSections& lists) {
  std::vector<TIniFile::TWrite> keys;
  if (lists.PictureSubfolders)
    keys.push_back({"Set", "PictureSubfolders", *lists.PictureSubfolders ? "1" : "0"});
  std::vector<TIniFile::TSectionWrite> sections;
  if (lists.Pictures) sections.push_back({"Pictures", ListSectionEntries(*lists.Pictures)});
  if (lists.Music) sections.push_back({"Music", ListSectionEntries(*lists.Music)});
  if (lists.Transitions) sections.push_back({"Transitions", TransitionEntries(*lists.Transitions)});
  WriteSettings(settingsFile, settings, keys, sections);
}

std::vector<TEntryStatus> ProbeListEntries(const TSaverPaths& paths, const TListEntries& entries,
                                           bool pictures, bool subfolders) {
  std::vector<TEntryStatus> status(entries.size());
  TFolderNames names;
  // What the entries before have given, so that a folder counts only new
  // pictures; one index for the pass keeps a list of many folders linear.
  TPathIndex taken;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string path = entries[i].Path;
    TEntryStatus& s = status[i];
    // This may rewrite `path` to where the file was found; an entry that does not resolve keeps
    // its all-false status.
    if (!ResolveMediaEntry(paths, path, names)) continue;
    if (path.find("://") != std::string::npos) {
      s.Found = true;
      continue;
    }
    s.Folder = DirectoryExists(path);
    s.Found = s.Folder || FileExists(path);
    if (!s.Found) continue;
    if (!pictures || !s.Folder) {
      // Enabled files join `taken`, so a later folder that holds the same picture does not count
      // it again.
      if (entries[i].Enabled) taken.Add(path);
      continue;
    }
    TStringList found;
    if (entries[i].Enabled) {
      ExpandPictureFolder(path, found, taken, subfolders);
    } else {
      // A disabled folder is counted against an empty index of its own, so its count is everything
      // it holds and none of its pictures enter `taken`.
      TPathIndex alone;
      ExpandPictureFolder(path, found, alone, subfolders);
    }
    s.Pictures = found.size();
  }
  return status;
}
