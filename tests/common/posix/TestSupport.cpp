#include "common/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

// mkdtemp replaces XXXXXX in pattern's own buffer, so pattern then names the created folder. On
// failure the result is "".
std::string MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vs-test-XXXXXX").string();
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void SetEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironment(const std::string& name) {
  ::unsetenv(name.c_str());
}

bool RunsAsSuperUser() {
  return ::geteuid() == 0;
}

int RunWithoutPrivileges(const std::function<int()>& f) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Order matters: setgroups and setgid need root, so they come before setuid gives it up. Exit
    // code 126 marks a failed drop, which the parent turns into -1.
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(126);
    ::_exit(f() & 0x7F);
  }
  int status = 0;
  // A failed wait or a child ended by a signal also gives -1.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 126 ? -1 : WEXITSTATUS(status);
}

// Polls wait4 with WNOHANG every 2 ms, so the wall-time limit can be enforced while wait4 still
// collects the child's rusage.
TChildOutcome MeasureInChild(const std::function<bool()>& f, double limitSeconds) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(f() ? 0 : 1);
  TChildOutcome out;
  if (child < 0) return out;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
    out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == child) break;
    // Past the limit the child is killed and reaped. The outcome keeps Status -1 and zero
    // processor time and memory, with only Seconds filled.
    if (out.Seconds > limitSeconds) {
      ::kill(child, SIGKILL);
      ::wait4(child, &status, 0, &usage);
      return out;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  out.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // On Linux ru_maxrss is in kilobytes, so 204800 becomes 200 MB.
  out.PeakMb = usage.ru_maxrss / 1024;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  out.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return out;
}

// The first field of /proc/self/statm is the current virtual size in pages. For example, 50000
// pages * 4096 bytes plus 64 << 20 gives 271908864 bytes, set as both soft and hard limit. If the
// file cannot be read, pages stays 0 and the limit is just mb megabytes.
void LimitAddressSpaceGrowth(long mb) {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const auto limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                     (static_cast<rlim_t>(mb) << 20);
  const rlimit r{limit, limit};
  ::setrlimit(RLIMIT_AS, &r);
}

bool RunsUnderWine() {
  return false;
}

void MarkReadOnly(const std::string& path) {
  ::chmod(path.c_str(), 0444);
}

// From here on, XDG_CONFIG_HOME points at folder/config, where Set writes the emulated registry
// file.
TScratchRegistry::TScratchRegistry(const std::string& folder) : FFolder(folder + "/config") {
  SetEnvironment("XDG_CONFIG_HOME", FFolder);
}

TScratchRegistry::~TScratchRegistry() {
  UnsetEnvironment("XDG_CONFIG_HOME");
}

// Each call rewrites the whole file, so keys from an earlier call are gone.
void TScratchRegistry::Set(const std::string& keys) {
  std::filesystem::create_directories(FFolder + "/vorelsaver");
  std::ofstream(FFolder + "/vorelsaver/registry.ini", std::ios::binary) << keys;
}

// Writers lock their temporary file until it has taken the original's place.
THeldFile::THeldFile(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of programs the test execs. The file counts as held only
  // when it both opened and took the exclusive flock. Closing it in the destructor releases the
  // lock.
  FHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  FHeld = FHandle >= 0 && ::flock(static_cast<int>(FHandle), LOCK_EX) == 0;
}

THeldFile::~THeldFile() {
  if (FHandle >= 0) ::close(static_cast<int>(FHandle));
}

// The child runs work and ends with 1 if work returns. The parent polls atWork every 0.5 ms for up
// to 20 s, reaping the child if it ends meanwhile. It then waits a random 0..maxWaitMs ms and
// sends SIGKILL.
bool KillChildAtWork(const std::string& argument,
                     const std::function<void(const std::string&)>& work,
                     const std::function<bool()>& atWork, int maxWaitMs, std::mt19937& random) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    work(argument);
    ::_exit(1);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  bool ended = false;
  while (!atWork() && !ended && std::chrono::steady_clock::now() < until) {
    ended = ::waitpid(child, &status, WNOHANG) == child;
    ::usleep(500);
  }
  // The child ended on its own before being seen at work.
  if (ended) return false;
  ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, maxWaitMs)(random)) *
           1000);
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  // A child that exits during the random wait is reaped with an exit status instead, so the result
  // is false.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
