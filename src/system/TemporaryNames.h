// Names of the temporary files that ReplaceFileContent writes beside a file:
// the file's name, ".tmp-", the writer's process id and a random part in
// hexadecimal. Where the replacement needs a backup of the old file for a
// moment (Windows), the backup is the temporary file's name and ".old".
// Every platform writes and recognises the same names, in its own character
// type.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

template <class TChar>
[[nodiscard]] std::basic_string<TChar> TemporaryPrefix(const std::basic_string<TChar>& path) {
  constexpr TChar kMark[] = {'.', 't', 'm', 'p', '-', 0};
  return path + kMark;
}

// A new name for a writer with `processId` and two random words.
template <class TChar>
[[nodiscard]] std::basic_string<TChar> TemporaryName(const std::basic_string<TChar>& path,
                                                     unsigned long processId, uint32_t random1,
                                                     uint32_t random2) {
  char unique[40];
  const int n = std::snprintf(unique, sizeof unique, "%lu-%08x%08x", processId,
                              static_cast<unsigned>(random1), static_cast<unsigned>(random2));
  std::basic_string<TChar> name = TemporaryPrefix(path);
  name.append(unique, unique + std::clamp(n, 0, static_cast<int>(sizeof unique) - 1));
  return name;
}

// Whether what follows the prefix in a folder entry's name is what
// TemporaryName puts there.
template <class TChar>
[[nodiscard]] bool IsTemporaryTail(std::basic_string_view<TChar> tail) {
  return !tail.empty() && std::all_of(tail.begin(), tail.end(), [](TChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
  });
}

// The backup name that belongs to the temporary file `temporary`.
template <class TChar>
[[nodiscard]] std::basic_string<TChar> BackupName(const std::basic_string<TChar>& temporary) {
  constexpr TChar kOld[] = {'.', 'o', 'l', 'd', 0};
  return temporary + kOld;
}

enum TTemporaryKind {
  tkNone,       // not of the writers' naming
  tkTemporary,  // the new content, whole only once the replacement began
  tkBackup,     // the old file, whole, moved aside by a replacement
};

// What a folder entry is, by what follows the prefix in its name.
template <class TChar>
[[nodiscard]] TTemporaryKind TemporaryKindOf(std::basic_string_view<TChar> tail) {
  if (IsTemporaryTail(tail)) return tkTemporary;
  constexpr TChar kOld[] = {'.', 'o', 'l', 'd'};
  const std::basic_string_view<TChar> old(kOld, 4);
  if (tail.size() > old.size() && tail.substr(tail.size() - old.size()) == old &&
      IsTemporaryTail(tail.substr(0, tail.size() - old.size()))) {
    return tkBackup;
  }
  return tkNone;
}
