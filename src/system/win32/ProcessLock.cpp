#include "system/ProcessLock.h"

#include <windows.h>

#include "system/Utf16.h"

namespace {

class TMutexLock final : public TProcessLock {
 public:
  explicit TMutexLock(HANDLE mutex) : FMutex(mutex) {}
  ~TMutexLock() override {
    ReleaseMutex(FMutex);
    CloseHandle(FMutex);
  }
  TMutexLock(const TMutexLock&) = delete;
  TMutexLock& operator=(const TMutexLock&) = delete;

 private:
  HANDLE FMutex;
};

}  // namespace

TLockResult TryProcessLock(const std::string& name) {
  TLockResult result;
  // "Local\": the user's session; the system releases a mutex whose owner
  // ends (the next owner sees it abandoned, which still grants it).
  result.Where = "Local\\" + name;
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, WideFromUtf8(result.Where).c_str());
  if (mutex == nullptr) return result;
  const DWORD wait = WaitForSingleObject(mutex, 0);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
    CloseHandle(mutex);
    result.State = wait == WAIT_TIMEOUT ? lsHeldElsewhere : lsUnavailable;
    return result;
  }
  result.State = lsAcquired;
  result.Lock = std::make_unique<TMutexLock>(mutex);
  return result;
}
