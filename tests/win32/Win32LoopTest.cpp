#include "platform/win32/Win32Loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(Win32Loop, TranslatesQueuedInputOneForOne) {
  struct TCase {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    bool IsInput;
    TInputKind Kind;
    int X, Y, Key;
  };
  const TCase cases[] = {
      {WM_KEYDOWN, 'A', 0, true, ikKeyDown, 0, 0, 'A'},
      {WM_SYSKEYDOWN, VK_F10, 0, true, ikSysKeyDown, 0, 0, VK_F10},
      {WM_MOUSEMOVE, 0, MAKELPARAM(5, 6), true, ikMouseMove, 5, 6, 0},
      // Left of and above the primary monitor, coordinates are negative.
      {WM_MOUSEMOVE, 0, MAKELPARAM(-3, -4), true, ikMouseMove, -3, -4, 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 8), true, ikLButtonDown, 7, 8, 0},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2), true, ikRButtonDown, 1, 2, 0},
      {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(3, 4), true, ikMButtonDown, 3, 4, 0},
      // Other input goes through the hook as "other".
      {WM_KEYUP, 'A', 0, true, ikOther, 0, 0, 'A'},
      {WM_CHAR, 'a', 0, true, ikOther, 0, 0, 'a'},
      {WM_LBUTTONUP, 0, MAKELPARAM(1, 1), true, ikOther, 1, 1, 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(9, 9), true, ikOther, 9, 9, 0},
      // The system's request to start a saver, its low four bits being free.
      {WM_SYSCOMMAND, SC_SCREENSAVE, 0, true, ikStartSaver, 0, 0, 0},
      {WM_SYSCOMMAND, SC_SCREENSAVE | 3, 0, true, ikStartSaver, 0, 0, 0},
      // Not input: straight to the window.
      {WM_SYSCOMMAND, SC_CLOSE, 0, false, ikOther, 0, 0, 0},
      {WM_PAINT, 0, 0, false, ikOther, 0, 0, 0},
      {WM_TIMER, 1, 0, false, ikOther, 0, 0, 0},
      {WM_APP + 1, 0, 0, false, ikOther, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.Message);
    TInputMessage input;
    ASSERT_EQ(TWin32Loop::TranslateInput(c.Message, c.WParam, c.LParam, input), c.IsInput);
    if (!c.IsInput) continue;
    EXPECT_EQ(input.Kind, c.Kind);
    EXPECT_EQ(input.X, c.X);
    EXPECT_EQ(input.Y, c.Y);
    EXPECT_EQ(input.Key, c.Key);
  }
}

// A window that records the messages dispatched to it.
class TRecordingWindow {
 public:
  TRecordingWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VorelsaverTestRecorder";
    RegisterClassExW(&wc);
    FWindow = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              wc.hInstance, nullptr);
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TRecordingWindow() { DestroyWindow(FWindow); }
  [[nodiscard]] HWND Handle() const { return FWindow; }
  std::vector<UINT> Received;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TRecordingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && message >= WM_KEYFIRST && message <= WM_MOUSELAST)
      self->Received.push_back(message);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HWND FWindow = nullptr;
};

TEST(Win32Loop, TheHookSeesQueuedInputFirstAndWhatItHandlesIsNotDispatched) {
  TWin32Loop loop;
  TRecordingWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  std::vector<TInputKind> hooked;
  std::vector<TInputKind> unhandled;
  loop.InputHook = [&](const TInputMessage& m) {
    hooked.push_back(m.Kind);
    return m.Kind == ikLButtonDown;  // as a click that ends the show
  };
  loop.OnInput = [&](const TInputMessage& m) { unhandled.push_back(m.Kind); };
  for (UINT m : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONDOWN})
    PostMessageW(window.Handle(), m, 0, 0);
  loop.Post([&] { loop.Quit(); });
  loop.Run();
  EXPECT_EQ(hooked,
            (std::vector<TInputKind>{ikKeyDown, ikLButtonDown, ikMouseMove, ikRButtonDown}));
  EXPECT_EQ(unhandled, (std::vector<TInputKind>{ikKeyDown, ikMouseMove, ikRButtonDown}));
  EXPECT_EQ(window.Received, (std::vector<UINT>{WM_KEYDOWN, WM_MOUSEMOVE, WM_RBUTTONDOWN}));
}

// A dialog's or a window move's modal loop dispatches our wake message
// itself; a call posted meanwhile must still run once our loop is back,
// without any further event.
TEST(Win32Loop, ACallPostedDuringAForeignModalLoopRunsAfterIt) {
  TWin32Loop loop;
  TRecordingWindow window;
  std::atomic<bool> ran{false};
  std::atomic<bool> done{false};
  TTimer modal(loop);
  modal.SetInterval(10);
  modal.OnTimer = [&] {
    modal.SetEnabled(false);
    std::thread poster([&] {
      loop.Post([&] {
        ran = true;
        loop.Quit();
      });
      PostMessageW(window.Handle(), WM_KEYUP, 0, 0);  // ends the modal loop below
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      DispatchMessageW(&msg);
      if (msg.message == WM_KEYUP) break;
    }
    poster.join();
  };
  // Should the call be lost, the watchdog ends the run after 5 s.
  std::thread watchdog([&] {
    for (int i = 0; i < 500 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loop.Quit();
  });
  const uint64_t start = loop.TickCount();
  loop.Run();
  done = true;
  watchdog.join();
  EXPECT_TRUE(ran);
  EXPECT_LT(loop.TickCount() - start, 4000u);
}

}  // namespace
