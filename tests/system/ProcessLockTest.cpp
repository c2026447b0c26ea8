/*
 * Checks the per-name process lock kept under XDG_RUNTIME_DIR. A second try of a held name reports
 * it held elsewhere until the holder releases it, while other names lock independently. No usable
 * runtime folder gives no lock, and a forked holder killed with SIGKILL frees its name.
 */
#include "system/ProcessLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/TempDir.h"
#include "common/TestSupport.h"

namespace {

class ProcessLockTest : public ::testing::Test {
 protected:
  void SetUp() override { SetEnvironment("XDG_RUNTIME_DIR", Dir()); }
  // The temporary path's last character is dropped so that joining with "/vs-test.lock" matches
  // the reported lock path.
  [[nodiscard]] std::string Dir() const { return FRun.Path().substr(0, FRun.Path().size() - 1); }
  void TearDown() override { UnsetEnvironment("XDG_RUNTIME_DIR"); }
  TTempDir FRun;
};

TEST_F(ProcessLockTest, OneHolderAtATime) {
  TLockResult first = TryProcessLock("vs-test");
  ASSERT_EQ(first.State, lsAcquired);
  EXPECT_EQ(first.Where, Dir() + "/vs-test.lock");
  EXPECT_EQ(TryProcessLock("vs-test").State, lsHeldElsewhere);
  EXPECT_EQ(TryProcessLock("vs-other").State, lsAcquired);  // another name, another lock
  // Resetting the owning pointer releases the lock, so the same name can be acquired again.
  first.Lock.reset();
  EXPECT_EQ(TryProcessLock("vs-test").State, lsAcquired);
}

TEST_F(ProcessLockTest, NoRuntimeFolderNoLock) {
  for (const bool set : {true, false}) {
    if (set) {
      // An empty value must be treated like an unset one.
      SetEnvironment("XDG_RUNTIME_DIR", "");
    } else {
      UnsetEnvironment("XDG_RUNTIME_DIR");
    }
    const TLockResult r = TryProcessLock("vs-test");
    EXPECT_EQ(r.State, lsUnavailable) << set;
    EXPECT_EQ(r.Lock, nullptr);
  }
}

// A holder killed outright leaves no stale lock behind.
TEST_F(ProcessLockTest, KilledHolderReleases) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const TLockResult r = TryProcessLock("vs-killed");
    // The child reports through the pipe whether it got the lock, then sits in pause until killed.
    const char state = r.State == lsAcquired ? 'y' : 'n';
    if (write(ready[1], &state, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char state = 0;
  // Blocking on this read ensures the child holds the lock before the parent tries it.
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  close(ready[0]);
  EXPECT_EQ(state, 'y');
  EXPECT_EQ(TryProcessLock("vs-killed").State, lsHeldElsewhere);
  kill(child, SIGKILL);
  int status = 0;
  // Reaping the child ensures it is dead before the last try.
  waitpid(child, &status, 0);
  EXPECT_EQ(TryProcessLock("vs-killed").State, lsAcquired);
}

}  // namespace
