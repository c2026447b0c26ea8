#include "system/ProcessLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

class TFileLock final : public TProcessLock {
 public:
  explicit TFileLock(int fd) : FFd(fd) {}
  ~TFileLock() override { ::close(FFd); }  // closing drops the flock
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  int FFd;
};

}  // namespace

TLockResult TryProcessLock(const std::string& name) {
  TLockResult result;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || *dir == '\0') return result;
  result.Where = std::string(dir) + "/" + name + ".lock";
  // The file stays; only the flock on it counts, and the kernel drops that
  // with the last descriptor, so a killed holder leaves no stale lock.
  const int fd = ::open(result.Where.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return result;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    if (held) result.State = lsHeldElsewhere;
    return result;
  }
  result.State = lsAcquired;
  result.Lock = std::make_unique<TFileLock>(fd);
  return result;
}
