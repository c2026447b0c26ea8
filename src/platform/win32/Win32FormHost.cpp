#include "platform/win32/Win32FormHost.h"

#include <stdexcept>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32FormWindow.h"
#include "system/Utf16.h"

namespace {

constexpr wchar_t FormClassName[] = L"VorelsaverForm";
constexpr wchar_t HostClassName[] = L"VorelsaverHost";
// A form window's note of the host window that hears of its DPI changes.
constexpr wchar_t HostProperty[] = L"VorelsaverHost";
// Posted to the host window when a form window's DPI changed.
constexpr UINT DisplayNotice = WM_APP + 1;
// How often the host looks whether a foreign parent still exists.
constexpr uint32_t WatchIntervalMs = 100;
// A display change comes as a burst of notices (one per window, the mode,
// then the DPI); the windows move once it is over.
constexpr uint32_t SettleMs = 250;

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

// The form windows' procedure: a window that moved to a monitor of another
// DPI (or whose monitor's DPI changed) tells the host, then the form's own
// procedure handles the message as any other.
LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DPICHANGED) {
    if (const HWND host = static_cast<HWND>(GetPropW(hwnd, HostProperty)); host != nullptr)
      PostMessageW(host, DisplayNotice, 0, 0);
  } else if (message == WM_NCDESTROY) {
    RemovePropW(hwnd, HostProperty);
  }
  return TWin32FormWindow::WindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<TRect> SystemMonitors() {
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

TWin32FormHost::TWin32FormHost(TEventLoop& loop, std::function<std::vector<TRect>()> monitors)
    : FLoop(loop), FMonitors(std::move(monitors)), FSettle(loop) {
  RegisterWindowClass(FormClassName, &FormProc);
  RegisterWindowClass(HostClassName, &HostProc);
  FTaskbarOwner = MakeWindow(WS_EX_TOOLWINDOW, HostClassName, "", WS_POPUP, {}, nullptr);
  if (FTaskbarOwner == nullptr) throw std::runtime_error("cannot create the owner window");
  SetWindowLongPtrW(FTaskbarOwner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  FSettle.SetInterval(SettleMs);
  FSettle.OnTimer = [this] {
    FSettle.SetEnabled(false);
    if (OnMonitorsChanged) OnMonitorsChanged();
  };
}

TWin32FormHost::~TWin32FormHost() {
  FWatch.reset();
  SetWindowLongPtrW(FTaskbarOwner, GWLP_USERDATA, 0);
  DestroyWindow(FTaskbarOwner);
}

// Every top-level window hears of a new display mode or layout
// (WM_DISPLAYCHANGE); the forms' windows pass on their DPI changes. The
// work area (WM_SETTINGCHANGE) does not matter: the windows cover whole
// monitors, taskbar included.
LRESULT CALLBACK TWin32FormHost::HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<TWin32FormHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (host != nullptr && (message == WM_DISPLAYCHANGE || message == DisplayNotice)) {
    host->NoteDisplayChange();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void TWin32FormHost::NoteDisplayChange() {
  // Restarted by each notice of the burst.
  FSettle.SetEnabled(false);
  FSettle.SetEnabled(true);
}

HWND TWin32FormHost::MakeWindow(DWORD exStyle, const wchar_t* className, const std::string& caption,
                                DWORD style, const TRect& r, HWND parent) {
  const HWND window =
      CreateWindowExW(exStyle, className, WideFromUtf8(caption).c_str(), style, r.Left, r.Top,
                      r.Width(), r.Height(), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window != nullptr && FTaskbarOwner != nullptr) SetPropW(window, HostProperty, FTaskbarOwner);
  return window;
}

// The primary monitor carries the show; the form covers the others through
// CreateCoverWindow.
std::unique_ptr<TFormWindow> TWin32FormHost::CreateFullScreenWindow(const std::string& caption) {
  const std::vector<TRect> monitors = Monitors();
  const HWND window = MakeWindow(
      WS_EX_TOPMOST, FormClassName, caption, WS_POPUP | WS_CLIPCHILDREN,
      monitors.empty() ? TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}
                       : monitors.front(),
      nullptr);
  if (window == nullptr) throw std::runtime_error("cannot create the full-screen window");
  return std::make_unique<TWin32FormWindow>(window, wkFullScreen, FLoop, FTaskbarOwner);
}

std::vector<TRect> TWin32FormHost::Monitors() {
  return FMonitors();
}

// Topmost as the form's window, and never in the taskbar or the Alt+Tab
// list. It does not claim the front as the form's window does: the form
// takes the front once its covers show.
std::unique_ptr<TFormWindow> TWin32FormHost::CreateCoverWindow(const std::string& caption,
                                                               const TRect& monitor) {
  const HWND window = MakeWindow(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, FormClassName, caption,
                                 WS_POPUP | WS_CLIPCHILDREN, monitor, nullptr);
  if (window == nullptr) return nullptr;
  return std::make_unique<TWin32FormWindow>(window, wkTopLevel, FLoop, FTaskbarOwner);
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
