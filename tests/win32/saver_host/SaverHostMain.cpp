// Starts the saver from a window of its own, as Windows does, and reports
// what it saw; exits 0 when all was as expected.
//
// preview <saver>: a framed window with a borderless area inside, whose
// handle goes to "saver /p <handle>", as the display settings do. Checks the
// window the saver makes there, then closes the frame and checks that the
// saver ends.
// front <saver>: a window in front starts "saver /s" and waits for it to
// end (the test ends it with a key); then that window must be in front again,
// although another one lies above it.
// steal <saver>: starts "saver /s" with no exit input, then brings a window
// of its own to the front: the saver must end (the user would type blind).
// config <saver>: a window starts "saver /c:<handle>", as the screen-saver
// settings do: the dialog must be owned by that window (so it has no taskbar
// button), centred on it, with the window disabled until the dialog closes.
// displays: tells every top-level window that the displays changed
// (WM_DISPLAYCHANGE, as Windows sends it after a change of mode or layout),
// which wine does not do when the X server's layout changes.
// monitors: prints the monitors as programs see them, one WxH+X+Y a line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int AreaWidth = 152;
constexpr int AreaHeight = 112;
// The preview's client area reaches 10 pixels past the parent's size.
constexpr int CoverMargin = 10;

// Handles this thread's messages for `ms`, or until `done` holds: the
// saver's window sends messages to its parent, which this thread owns.
template <class F>
bool PumpUntil(F done, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE,
                              static_cast<DWORD>(std::min<ULONGLONG>(end - now, 20)), QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

int Fail(const char* what) {
  std::printf("FAIL: %s\n", what);
  std::fflush(stdout);
  return 1;
}

// Starts `saver` with `arguments`; null when it cannot.
HANDLE StartSaver(const std::wstring& saver, const std::wstring& arguments) {
  std::wstring command = L"\"" + saver + L"\" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

int HostPreview(const std::wstring& saver) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND frame =
      CreateWindowExW(0, L"STATIC", L"Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300,
                      250, nullptr, nullptr, instance, nullptr);
  const HWND area = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 30, 20, AreaWidth,
                                    AreaHeight, frame, nullptr, instance, nullptr);
  if (frame == nullptr || area == nullptr) return Fail("no host window");

  const HANDLE process =
      StartSaver(saver, L"/p " + std::to_wstring(reinterpret_cast<uintptr_t>(area)));
  if (process == nullptr) return Fail("the saver did not start");
  const auto ended = [&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; };

  HWND preview = nullptr;
  // The saver makes its window hidden, places it, then shows it.
  PumpUntil(
      [&] {
        preview = GetWindow(area, GW_CHILD);
        return (preview != nullptr && IsWindowVisible(preview)) || ended();
      },
      10000);
  if (preview == nullptr || !IsWindowVisible(preview))
    return Fail("no window shown inside the host's area");
  wchar_t className[64] = {};
  GetClassNameW(preview, className, 64);
  RECT client{}, outer{};
  GetClientRect(preview, &client);
  GetWindowRect(preview, &outer);
  POINT origin{0, 0};
  MapWindowPoints(preview, area, &origin, 1);
  const LONG_PTR style = GetWindowLongPtrW(preview, GWL_STYLE);
  std::printf("preview: class %ls, client %ldx%ld at %ld,%ld in the area, %s, %s\n", className,
              client.right, client.bottom, origin.x, origin.y,
              (style & WS_CHILD) ? "child" : "not a child",
              (style & WS_CAPTION) == WS_CAPTION ? "with a title bar" : "borderless");
  if (client.right != AreaWidth + CoverMargin || client.bottom != AreaHeight + CoverMargin)
    return Fail("the preview does not cover the host's area as it should");
  if (origin.x != 0 || origin.y != 0 || (style & WS_CHILD) == 0 || (style & WS_CAPTION) != 0)
    return Fail("the preview is not a borderless child at the area's corner");
  if (outer.right - outer.left != client.right) return Fail("the preview has a frame");

  // The preview keeps running while its host is there.
  PumpUntil(ended, 1000);
  if (ended()) return Fail("the saver ended while its host was still there");
  DestroyWindow(frame);
  const ULONGLONG closed = GetTickCount64();
  if (!PumpUntil(ended, 5000)) {
    TerminateProcess(process, 99);
    return Fail("the saver still runs 5 s after its host went away");
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  std::printf("saver ended %llu ms after its host, exit code %lu\n", GetTickCount64() - closed,
              code);
  if (code != 0) return Fail("the saver did not end with 0");
  std::printf("OK\n");
  return 0;
}

int HostFront(const std::wstring& saver) {
  const HWND front =
      CreateWindowExW(0, L"STATIC", L"Front window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300,
                      200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Above the front window once the saver runs: the system alone would
  // hand the front to it when the saver's window goes.
  const HWND other =
      CreateWindowExW(0, L"STATIC", L"Other window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                      300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (front == nullptr || other == nullptr) return Fail("no window");
  SetForegroundWindow(front);
  PumpUntil([] { return false; }, 200);
  if (GetForegroundWindow() != front) return Fail("the window did not come to the front");
  const HANDLE process = StartSaver(saver, L"/s");
  if (process == nullptr) return Fail("the saver did not start");
  const auto ended = [&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; };
  PumpUntil([&] { return GetForegroundWindow() != front || ended(); }, 10000);
  if (GetForegroundWindow() == front) return Fail("the saver did not take the front");
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  std::printf("saver in front\n");
  std::fflush(stdout);
  if (!PumpUntil(ended, 20000)) {
    TerminateProcess(process, 99);
    return Fail("the saver did not end within 20 s");
  }
  CloseHandle(process);
  // The front comes back as the saver ends; give the system a moment.
  PumpUntil([&] { return GetForegroundWindow() == front; }, 1000);
  if (GetForegroundWindow() != front) return Fail("the window is not in front again");
  std::printf("OK\n");
  return 0;
}

int HostSteal(const std::wstring& saver) {
  const HANDLE process = StartSaver(saver, L"/s");
  if (process == nullptr) return Fail("the saver did not start");
  const auto ended = [&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; };
  PumpUntil(
      [&] {
        const HWND front = GetForegroundWindow();
        wchar_t title[32] = {};
        if (front != nullptr) GetWindowTextW(front, title, 32);
        return std::wstring(title) == L"Screen Show" || ended();
      },
      15000);
  if (ended()) return Fail("the saver ended before anything took the front");
  // Another program's window comes to the front, as a message box or a
  // program started by a timer would.
  const HWND other =
      CreateWindowExW(0, L"STATIC", L"Other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80, 300,
                      200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (other == nullptr) return Fail("no window");
  SetForegroundWindow(other);
  if (!PumpUntil(ended, 5000)) {
    TerminateProcess(process, 99);
    return Fail("the saver kept running behind another program's window");
  }
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  if (code != 0) return Fail("the saver ended with a failure");
  std::printf("OK\n");
  return 0;
}

int HostConfig(const std::wstring& saver) {
  const HWND panel =
      CreateWindowExW(0, L"STATIC", L"Settings panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40,
                      480, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (panel == nullptr) return Fail("no window");
  // Written unsigned, as the system writes it.
  const auto handle = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(panel));
  const HANDLE process = StartSaver(saver, L"/c:" + std::to_wstring(handle));
  if (process == nullptr) return Fail("the saver did not start");
  const auto ended = [&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; };
  HWND dialog = nullptr;
  PumpUntil(
      [&] {
        dialog = FindWindowW(nullptr, L"Setting");
        return (dialog != nullptr && IsWindowVisible(dialog)) || ended();
      },
      15000);
  int result = 0;
  if (dialog == nullptr) {
    result = Fail("no settings dialog");
  } else {
    RECT d{}, p{};
    GetWindowRect(dialog, &d);
    GetWindowRect(panel, &p);
    std::printf("dialog %ldx%ld+%ld+%ld over the panel %ldx%ld+%ld+%ld\n", d.right - d.left,
                d.bottom - d.top, d.left, d.top, p.right - p.left, p.bottom - p.top, p.left, p.top);
    const auto off = [](LONG a0, LONG a1, LONG b0, LONG b1) {
      return std::abs((a0 + a1) - (b0 + b1));
    };
    if (GetWindow(dialog, GW_OWNER) != panel)
      result = Fail("the dialog is not owned by the window");
    if ((GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0)
      result = Fail("the dialog asks for a taskbar button");
    if (IsWindowEnabled(panel)) result = Fail("the window stays enabled under the dialog");
    if (off(d.left, d.right, p.left, p.right) > 2 || off(d.top, d.bottom, p.top, p.bottom) > 2)
      result = Fail("the dialog is not centred on the window");
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  }
  if (!PumpUntil(ended, 10000)) {
    TerminateProcess(process, 99);
    return Fail("the saver did not end within 10 s");
  }
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  if (code != 0) result = Fail("the saver ended with a failure");
  if (!IsWindowEnabled(panel)) result = Fail("the window is still disabled after the dialog");
  if (result == 0) std::printf("OK\n");
  return result;
}

int AnnounceDisplays() {
  const HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_DISPLAYCHANGE, static_cast<WPARAM>(bits),
                      MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                      SMTO_ABORTIFHUNG, 5000, &ignored);
  std::printf("OK\n");
  return 0;
}

int PrintMonitors() {
  const auto print = [](HMONITOR, HDC, LPRECT r, LPARAM) -> BOOL {
    std::printf("%ldx%ld+%ld+%ld\n", r->right - r->left, r->bottom - r->top, r->left, r->top);
    return TRUE;
  };
  EnumDisplayMonitors(nullptr, nullptr, print, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"displays") return AnnounceDisplays();
  if (argc == 2 && std::wstring(argv[1]) == L"monitors") return PrintMonitors();
  const std::wstring mode = argc >= 3 ? argv[1] : L"";
  if (mode == L"preview") return HostPreview(argv[2]);
  if (mode == L"front") return HostFront(argv[2]);
  if (mode == L"config") return HostConfig(argv[2]);
  if (mode == L"steal") return HostSteal(argv[2]);
  return Fail("usage: saver_host preview|front|config|steal <saver> | displays | monitors");
}
