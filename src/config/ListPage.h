// The Pictures and Music pages without a toolkit: the list section as the
// saver reads it, in file order, with each entry's tick and what the saver
// finds for it, and the page's editing rules.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/ListSections.h"

struct TListRow {
  TListEntry Entry;
  TEntryStatus Status;
};

class TListPage {
 public:
  // `pictures`: folders are expanded and counted, as in the picture list.
  TListPage(TSaverPaths paths, bool pictures) : FPaths(std::move(paths)), FPictures(pictures) {}

  // Takes the entries as the file holds them; the page is unchanged after.
  void Load(TListEntries entries);
  [[nodiscard]] const std::vector<TListRow>& Rows() const { return FRows; }
  [[nodiscard]] const TSaverPaths& Paths() const { return FPaths; }
  [[nodiscard]] TListEntries Entries() const;
  // True once the user changed the list (ticks, order, entries).
  [[nodiscard]] bool Changed() const { return FChanged; }

  // Appends the paths the user chose, as chosen (a folder gets the slash
  // that marks it as one); a path the list already holds is not added
  // twice. Returns how many were added.
  size_t Add(const std::vector<std::string>& paths);
  // Removes the rows at `indexes` (any order, out-of-range ones ignored).
  void Remove(std::vector<size_t> indexes);
  // Moves row `index` one place up or down; false when it cannot move.
  bool MoveUp(size_t index);
  bool MoveDown(size_t index);
  void SetEnabled(size_t index, bool enabled);
  // Flips the tick of each row at `indexes` (out-of-range ones ignored) and
  // counts once: a selection of thousands of rows is one count, not one each.
  void Toggle(const std::vector<size_t>& indexes);

  // Picture folders only: whether sub-folders count (PictureSubfolders).
  [[nodiscard]] bool Subfolders() const { return FSubfolders; }
  void SetSubfolders(bool subfolders);
  [[nodiscard]] bool SubfoldersChanged() const { return FSubfoldersChanged; }
  void LoadSubfolders(bool subfolders) { FSubfolders = subfolders; }

  // The number of pictures (or songs) the saver will take from the list.
  [[nodiscard]] size_t ItemsTaken() const;

 private:
  // The counts depend on every entry before, so any change recounts all.
  void Probe();

  TSaverPaths FPaths;
  bool FPictures;
  bool FSubfolders = false;
  bool FChanged = false;
  bool FSubfoldersChanged = false;
  std::vector<TListRow> FRows;
};

// The text a row shows beside its path: "" for a file that is there,
// "(12 pictures)" for a folder, "(not found)" for a missing entry.
[[nodiscard]] std::string RowNote(const TListRow& row);
