#include "system/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>

#include "system/TemporaryNames.h"

namespace {

// Closes a descriptor when it goes out of scope.
class TFd {
 public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  [[nodiscard]] int Get() const { return FFd; }

 private:
  int FFd;
};

std::string ReadLink(const std::string& path) {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return buf;
}

std::string CurrentFolder() {
  std::string buf(4096, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr) return {};
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

// Everything up to and including the last "/"; "" for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Drops empty and "." segments. ".." stays: removing it by text would be
// wrong where a folder on the way is itself a link.
std::string Tidy(const std::string& path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (!part.empty() && part != ".") out.append("/").append(part);
    start = end + 1;
  }
  return out.empty() ? "/" : out;
}

// The first word of the command line that started this process.
std::string InvocationName() {
  std::string content;
  if (!ReadWholeFile("/proc/self/cmdline", content)) return {};
  return content.substr(0, content.find('\0'));
}

std::string FindOnSearchPath(const std::string& name) {
  const char* env = std::getenv("PATH");
  const std::string paths = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    std::string folder = paths.substr(start, end - start);
    if (folder.empty()) folder = ".";  // an empty entry means the current folder
    const std::string candidate = folder + "/" + name;
    if (FileExists(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The file a chain of symbolic links ends at; a dangling link gives the path
// it names. Empty for a loop of links.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    const std::string target = ReadLink(path);
    if (target.empty()) return {};
    path = target.front() == '/' ? target : FolderOf(path) + target;
  }
  return {};
}

// A name our writers give their temporary files.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  return name.starts_with(prefix) && IsTemporaryTail(name.substr(prefix.size()));
}

// A writer holds a lock on its temporary file until the file has taken the
// place of the original, and the system drops the lock when the writer dies.
// A temporary file that can be locked therefore belongs to a writer that
// died, and is removed.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = TemporaryPrefix(target).substr(folder.size());
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                ::closedir);
  if (!dir) return;
  while (const dirent* e = ::readdir(dir.get())) {
    if (!IsTemporaryName(e->d_name, prefix)) continue;
    const std::string path = folder + e->d_name;
    const TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.Get() < 0 || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat locked {
    }, named{};
    if (::fstat(fd.Get(), &locked) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        S_ISREG(named.st_mode) && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      ::unlink(path.c_str());
    }
  }
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes a finished rename durable; a failure here changes nothing for readers.
void SyncFolder(const std::string& file) {
  const std::string folder = FolderOf(file);
  const TFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) (void)::fsync(fd.Get());
}

// Why an open failed, in the words the failure reports use.
std::string OpenErrorText(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "no such file";
    case ELOOP:
      return "a loop of symbolic links";
    case ENAMETOOLONG:
      return "path too long";
    default:
      return std::strerror(error);
  }
}

}  // namespace

std::string ExecutablePath() {
  const std::string real = ReadLink("/proc/self/exe");
  const std::string started = InvocationName();
  std::string candidate;
  if (started.find('/') != std::string::npos) {
    candidate = started.front() == '/' ? started : CurrentFolder() + "/" + started;
  } else if (!started.empty()) {
    candidate = FindOnSearchPath(started);
    if (!candidate.empty() && candidate.front() != '/')
      candidate = CurrentFolder() + "/" + candidate;
  }
  // A starter may pass any first word; only a path to this very executable
  // names the saver.
  if (!candidate.empty() && SameFile(candidate, real)) return Tidy(candidate);
  return real;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

namespace {

// Calls `visit(name, path)` for each entry of `folder` but "." and "..".
template <class TVisit>
void ForEachEntry(const std::string& folder, TVisit visit) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") visit(name, prefix + name);
  }
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask,
                                   std::vector<std::string>& others) {
  others.clear();
  std::vector<std::string> names;
  ForEachEntry(folder, [&](const std::string& name, const std::string& path) {
    if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0) return;
    (FileExists(path) ? names : others).push_back(name);
  });
  std::sort(names.begin(), names.end(), ListingOrderLess);
  std::sort(others.begin(), others.end(), ListingOrderLess);
  return names;
}

std::vector<std::string> ListFolders(const std::string& folder) {
  std::vector<std::string> names;
  ForEachEntry(folder, [&](const std::string& name, const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
  });
  std::sort(names.begin(), names.end(), ListingOrderLess);
  return names;
}

TFileHandle OpenFileForWrite(const std::string& path) {
  return TFileHandle(std::fopen(path.c_str(), "w"));
}

TFileHandle OpenFileForRead(const std::string& path, std::string* whyNot) {
  const auto refuse = [whyNot](std::string reason) {
    if (whyNot) *whyNot = std::move(reason);
    return nullptr;
  };
  // Not blocking on the open keeps a named pipe from stalling the saver; it
  // is refused below like any other file that is not a plain one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refuse(OpenErrorText(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return refuse("not a file");
  }
  TFileHandle file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    return refuse("cannot open the file");
  }
  return file;
}

bool ReplaceFileContent(const std::string& path, std::string_view content) {
  const std::string target = FollowLinks(path);
  if (target.empty()) return false;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // A file without write bits is read-only even for root.
  if (exists &&
      (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
    return false;
  }
  RemoveStaleTemporaries(target);
  std::random_device random;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string temp =
        TemporaryName(target, static_cast<unsigned long>(::getpid()), random(), random());
    const TFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // Another writer's clean-up may have taken the file between its creation
    // and the lock; then start again under a new name.
    struct stat own {};
    if (::flock(fd.Get(), LOCK_EX) != 0 || ::fstat(fd.Get(), &own) != 0) {
      ::unlink(temp.c_str());
      return false;
    }
    if (own.st_nlink == 0) continue;
    bool ok = WriteAll(fd.Get(), content);
    if (ok && exists) ok = ::fchmod(fd.Get(), st.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd.Get()) == 0;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
      ::unlink(temp.c_str());
      return false;
    }
    SyncFolder(target);
    return true;
  }
  return false;
}

bool RestoreInterruptedReplace(const std::string& path) {
  return FileExists(path);
}
