/*
 * Keeps a list page's rows, each an entry of the list section with its probed status, and marks
 * the page changed when an edit alters entries, order or ticks. Every edit that changes something
 * ends in Probe, which re-probes all entries and writes each status back to the row at the same
 * position. Load also probes, but clears both changed flags.
 */
#include "config/ListPage.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "base/Paths.h"
#include "system/Files.h"

void TListPage::Load(TListEntries entries) {
  FRows.clear();
  for (TListEntry& e : entries) FRows.push_back({std::move(e), {}});
  FChanged = false;
  FSubfoldersChanged = false;
  Probe();
}

TListEntries TListPage::Entries() const {
  TListEntries entries;
  entries.reserve(FRows.size());
  for (const TListRow& r : FRows) entries.push_back(r.Entry);
  return entries;
}

size_t TListPage::Add(const std::vector<std::string>& paths) {
  // Hashed: thousands of paths dropped on a list of thousands.
  std::unordered_set<std::string> held;
  for (const TListRow& r : FRows) held.insert(r.Entry.Path);
  size_t added = 0;
  for (std::string path : paths) {
    if (path.empty()) continue;
    // The saver takes an entry as a folder only when it ends with a slash.
    if (!EndsWithSlash(path) && DirectoryExists(path)) path = IncludeTrailingSlash(path);
    // Repeats within `paths` are skipped too, because each accepted path joins `held`.
    if (!held.insert(path).second) continue;
    FRows.push_back({{path, true}, {}});
    ++added;
  }
  if (added > 0) {
    FChanged = true;
    Probe();
  }
  return added;
}

void TListPage::Remove(std::vector<size_t> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  bool removed = false;
  // Erasing from the highest index keeps the lower ones valid. Example: rows 0..3 with indexes
  // {2,0,2} become {0,2} after sort and unique; row 2 goes first, then row 0.
  for (auto i = indexes.rbegin(); i != indexes.rend(); ++i) {
    if (*i >= FRows.size()) continue;
    FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(*i));
    removed = true;
  }
  if (removed) {
    FChanged = true;
    Probe();
  }
}

bool TListPage::MoveUp(size_t index) {
  if (index == 0 || index >= FRows.size()) return false;
  std::swap(FRows[index - 1], FRows[index]);
  FChanged = true;
  Probe();
  return true;
}

bool TListPage::MoveDown(size_t index) {
  // Moving a row down is the same as moving the row below it up.
  return index + 1 < FRows.size() && MoveUp(index + 1);
}

void TListPage::SetEnabled(size_t index, bool enabled) {
  if (index >= FRows.size() || FRows[index].Entry.Enabled == enabled) return;
  FRows[index].Entry.Enabled = enabled;
  FChanged = true;
  Probe();
}

void TListPage::Toggle(const std::vector<size_t>& indexes) {
  bool toggled = false;
  for (size_t i : indexes) {
    if (i >= FRows.size()) continue;
    FRows[i].Entry.Enabled = !FRows[i].Entry.Enabled;
    toggled = true;
  }
  if (toggled) {
    FChanged = true;
    Probe();
  }
}

void TListPage::SetSubfolders(bool subfolders) {
  if (subfolders == FSubfolders) return;
  FSubfolders = subfolders;
  FSubfoldersChanged = true;
  Probe();
}

size_t TListPage::ItemsTaken() const {
  size_t n = 0;
  for (const TListRow& r : FRows) {
    if (!r.Entry.Enabled || !r.Status.Found) continue;
    // On the picture page a found folder counts its pictures; on the music page a folder counts
    // one, like any found file.
    n += r.Status.Folder && FPictures ? r.Status.Pictures : 1;
  }
  return n;
}

void TListPage::Probe() {
  const std::vector<TEntryStatus> status =
      ProbeListEntries(FPaths, Entries(), FPictures, FSubfolders);
  for (size_t i = 0; i < FRows.size(); ++i) FRows[i].Status = status[i];
}

std::string RowNote(const TListRow& row) {
  // Example: a folder holding one picture shows "(1 picture)".
  if (!row.Status.Found) return "(not found)";
  if (!row.Status.Folder) return "";
  const size_t n = row.Status.Pictures;
  return "(" + std::to_string(n) + (n == 1 ? " picture)" : " pictures)");
}
