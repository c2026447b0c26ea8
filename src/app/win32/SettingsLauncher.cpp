// The Start-menu entry's program: opens the settings of the saver beside it.
// A shortcut cannot point at the saver itself with "/c": the shell starts a
// .scr through its "open" verb ("%1" /S), which has no place for the
// shortcut's arguments, so the saver would start full screen instead.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return 1;
  path.resize(length);
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return 1;
  path.resize(slash + 1);
  path += L"vorelsaver.scr";
  std::wstring commandLine = L"\"" + path + L"\" /c";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}
