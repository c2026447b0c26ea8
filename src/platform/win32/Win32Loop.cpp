#include "platform/win32/Win32Loop.h"

#include <windowsx.h>
// mmsystem.h needs the types of windows.h first.
#include <mmsystem.h>

#include <stdexcept>

namespace {

constexpr wchar_t WakeClassName[] = L"VorelsaverWake";
constexpr UINT WakeMessage = WM_APP + 1;

// The queued messages that the input hook sees, and what they are to it.
// Other input (key and button releases, characters, the wheel) is ikOther.
struct TInputRoute {
  UINT Message;
  TInputKind Kind;
};
constexpr TInputRoute InputRoutes[] = {
    {WM_KEYDOWN, ikKeyDown},         {WM_SYSKEYDOWN, ikSysKeyDown},
    {WM_MOUSEMOVE, ikMouseMove},     {WM_LBUTTONDOWN, ikLButtonDown},
    {WM_RBUTTONDOWN, ikRButtonDown}, {WM_MBUTTONDOWN, ikMButtonDown},
};

bool IsOtherInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

TFineTimerResolution::TFineTimerResolution() : FRaised(timeBeginPeriod(1) == TIMERR_NOERROR) {}

TFineTimerResolution::~TFineTimerResolution() {
  if (FRaised) timeEndPeriod(1);
}

TWin32Loop::TWin32Loop() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &WakeWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = WakeClassName;
  // A second loop in the same process finds the class already there.
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("cannot register the loop's window class");
  const HWND wake = CreateWindowExW(0, WakeClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, nullptr);
  if (wake == nullptr) throw std::runtime_error("cannot create the loop's wake window");
  SetWindowLongPtrW(wake, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  FWakeWindow = wake;
}

TWin32Loop::~TWin32Loop() {
  DestroyWindow(FWakeWindow);
}

// A message to a window, unlike a thread message, survives the modal loops
// of dialogs and window moves, which dispatch it here.
void TWin32Loop::Wake() {
  if (FWakePending.exchange(true)) return;
  if (!PostMessageW(FWakeWindow, WakeMessage, 0, 0)) FWakePending = false;
}

LRESULT CALLBACK TWin32Loop::WakeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WakeMessage) {
    auto* loop = reinterpret_cast<TWin32Loop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (loop != nullptr) {
      loop->FWakePending = false;
      loop->FWokenAside = true;
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool TWin32Loop::TranslateInput(UINT message, WPARAM wParam, LPARAM lParam, TInputMessage& input) {
  input = {};
  if (message == WM_SYSCOMMAND) {
    if ((wParam & 0xFFF0) != SC_SCREENSAVE) return false;
    input.Kind = ikStartSaver;
    return true;
  }
  if (!IsOtherInput(message)) return false;
  input.Kind = ikOther;
  for (const TInputRoute& route : InputRoutes) {
    if (route.Message == message) input.Kind = route.Kind;
  }
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    input.X = GET_X_LPARAM(lParam);
    input.Y = GET_Y_LPARAM(lParam);
  } else {
    input.Key = static_cast<int>(wParam);
  }
  return true;
}

bool TWin32Loop::TakeMessage() {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    Quit();
    return true;
  }
  if (msg.hwnd == FWakeWindow && msg.message == WakeMessage) {
    // The queued calls run after every event anyway.
    FWakePending = false;
    return true;
  }
  TInputMessage input;
  if (TranslateInput(msg.message, msg.wParam, msg.lParam, input) && DispatchInput(input))
    return true;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

bool TWin32Loop::WaitForEvent(int32_t timeoutMs) {
  if (FWokenAside) {
    FWokenAside = false;
    return true;
  }
  if (TakeMessage()) return true;
  if (timeoutMs == 0) return false;
  const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  if (MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
      WAIT_OBJECT_0)
    return false;
  // A message sent from another thread is handled inside the peek and leaves
  // nothing in the queue; it still counts as an event.
  TakeMessage();
  return true;
}
