#include "platform/win32/Win32FormHost.h"

#include <stdexcept>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32FormWindow.h"
#include "system/Utf16.h"

namespace {

constexpr wchar_t FormClassName[] = L"VorelsaverForm";
constexpr wchar_t CoverClassName[] = L"VorelsaverCover";
// How often the host looks whether a foreign parent still exists.
constexpr uint32_t WatchIntervalMs = 100;

void RegisterWindowClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = name;
  // A second host in the same process finds the class already there.
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("cannot register a window class");
}

HWND AsWindow(uint64_t handle) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
}

TRect FromRect(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}

// Every monitor's rectangle in virtual-screen coordinates, the primary one
// first.
std::vector<TRect> MonitorRects() {
  std::vector<TRect> rects;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  rects.push_back(GetMonitorInfoW(primary, &info)
                      ? FromRect(info.rcMonitor)
                      : TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  const auto collect = [](HMONITOR, HDC, LPRECT r, LPARAM list) -> BOOL {
    auto& all = *reinterpret_cast<std::vector<TRect>*>(list);
    if (FromRect(*r) != all.front()) all.push_back(FromRect(*r));
    return TRUE;
  };
  EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&rects));
  return rects;
}

}  // namespace

void EnablePerMonitorDpiAwareness() {
  // Windows 10 1703 and later; the older call makes the process aware of the
  // system's DPI at least. user32 is loaded already: looked up, not loaded.
  using TSetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto set = user32 == nullptr
                       ? nullptr
                       : reinterpret_cast<TSetContext>(reinterpret_cast<void*>(
                             GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (set != nullptr && set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  SetProcessDPIAware();
}

TWin32FormHost::TWin32FormHost(TEventLoop& loop) : FLoop(loop) {
  RegisterWindowClass(FormClassName, &TWin32FormWindow::WindowProc);
  RegisterWindowClass(CoverClassName, &DefWindowProcW);
  FTaskbarOwner = MakeWindow(WS_EX_TOOLWINDOW, CoverClassName, "", WS_POPUP, {}, nullptr);
  if (FTaskbarOwner == nullptr) throw std::runtime_error("cannot create the owner window");
}

TWin32FormHost::~TWin32FormHost() {
  FWatch.reset();
  DestroyWindow(FTaskbarOwner);
}

HWND TWin32FormHost::MakeWindow(DWORD exStyle, const wchar_t* className, const std::string& caption,
                                DWORD style, const TRect& r, HWND parent) {
  return CreateWindowExW(exStyle, className, WideFromUtf8(caption).c_str(), style, r.Left, r.Top,
                         r.Width(), r.Height(), parent, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

// The primary monitor carries the show; the others are covered in black, as
// a saver covers the whole desktop.
std::unique_ptr<TFormWindow> TWin32FormHost::CreateFullScreenWindow(const std::string& caption) {
  const std::vector<TRect> monitors = MonitorRects();
  const HWND window = MakeWindow(WS_EX_TOPMOST, FormClassName, caption, WS_POPUP | WS_CLIPCHILDREN,
                                 monitors.front(), nullptr);
  if (window == nullptr) throw std::runtime_error("cannot create the full-screen window");
  std::vector<HWND> covers;
  for (size_t i = 1; i < monitors.size(); ++i) {
    const HWND cover = MakeWindow(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, CoverClassName, caption,
                                  WS_POPUP, monitors[i], window);
    if (cover != nullptr) covers.push_back(cover);
  }
  return std::make_unique<TWin32FormWindow>(window, wkFullScreen, FLoop, FTaskbarOwner,
                                            std::move(covers));
}

std::unique_ptr<TFormWindow> TWin32FormHost::CreateFormWindow(const std::string& caption,
                                                              const TRect& outer, uint64_t parent) {
  if (parent == 0) {
    const HWND window = MakeWindow(0, FormClassName, caption, WS_OVERLAPPEDWINDOW, outer, nullptr);
    if (window == nullptr) throw std::runtime_error("cannot create a window");
    return std::make_unique<TWin32FormWindow>(window, wkTopLevel, FLoop, FTaskbarOwner);
  }
  const HWND owner = AsWindow(parent);
  if (!IsWindow(owner)) return nullptr;
  const HWND window = MakeWindow(0, FormClassName, caption,
                                 WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, outer, owner);
  if (window == nullptr) return nullptr;  // the parent went away meanwhile
  auto form = std::make_unique<TWin32FormWindow>(window, wkChild, FLoop, nullptr);
  // The parent may belong to another process, which tells us nothing when
  // it goes: the host looks.
  FWatchedParent = owner;
  FWatch = std::make_unique<TTimer>(FLoop);
  FWatch->SetInterval(WatchIntervalMs);
  FWatch->OnTimer = [this] {
    if (!IsWindow(FWatchedParent)) FLoop.Quit();
  };
  FWatch->SetEnabled(true);
  return form;
}

std::optional<TRect> TWin32FormHost::WindowScreenRect(uint64_t window) {
  RECT r{};
  if (!IsWindow(AsWindow(window)) || !GetWindowRect(AsWindow(window), &r)) return std::nullopt;
  return FromRect(r);
}

int TWin32FormHost::ShowCursor(bool show) {
  return ::ShowCursor(show ? TRUE : FALSE);
}

void TWin32FormHost::SetScreenSaverRunning(bool running) {
  BOOL previous = FALSE;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

// The Windows 9x password check. The NT family has no PASSWORD.CPL (it locks
// the session itself): then there is nothing to ask.
std::optional<bool> TWin32FormHost::VerifyScreenSavePassword(uint64_t window) {
  using TVerify = BOOL(WINAPI*)(HWND);
  const std::string path = SystemLibraryPath("PASSWORD.CPL");
  if (path.empty()) return std::nullopt;
  TDynamicLibrary library;
  if (!library.Load(path)) return std::nullopt;
  const auto verify = reinterpret_cast<TVerify>(library.Symbol("VerifyScreenSavePwd"));
  if (verify == nullptr) return std::nullopt;
  return verify(AsWindow(window)) != FALSE;
}
