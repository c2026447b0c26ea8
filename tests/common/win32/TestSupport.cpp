#include "common/TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "system/Utf16.h"

namespace {

// The scratch key that stands in for HKEY_CURRENT_USER, below the real one.
std::wstring ScratchKeyPath() {
  // The process id keeps concurrent test programs in separate keys. The path is relative to the
  // real HKEY_CURRENT_USER, which the destructor deletes from after the redirection ends.
  return L"Software\\VorelsaverTests\\" + std::to_wstring(::GetCurrentProcessId());
}

// Creates the key if missing. Gives nullptr on failure; otherwise the caller must close the
// returned handle.
HKEY OpenOrCreate(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

}  // namespace

// CreateDirectoryW fails on an existing folder, so success means a new one. There are up to 100
// tries with a random suffix below 1000000, and "" after that.
std::string MakeScratchFolder() {
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("vs-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                       std::to_string(seed() % 1000000));
    if (::CreateDirectoryW(path.c_str(), nullptr)) return Utf8FromWide(path.wstring());
  }
  return {};
}

void SetEnvironment(const std::string& name, const std::string& value) {
  ::_putenv_s(name.c_str(), value.c_str());
}

void UnsetEnvironment(const std::string& name) {
  ::_putenv_s(name.c_str(), "");  // an empty value removes the variable
}

bool RunsAsSuperUser() {
  return false;  // the read-only mark holds back every process
}

bool RunsUnderWine() {
  // Wine's ntdll exports wine_get_version, which the Windows one lacks.
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void MarkReadOnly(const std::string& path) {
  // ORs the read-only flag into the current attributes, so the others stay as they are.
  const std::wstring wide = WideFromUtf8(path);
  ::SetFileAttributesW(wide.c_str(), ::GetFileAttributesW(wide.c_str()) | FILE_ATTRIBUTE_READONLY);
}

TScratchRegistry::TScratchRegistry(const std::string& folder) : FFolder(folder) {
  // A test must never touch the user's own keys: without the scratch key
  // the tests stop here.
  const HKEY scratch = OpenOrCreate(HKEY_CURRENT_USER, ScratchKeyPath());
  // The scratch handle is closed either way; only the redirection's result decides whether the
  // tests go on.
  const bool redirected =
      scratch != nullptr && ::RegOverridePredefKey(HKEY_CURRENT_USER, scratch) == ERROR_SUCCESS;
  if (scratch != nullptr) ::RegCloseKey(scratch);
  if (!redirected) {
    std::fputs("cannot redirect HKEY_CURRENT_USER to a scratch key\n", stderr);
    std::abort();
  }
}

// The redirection ends first, so the deletes below reach the scratch key under the real
// HKEY_CURRENT_USER. RegDeleteTreeW clears its subkeys and values, and RegDeleteKeyW then removes
// the key itself.
TScratchRegistry::~TScratchRegistry() {
  ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, ScratchKeyPath().c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, ScratchKeyPath().c_str());
}

// Deleting Software\Brontal first makes Set replace earlier keys. "[path]" lines open or create a
// key under the redirected HKEY_CURRENT_USER, and "name=value" lines set a string value. Lines
// before any section or without "=" are skipped.
void TScratchRegistry::Set(const std::string& keys) {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Brontal");
  std::istringstream in(keys);
  std::string line;
  HKEY key = nullptr;
  while (std::getline(in, line)) {
    // "[]" has size 2, so it is no section; having no "=", it is then skipped.
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      if (key != nullptr) ::RegCloseKey(key);
      key = OpenOrCreate(HKEY_CURRENT_USER, WideFromUtf8(line.substr(1, line.size() - 2)));
      continue;
    }
    const size_t equals = line.find('=');
    if (key == nullptr || equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const std::wstring value = WideFromUtf8(line.substr(equals + 1));
    ::RegSetValueExW(key, name == "@" ? nullptr : WideFromUtf8(name).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  if (key != nullptr) ::RegCloseKey(key);
}

// Writers keep their temporary file open, sharing it, until it has taken the
// original's place.
THeldFile::THeldFile(const std::string& path) {
  // Sharing read, write and delete lets other code still replace or remove the file while it is
  // held. A missing file is not created.
  const HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  FHandle = reinterpret_cast<intptr_t>(h);
  FHeld = h != INVALID_HANDLE_VALUE;
}

THeldFile::~THeldFile() {
  // Only a valid handle is closed, never INVALID_HANDLE_VALUE.
  if (FHeld) ::CloseHandle(reinterpret_cast<HANDLE>(FHandle));
}

namespace {

// Its presence in the environment marks the child; its value is the argument for work.
constexpr char kChildArgument[] = "VS_TEST_CHILD_ARGUMENT";
// Passed to TerminateProcess, this code tells a kill apart from the child's own exits, such as
// exit code 1 after work returns.
constexpr UINT kKilledCode = 77;

// Owns both handles from CreateProcessW and closes them on every return path of KillChildAtWork.
class TProcess {
 public:
  explicit TProcess(const PROCESS_INFORMATION& info) : FInfo(info) {}
  ~TProcess() {
    ::CloseHandle(FInfo.hThread);
    ::CloseHandle(FInfo.hProcess);
  }
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  [[nodiscard]] HANDLE Get() const { return FInfo.hProcess; }
  // A zero-timeout wait returns WAIT_TIMEOUT while the process is not yet signalled, that is,
  // still running.
  [[nodiscard]] bool Running() const {
    return ::WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT;
  }

 private:
  PROCESS_INFORMATION FInfo;
};

// Starts this program on the current test alone, its output going nowhere.
bool StartTestAgain(const std::string& argument, PROCESS_INFORMATION& info) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring program(MAX_PATH, L'\0');
  // Resizing to the returned length trims the buffer to the path. The filter names suite.test, so
  // the child reruns only the calling test.
  program.resize(::GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  std::wstring commandLine =
      L"\"" + program + L"\" --gtest_filter=" +
      WideFromUtf8(std::string(test->test_suite_name()) + "." + test->name());
  // The NUL handle must be inheritable, and CreateProcessW inherits handles, for the child's
  // output to go nowhere.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = nul;
  start.hStdError = nul;
  // With a null environment block the child copies this process's environment at creation, so the
  // variable is set only around the call.
  SetEnvironment(kChildArgument, argument);
  const bool started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &start, &info);
  UnsetEnvironment(kChildArgument);
  ::CloseHandle(nul);
  return started;
}

}  // namespace

bool KillChildAtWork(const std::string& argument,
                     const std::function<void(const std::string&)>& work,
                     const std::function<bool()>& atWork, int maxWaitMs, std::mt19937& random) {
  // In the child, work receives the argument. If work returns, the child exits with 1.
  if (const char* cue = std::getenv(kChildArgument)) {  // this is the child
    work(cue);
    std::exit(1);
  }
  PROCESS_INFORMATION info{};
  if (!StartTestAgain(argument, info)) return false;
  const TProcess child(info);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!atWork() && child.Running() && std::chrono::steady_clock::now() < until) ::Sleep(1);
  // The child ended on its own, before or while being watched.
  if (!child.Running()) return false;
  ::Sleep(static_cast<DWORD>(std::uniform_int_distribution<int>(0, maxWaitMs)(random)));
  // killed stays false when the child ended during the random wait.
  const bool killed = child.Running() && ::TerminateProcess(child.Get(), kKilledCode);
  ::WaitForSingleObject(child.Get(), INFINITE);
  DWORD code = 0;
  // Checking for exit code 77 confirms that the termination, not a natural exit racing it, ended
  // the child.
  return killed && ::GetExitCodeProcess(child.Get(), &code) && code == kKilledCode;
}
