// The file system as the core needs it. Every path is UTF-8; each platform
// turns it into whatever its own calls take.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The running saver's own path as it was started: a symbolic link to the
// executable keeps the link's name and folder. Relative starts are completed
// from the current folder or the search path; when the start cannot be
// traced back to this executable, the executable's real path.
[[nodiscard]] std::string ExecutablePath();
// True for an existing file (never for a folder).
[[nodiscard]] bool FileExists(const std::string& path);
[[nodiscard]] bool DirectoryExists(const std::string& path);
// The size in bytes of an existing file; nothing for a folder or a missing file.
[[nodiscard]] std::optional<uint64_t> FileSize(const std::string& path);
// Names of the plain files in `folder` that match the wildcard `mask` ("*",
// "?"), compared without regard to case, sorted by name without regard to
// case (the order a Windows file system lists them in).
[[nodiscard]] std::vector<std::string> ListFiles(const std::string& folder,
                                                 const std::string& mask);
// The same; `others` receives the names that match `mask` but are no plain
// files (folders, links that lead nowhere or in a loop), sorted alike.
[[nodiscard]] std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask,
                                                 std::vector<std::string>& others);

// Names of the sub-folders of `folder` in the same order; links to folders
// (symbolic links, junctions) are left out.
[[nodiscard]] std::vector<std::string> ListFolders(const std::string& folder);

// The order of a Windows listing: by name, ASCII letters compared as
// capitals; ListFiles sorts with it on every platform.
[[nodiscard]] inline bool ListingOrderLess(std::string_view a, std::string_view b) {
  const auto upper = [](char x) {
    const auto c = static_cast<unsigned char>(x);
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return upper(x) < upper(y); });
}

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// Opens an existing plain file for binary reading; empty for a folder, a
// missing file or one that cannot be opened. Pictures, music and settings
// are all opened here. The open never waits: a named pipe or a device is
// refused at once, as "not a file". `whyNot`, when given, receives the
// reason of a refusal in a few words ("no such file", "not a file", ...).
[[nodiscard]] TFileHandle OpenFileForRead(const std::string& path, std::string* whyNot);
[[nodiscard]] TFileHandle OpenFileForRead(const std::string& path);
// Empty when `path` opens as a plain file for reading, else why it does not
// (as OpenFileForRead gives it). Libraries that take a path are given one
// only after this, or better the open file itself.
[[nodiscard]] std::string FileReadProblem(const std::string& path);
// Creates or empties a file for writing text (the tool's log); the name is
// UTF-8 on every system. Empty when it cannot be made.
[[nodiscard]] TFileHandle OpenFileForWrite(const std::string& path);
// The whole content of a plain file; false when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& content);

// Replaces the file at `path` with `content` in one step: the content goes to
// a temporary file beside it, reaches the disk and then takes the file's
// place, so readers see the old file or the new one, never a mix. A symbolic
// link is written through (its target is replaced and the link stays); the
// file keeps its permissions. A file without any write permission is refused
// (the read-only mark), as is a folder the user cannot write to. Temporary
// files that a killed writer left beside the file are removed first (a
// missing file first gets back what RestoreInterruptedReplace restores). False
// when the write is refused or fails; the file is then as it was.
[[nodiscard]] bool ReplaceFileContent(const std::string& path, std::string_view content);
// A replacement that stops half way on Windows can leave the file missing and
// its whole copy beside it (the new content under a temporary name, the old
// one under a backup name). When `path` is missing, this puts that copy back
// under the name: the new content when it is known whole, else the old.
// True when the file exists afterwards. Elsewhere a replacement is one step
// and nothing is restored.
[[nodiscard]] bool RestoreInterruptedReplace(const std::string& path);
