// What the tests need from the system, on Linux and on Windows alike.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

// A new, empty folder under the system's temporary folder; its path without
// a trailing separator.
std::string MakeScratchFolder();

void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// True where permissions do not hold the process back (root on Linux).
bool RunsAsSuperUser();

#if !defined(_WIN32)
// Runs `f` in a child process that holds no privilege: as root the child
// becomes the ordinary user "nobody" (65534), so that file permissions hold
// as they do for a user. Gives f's result (0..125), or -1 when the child
// could not drop its privileges.
int RunWithoutPrivileges(const std::function<int()>& f);

// What a child process did: its exit status (-1 when it was killed), its
// wall time, its processor time (the measure of its work on a machine that
// others share) and its peak resident memory.
struct TChildOutcome {
  int Status = -1;
  double Seconds = 0;
  double CpuSeconds = 0;
  long PeakMb = 0;
};
// Runs `f` in a child process (exit status 0 when f returns true, 1 when
// not), killed after `limitSeconds`.
TChildOutcome MeasureInChild(const std::function<bool()>& f, double limitSeconds = 10);
// Lets the process's address space grow by at most `mb` megabytes from now,
// so that an allocation beyond fails instead of being granted untouched.
void LimitAddressSpaceGrowth(long mb);
#endif

// True when the Windows program runs under wine, whose file system differs
// from Windows in places (it cannot replace a file that is open).
bool RunsUnderWine();

// Takes every write permission from a file: mode 0444 on Linux, the
// read-only attribute on Windows.
void MarkReadOnly(const std::string& path);

// The current user's registry as the saver reads it, replaced for the test's
// lifetime by a scratch one: on Linux an emulated registry file in `folder`,
// on Windows a scratch key that the process sees as HKEY_CURRENT_USER.
class TScratchRegistry {
 public:
  explicit TScratchRegistry(const std::string& folder);
  ~TScratchRegistry();
  TScratchRegistry(const TScratchRegistry&) = delete;
  TScratchRegistry& operator=(const TScratchRegistry&) = delete;

  // Replaces the keys under "Software\Brontal" with `keys`, written as the
  // emulated registry file: a section per key path, "@" for the default
  // value ("[Software\Brontal\VorelPro]\n@=/opt/pro\n").
  void Set(const std::string& keys);

 private:
  std::string FFolder;
};

// Holds a file open as a live writer holds its temporary file, so that a
// clean-up of stale temporary files must leave it.
class THeldFile {
 public:
  explicit THeldFile(const std::string& path);
  ~THeldFile();
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;
  [[nodiscard]] bool Held() const { return FHeld; }

 private:
  bool FHeld = false;
  intptr_t FHandle = -1;  // a descriptor on Linux, a handle on Windows
};

// Runs `work(argument)` in a child process of this test program and kills
// the child while it works: once `atWork()` turns true, after a further
// random wait of up to `maxWaitMs`. `work` never returns; it may end the
// child with a non-zero code when it fails. On Windows the child runs the
// current test again from its start and takes the first call of this
// function as the cue, so `work` must find everything it needs through
// `argument`. True when the child was killed at work; false when it ended on
// its own or did not get to work within 20 s.
bool KillChildAtWork(const std::string& argument,
                     const std::function<void(const std::string&)>& work,
                     const std::function<bool()>& atWork, int maxWaitMs, std::mt19937& random);
