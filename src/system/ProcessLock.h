// A lock that one process of the user holds at a time: the first process to
// ask gets it, and it is released when the holder ends, however it ends
// (killed too), because the system drops it with the process.
#pragma once

#include <memory>
#include <string>

enum TLockState {
  lsAcquired,       // this process holds it
  lsHeldElsewhere,  // another process of the user holds it
  lsUnavailable,    // no place for it (on Linux: no XDG_RUNTIME_DIR)
};

class TProcessLock {
 public:
  virtual ~TProcessLock() = default;
};

struct TLockResult {
  TLockState State = lsUnavailable;
  std::unique_ptr<TProcessLock> Lock;  // set when acquired; holding it holds the lock
  std::string Where;                   // the lock's file or object name, for messages
};

// `name`: letters, digits, "-" and "." only. On Linux a file
// $XDG_RUNTIME_DIR/<name>.lock under flock; on Windows a named mutex of the
// session.
[[nodiscard]] TLockResult TryProcessLock(const std::string& name);
