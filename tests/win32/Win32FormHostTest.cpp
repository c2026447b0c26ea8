#include "platform/win32/Win32FormHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/Password.h"
#include "win32/HostWindow.h"

namespace {

HWND AsWindow(uint64_t handle) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
}

RECT PrimaryMonitor() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

// What the screen shows at (x, y) of a window's client area.
COLORREF ScreenPixel(HWND window, int x, int y) {
  const HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

class Win32FormHost : public testing::Test {
 protected:
  TWin32Loop Loop;
  TWin32FormHost Host{Loop};

  // Runs the loop until `done` or `ms` have passed; true when done.
  template <class F>
  bool RunUntil(F done, uint32_t ms = 3000) {
    const uint64_t end = Loop.TickCount() + ms;
    while (!done() && Loop.TickCount() < end) Loop.ProcessMessages(20);
    return done();
  }
};

TEST_F(Win32FormHost, TheFullScreenWindowIsATopmostPopupOverThePrimaryMonitor) {
  const std::unique_ptr<TFormWindow> form = Host.CreateFullScreenWindow("Screen Show");
  const HWND hwnd = AsWindow(form->Handle());
  const RECT monitor = PrimaryMonitor();
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, monitor.left);
  EXPECT_EQ(r.top, monitor.top);
  EXPECT_EQ(r.right, monitor.right);
  EXPECT_EQ(r.bottom, monitor.bottom);
  EXPECT_EQ(form->ClientWidth(), monitor.right - monitor.left);
  EXPECT_EQ(form->ClientHeight(), monitor.bottom - monitor.top);
  EXPECT_EQ(form->Surface().Width(), form->ClientWidth());
  EXPECT_EQ(form->OuterWidth(), form->ClientWidth());
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_NE(style & WS_POPUP, 0);
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_VISIBLE), 0);  // hidden until shown
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  wchar_t title[32] = {};
  GetWindowTextW(hwnd, title, 32);
  EXPECT_STREQ(title, L"Screen Show");
  form->HideTaskbarEntry();
  EXPECT_NE(GetWindow(hwnd, GW_OWNER), nullptr);  // owned windows have no taskbar button
  form->Show();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  form->Hide();
  EXPECT_FALSE(IsWindowVisible(hwnd));
}

// The core's 0x00RRGGBB pixels reach the screen unchanged, only where they
// were presented, and the window repaints from the surface without the core.
TEST_F(Win32FormHost, PresentedRectanglesReachTheScreenAndSurviveARepaint) {
  THostWindow host(152, 112);
  struct TCase {
    const char* Name;
    std::unique_ptr<TFormWindow> Form;
  };
  TCase cases[] = {
      {"full screen", Host.CreateFullScreenWindow("Screen Show")},
      {"preview child", Host.CreateFormWindow("PreviewForm", {0, 0, 152, 112}, host.AreaHandle())},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(c.Form, nullptr);
    TFormWindow& form = *c.Form;
    const HWND hwnd = AsWindow(form.Handle());
    form.Show();
    RunUntil([] { return false; }, 100);
    form.Surface().FillRect(form.ClientRect(), 0x00FFFFFF);  // painted, never presented
    form.Surface().FillRect({10, 20, 30, 40}, 0x00123456);
    form.Present({10, 20, 30, 40});
    EXPECT_EQ(ScreenPixel(hwnd, 15, 25), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(ScreenPixel(hwnd, 29, 39), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(ScreenPixel(hwnd, 30, 40), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(hwnd, 5, 5), RGB(0, 0, 0));
    // The surface is the DIB the window repaints from: a repaint by the
    // system shows what the core drew, presented or not (the core presents
    // every paint before the system can repaint).
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    EXPECT_EQ(ScreenPixel(hwnd, 15, 25), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(ScreenPixel(hwnd, 5, 5), RGB(0xFF, 0xFF, 0xFF));
    form.Hide();
  }
}

TEST_F(Win32FormHost, APreviewIsABorderlessChildOfItsParentAndResizesItsSurface) {
  THostWindow host(152, 112);
  const std::unique_ptr<TFormWindow> form =
      Host.CreateFormWindow("PreviewForm", {0, 0, 100, 80}, host.AreaHandle());
  ASSERT_NE(form, nullptr);
  const HWND hwnd = AsWindow(form->Handle());
  EXPECT_EQ(GetParent(hwnd), host.Area());
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_EQ(form->OuterWidth(), form->ClientWidth());
  EXPECT_EQ(form->OuterHeight(), form->ClientHeight());
  int resized = 0;
  form->OnResize = [&] { ++resized; };
  form->SetBounds({0, 0, 162, 122});
  EXPECT_EQ(form->ClientWidth(), 162);
  EXPECT_EQ(form->ClientHeight(), 122);
  EXPECT_EQ(form->Surface().Width(), 162);
  EXPECT_EQ(form->Surface().Height(), 122);
  EXPECT_EQ(resized, 1);
  const std::optional<TRect> area = Host.WindowScreenRect(host.AreaHandle());
  ASSERT_TRUE(area.has_value());
  EXPECT_EQ(area->Width(), 152);
  EXPECT_EQ(area->Height(), 112);
  form->HideTaskbarEntry();
  EXPECT_EQ(GetParent(hwnd), host.Area());  // a child stays where it is
}

TEST_F(Win32FormHost, APreviewEndsTheRunWhenItsParentGoes) {
  auto host = std::make_unique<THostWindow>(152, 112);
  const std::unique_ptr<TFormWindow> form =
      Host.CreateFormWindow("PreviewForm", {0, 0, 162, 122}, host->AreaHandle());
  ASSERT_NE(form, nullptr);
  bool closeRequested = false;
  form->OnCloseRequest = [&] { closeRequested = true; };
  form->Show();
  TTimer destroy(Loop);
  destroy.SetInterval(50);
  destroy.OnTimer = [&] {
    destroy.SetEnabled(false);
    host.reset();
  };
  // Should the run not end, the watchdog ends it after 5 s.
  TTimer watchdog(Loop);
  watchdog.SetInterval(5000);
  bool timedOut = false;
  watchdog.OnTimer = [&] {
    timedOut = true;
    Loop.Quit();
  };
  Loop.Run();
  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(closeRequested);
  EXPECT_FALSE(IsWindow(AsWindow(form->Handle())));
}

TEST_F(Win32FormHost, NoPreviewIsMadeInAWindowThatDoesNotExist) {
  uint64_t gone = 0;
  {
    THostWindow host(10, 10);
    gone = host.AreaHandle();
  }
  EXPECT_EQ(Host.CreateFormWindow("PreviewForm", {0, 0, 10, 10}, gone), nullptr);
  EXPECT_FALSE(Host.WindowScreenRect(gone).has_value());
}

TEST_F(Win32FormHost, AFreeStandingWindowHasAFrameOutsideItsClientArea) {
  const std::unique_ptr<TFormWindow> form =
      Host.CreateFormWindow("PreviewForm", TRect::FromSize(235, 129, 517, 392), 0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->OuterWidth(), 517);
  EXPECT_EQ(form->OuterHeight(), 392);
  EXPECT_LT(form->ClientWidth(), 517);
  EXPECT_LT(form->ClientHeight(), 392);
  const std::optional<TRect> r = Host.WindowScreenRect(form->Handle());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, TRect::FromSize(235, 129, 517, 392));
  bool closeRequested = false;
  form->OnCloseRequest = [&] { closeRequested = true; };
  SendMessageW(AsWindow(form->Handle()), WM_CLOSE, 0, 0);
  EXPECT_TRUE(closeRequested);
  EXPECT_TRUE(IsWindow(AsWindow(form->Handle())));  // the form decides what closing means
}

// The system's request to start a saver, sent straight to the window, goes
// through the input hook too.
TEST_F(Win32FormHost, ASentRequestToStartASaverGoesThroughTheHook) {
  const std::unique_ptr<TFormWindow> form = Host.CreateFullScreenWindow("Screen Show");
  int seen = 0;
  Loop.InputHook = [&](const TInputMessage& m) {
    seen += m.Kind == ikStartSaver;
    return true;
  };
  EXPECT_EQ(SendMessageW(AsWindow(form->Handle()), WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(seen, 1);
}

// A monitor beyond the primary one gets a window of its own at its place,
// topmost, out of the taskbar and the Alt+Tab list.
TEST_F(Win32FormHost, ACoverWindowLiesOverItsMonitor) {
  const TRect monitor{100, 50, 420, 290};
  const std::unique_ptr<TFormWindow> cover = Host.CreateCoverWindow("Screen Show", monitor);
  ASSERT_NE(cover, nullptr);
  const HWND w = AsWindow(cover->Handle());
  RECT r{};
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ((TRect{r.left, r.top, r.right, r.bottom}), monitor);
  EXPECT_EQ(cover->ClientWidth(), 320);
  EXPECT_EQ(cover->ClientHeight(), 240);
  const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
  EXPECT_NE(ex & WS_EX_TOPMOST, 0);
  EXPECT_NE(ex & WS_EX_TOOLWINDOW, 0);
  EXPECT_NE(GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP, 0);
}

// The system's display notices (each top-level window hears WM_DISPLAYCHANGE;
// a window's DPI change reaches that window only) come in bursts: the forms
// hear of a burst once, after it, and of a later one again.
TEST(Win32FormHostDisplays, ABurstOfNoticesIsOneChange) {
  TWin32Loop loop;
  std::vector<TRect> monitors = {{0, 0, 640, 480}};
  TWin32FormHost host(loop, [&monitors] { return monitors; });
  EXPECT_EQ(host.Monitors(), monitors);
  const std::unique_ptr<TFormWindow> form = host.CreateFullScreenWindow("Screen Show");
  int changes = 0;
  std::vector<TRect> seen;
  host.OnMonitorsChanged = [&] {
    ++changes;
    seen = host.Monitors();
  };
  const auto runFor = [&loop](uint32_t ms) {
    const uint64_t end = loop.TickCount() + ms;
    while (loop.TickCount() < end) loop.ProcessMessages(20);
  };
  struct TBurst {
    const char* Name;
    std::vector<UINT> Notices;  // to the host's window, or WM_DPICHANGED to the form's
    std::vector<TRect> Monitors;
  };
  const TBurst bursts[] = {
      {"a second monitor",
       {WM_DISPLAYCHANGE, WM_DISPLAYCHANGE, WM_DPICHANGED},
       {{0, 0, 640, 480}, {640, 0, 1440, 600}}},
      {"a DPI change alone", {WM_DPICHANGED}, {{0, 0, 640, 480}, {640, 0, 1440, 600}}},
      {"the second one gone", {WM_DISPLAYCHANGE}, {{0, 0, 800, 600}}},
  };
  for (const TBurst& b : bursts) {
    monitors = b.Monitors;
    const int before = changes;
    for (const UINT notice : b.Notices) {
      if (notice == WM_DPICHANGED) {
        RECT suggested{0, 0, 640, 480};
        SendMessageW(AsWindow(form->Handle()), WM_DPICHANGED, MAKEWPARAM(96, 96),
                     reinterpret_cast<LPARAM>(&suggested));
      } else {
        SendMessageW(host.NoticeWindow(), notice, 32, MAKELPARAM(640, 480));
      }
      runFor(50);  // within the burst
    }
    EXPECT_EQ(changes, before) << b.Name << ": heard before the burst was over";
    runFor(600);
    EXPECT_EQ(changes, before + 1) << b.Name;
    EXPECT_EQ(seen, b.Monitors) << b.Name;
  }
  // With nobody listening, a notice changes nothing.
  host.OnMonitorsChanged = nullptr;
  SendMessageW(host.NoticeWindow(), WM_DISPLAYCHANGE, 32, MAKELPARAM(640, 480));
  runFor(400);
  EXPECT_EQ(changes, 3);
}

TEST_F(Win32FormHost, TheSaverRunningFlagIsTheSystems) {
  for (bool running : {true, false}) {
    Host.SetScreenSaverRunning(running);
    BOOL on = !running;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &on, 0));
    EXPECT_EQ(on != FALSE, running);
  }
}

TEST_F(Win32FormHost, TheCursorCounterCountsBothWays) {
  const int start = Host.ShowCursor(true) - 1;
  EXPECT_EQ(Host.ShowCursor(false), start);
  EXPECT_EQ(Host.ShowCursor(false), start - 1);
  EXPECT_EQ(Host.ShowCursor(true), start);
}

// Wine, like the NT family, has no PASSWORD.CPL: nothing is asked. Its
// MPR.DLL does have the change entry (which only reports success), so the
// change is called there.
TEST_F(Win32FormHost, ThePasswordLibrariesComeFromTheSystemFolderWhenThere) {
  const std::unique_ptr<TFormWindow> form = Host.CreateFullScreenWindow("Screen Show");
  EXPECT_EQ(Host.VerifyScreenSavePassword(form->Handle()), std::nullopt);
  EXPECT_TRUE(CallPasswordChange("SCRSAVE", 0).has_value());
}

}  // namespace

namespace {

TEST(Win32Dpi, TheProcessBecomesAwareOfEachMonitorsDpi) {
  EnablePerMonitorDpiAwareness();
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
