// The file seam on Windows: UTF-8 names go to the wide API.
#include "system/Files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <exception>
#include <optional>
#include <random>
#include <utility>

#include "system/TemporaryNames.h"
#include "system/Utf16.h"
#include "system/win32/FileReplace.h"

namespace {

// Closes a handle when it goes out of scope.
class THandle {
 public:
  explicit THandle(HANDLE h) : FHandle(h) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  [[nodiscard]] HANDLE Get() const { return FHandle; }
  [[nodiscard]] bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  // Gives the handle up to a new owner.
  HANDLE Release() { return std::exchange(FHandle, INVALID_HANDLE_VALUE); }
  void Close() {
    if (Valid()) ::CloseHandle(Release());
  }

 private:
  HANDLE FHandle;
};

class TFindHandle {
 public:
  explicit TFindHandle(HANDLE h) : FHandle(h) {}
  ~TFindHandle() {
    if (FHandle != INVALID_HANDLE_VALUE) ::FindClose(FHandle);
  }
  TFindHandle(const TFindHandle&) = delete;
  TFindHandle& operator=(const TFindHandle&) = delete;
  [[nodiscard]] HANDLE Get() const { return FHandle; }

 private:
  HANDLE FHandle;
};

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

DWORD AttributesOf(const std::wstring& path) {
  return path.empty() ? kNoAttributes : ::GetFileAttributesW(path.c_str());
}

wchar_t FoldAscii(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// "*" any run of characters, "?" one character, everything else itself
// without regard to ASCII case. The mask is matched against the long name
// only: Windows' own matching would also try the short 8.3 alias, so that
// "*.002" would find "a.0021".
bool MaskMatches(std::wstring_view mask, std::wstring_view name) {
  size_t m = 0, n = 0;
  size_t starAt = std::wstring_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == L'?' || FoldAscii(mask[m]) == FoldAscii(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == L'*') {
      starAt = m++;
      resumeAt = n;
    } else if (starAt != std::wstring_view::npos) {
      m = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == L'*') ++m;
  return m == mask.size();
}

// Everything up to and including the last "\" or "/"; "" for a bare name.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The file a symbolic link (or a chain of them) names; the path itself when
// it is no link, empty when the link leads nowhere.
std::wstring FinalTarget(const std::wstring& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == kNoAttributes || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  const THandle file(::CreateFileW(path.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return {};
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetFinalPathNameByHandleW(file.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    if (n == 0) return {};
    if (n < final.size()) {
      final.resize(n);
      return final;
    }
    final.resize(n);
  }
}

// What an entry beside a file is, by its name; tkNone for anything not of
// our writers' naming.
TTemporaryKind LeftOverKind(std::wstring_view name, std::wstring_view prefix) {
  // Names compare as the file system compares them, without regard to case.
  if (name.size() <= prefix.size() ||
      ::CompareStringOrdinal(name.data(), static_cast<int>(prefix.size()), prefix.data(),
                             static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL) {
    return tkNone;
  }
  return TemporaryKindOf(name.substr(prefix.size()));
}

// Share modes of a writer's temporary file: its own handle stays open until
// the file has taken the original's place, and the replacement must be able
// to open it meanwhile.
constexpr DWORD kWriterShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct TLeftOver {
  std::wstring Path;
  TTemporaryKind Kind;
  uint64_t Written;
};

// The temporary files and backups beside `target` that no live writer holds:
// those that open with no sharing at all (a killed writer's handles went
// with its process; a live writer's open handle makes the open fail).
std::vector<TLeftOver> StaleLeftOvers(const std::wstring& target) {
  std::vector<TLeftOver> stale;
  const std::wstring folder = FolderOf(target);
  const std::wstring prefix = TemporaryPrefix(target).substr(folder.size());
  WIN32_FIND_DATAW found{};
  const TFindHandle find(::FindFirstFileExW((TemporaryPrefix(target) + L"*").c_str(),
                                            FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                            0));
  if (find.Get() == INVALID_HANDLE_VALUE) return stale;
  do {
    const TTemporaryKind kind = LeftOverKind(found.cFileName, prefix);
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        kind == tkNone) {
      continue;
    }
    const std::wstring path = folder + found.cFileName;
    const THandle probe(::CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!probe.Valid()) continue;
    const FILETIME& t = found.ftLastWriteTime;
    stale.push_back({path, kind, uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime});
  } while (::FindNextFileW(find.Get(), &found));
  return stale;
}

// Puts the whole copy that an interrupted replacement left into the place of
// the missing `target`: the new content when its replacement had begun (its
// backup is there too, so it was complete), else an old file's backup. A
// temporary file alone may have been cut short by a killed writer and is
// never promoted. True when a copy took the place.
bool PromoteLeftOver(const std::wstring& target, const std::vector<TLeftOver>& stale) {
  const TLeftOver* best = nullptr;
  int bestRank = 0;
  for (const TLeftOver& l : stale) {
    const int rank = l.Kind == tkBackup                                  ? 1
                     : AttributesOf(BackupName(l.Path)) != kNoAttributes ? 2
                                                                         : 0;
    if (rank > bestRank || (rank == bestRank && rank > 0 && l.Written > best->Written)) {
      best = &l;
      bestRank = rank;
    }
  }
  return best != nullptr &&
         ::MoveFileExW(best->Path.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
}

// Before a write: a missing target gets back what an interrupted replacement
// left of it; once the target exists, every stale temporary file and backup
// is removed. With the target still missing, a temporary file alone stays:
// it may be the only copy there is.
void SweepLeftOvers(const std::wstring& target) {
  const std::vector<TLeftOver> stale = StaleLeftOvers(target);
  if (AttributesOf(target) == kNoAttributes && !PromoteLeftOver(target, stale)) return;
  for (const TLeftOver& l : stale) {
    // Deleted when this handle closes; nothing happens when another is open
    // by now, or when the entry was the one promoted.
    const THandle gone(::CreateFileW(l.Path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
  }
}

bool WriteAll(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) return false;
    content.remove_prefix(written);
  }
  return true;
}

// Marks an open temporary file for deletion; it goes when the handle closes.
void DiscardOnClose(HANDLE file) {
  FILE_DISPOSITION_INFO dispose{};
  dispose.DeleteFile = TRUE;
  (void)::SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
}

// The attributes a file shows in Explorer (hidden, system, archive...) pass to
// the file that replaces it.
bool CopyAttributes(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
  basic.FileAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Writes a new temporary file beside `target` and puts it in the target's
// place. Empty when the name was taken (try another); otherwise the result.
std::optional<bool> WriteAndReplace(const std::wstring& target, DWORD targetAttributes,
                                    std::string_view content, std::mt19937& random) {
  const std::wstring temp =
      TemporaryName(target, ::GetCurrentProcessId(), static_cast<uint32_t>(random()),
                    static_cast<uint32_t>(random()));
  THandle file(::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kWriterShare,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    if (::GetLastError() == ERROR_FILE_EXISTS) return std::nullopt;
    return false;
  }
  const bool exists = targetAttributes != kNoAttributes;
  if (!WriteAll(file.Get(), content) || !::FlushFileBuffers(file.Get()) ||
      (exists && !CopyAttributes(file.Get(), targetAttributes))) {
    DiscardOnClose(file.Get());
    return false;
  }
  // A file that is new (or that another writer has just removed) is moved in
  // place.
  if (!exists) {
    if (::MoveFileExW(temp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    DiscardOnClose(file.Get());
    return false;
  }
  // The replacement keeps the original's security and times as well. The
  // old file goes to the backup name for a moment, so that a replacement
  // that stops half way loses nothing.
  const std::wstring backup = BackupName(temp);
  if (::ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
    (void)::DeleteFileW(backup.c_str());  // else the next write's sweep removes it
    return true;
  }
  switch (FinishFailedReplace(target, temp, backup)) {
    case reReplaced:
      return true;
    case reOldKept:
      DiscardOnClose(file.Get());
      return false;
    case reStranded:
      return false;
  }
  return false;
}

}  // namespace

TReplaceEnd FinishFailedReplace(const std::wstring& target, const std::wstring& temporary,
                                const std::wstring& backup) {
  // The file that is still there, or was never moved away, is replaced as a
  // new file would be: the same move the replacement could not make.
  if (::MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    (void)::DeleteFileW(backup.c_str());
    return reReplaced;
  }
  if (AttributesOf(target) != kNoAttributes) {
    (void)::DeleteFileW(backup.c_str());
    return reOldKept;
  }
  if (::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return reOldKept;
  return reStranded;
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return Utf8FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(WideFromUtf8(path));
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = AttributesOf(WideFromUtf8(path));
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<uint64_t> FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() ||
      !::GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask,
                                   std::vector<std::string>& others) {
  others.clear();
  std::vector<std::string> names;
  if (folder.empty()) return names;
  std::wstring pattern = WideFromUtf8(folder);
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  const std::wstring wideMask = WideFromUtf8(mask);
  WIN32_FIND_DATAW found{};
  const TFindHandle find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                            FindExSearchNameMatch, nullptr, 0));
  if (find.Get() == INVALID_HANDLE_VALUE) return names;
  do {
    if (!MaskMatches(wideMask, found.cFileName)) continue;
    const std::string name = Utf8FromWide(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (name != "." && name != "..") others.push_back(name);
    } else {
      names.push_back(name);
    }
  } while (::FindNextFileW(find.Get(), &found));
  std::sort(names.begin(), names.end(), ListingOrderLess);
  std::sort(others.begin(), others.end(), ListingOrderLess);
  return names;
}

std::vector<std::string> ListFolders(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  std::wstring pattern = WideFromUtf8(folder);
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const TFindHandle find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                            FindExSearchNameMatch, nullptr, 0));
  if (find.Get() == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // Junctions and folder links are reparse points: not followed.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      names.push_back(Utf8FromWide(name));
  } while (::FindNextFileW(find.Get(), &found));
  std::sort(names.begin(), names.end(), ListingOrderLess);
  return names;
}

TFileHandle OpenFileForWrite(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) return nullptr;
  return TFileHandle(::_wfopen(wide.c_str(), L"w"));
}

TFileHandle OpenFileForRead(const std::string& path, std::string* whyNot) {
  const auto refuse = [whyNot](const char* reason) {
    if (whyNot) *whyNot = reason;
    return nullptr;
  };
  const std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) return refuse("no such file");
  // Readers let writers replace the file meanwhile. A folder does not open
  // without backup semantics; pipes and devices ("NUL", "COM1") open but are
  // not disk files and are refused.
  THandle file(::CreateFileW(wide.c_str(), GENERIC_READ, kWriterShare, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return refuse("no such file");
    if (error == ERROR_FILENAME_EXCED_RANGE) return refuse("path too long");
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return refuse("not a file");
    return refuse("cannot open the file");
  }
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return refuse("not a file");
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) return refuse("cannot open the file");
  file.Release();  // the descriptor owns it now
  TFileHandle stream(::_fdopen(fd, "rb"));
  if (!stream) {
    ::_close(fd);
    return refuse("cannot open the file");
  }
  return stream;
}

bool ReplaceFileContent(const std::string& path, std::string_view content) {
  const std::wstring target = FinalTarget(WideFromUtf8(path));
  if (target.empty()) return false;
  DWORD attributes = AttributesOf(target);
  if (attributes == kNoAttributes && ::GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  // The read-only mark refuses the write, as it refuses every other writer.
  if (attributes != kNoAttributes &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }
  SweepLeftOvers(target);
  // A left-over promoted by the sweep is the file now.
  attributes = AttributesOf(target);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (const std::optional<bool> done = WriteAndReplace(target, attributes, content, random)) {
      return *done;
    }
  }
  return false;
}

bool RestoreInterruptedReplace(const std::string& path) {
  const std::wstring target = FinalTarget(WideFromUtf8(path));
  if (target.empty()) return false;
  if (AttributesOf(target) != kNoAttributes) return true;
  return PromoteLeftOver(target, StaleLeftOvers(target));
}
