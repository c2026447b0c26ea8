// Names of the temporary files that ReplaceFileContent writes beside a file:
// the file's name, ".tmp-", the writer's process id and a random part in
// hexadecimal. Every platform writes and recognises the same names, in its
// own character type.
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
