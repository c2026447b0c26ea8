// The full-screen and preview forms over a recording host on the headless
// loop: which input ends the show, the grace for mouse moves, the password
// path with the cursor counter, the saver flag, and the preview's sizing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "music/MusicSet.h"
#include "platform/headless/HeadlessLoop.h"
#include "shell/Settings.h"
#include "show/FullscreenForm.h"
#include "show/PreviewForm.h"

namespace {

namespace fs = std::filesystem;

// A form window whose client area is a plain bitmap. It records what the form does to it: whether
// it is shown, whether its taskbar entry is hidden, and every SetBounds call.
class TFakeWindow final : public TFormWindow {
 public:
  // w and h are the client size. frameX is the thickness of each side and the bottom edge, and
  // frameY is the height of the title bar.
  TFakeWindow(int w, int h, int frameX, int frameY)
      : FSurface(w, h), FFrameX(frameX), FFrameY(frameY) {}
  int ClientWidth() const override { return FSurface.Width(); }
  int ClientHeight() const override { return FSurface.Height(); }
  TBitmap& Surface() override { return FSurface; }
  void Present(const TRect&) override {}
  // Every fake window reports handle 77, which VerifyScreenSavePassword checks the form passes in.
  uint64_t Handle() const override { return 77; }
  void Show() override { Shown = true; }
  void Hide() override { Shown = false; }
  int OuterWidth() const override { return ClientWidth() + 2 * FFrameX; }
  // The outer height is the title bar plus the bottom edge, so a 4/20 frame adds 24 pixels.
  int OuterHeight() const override { return ClientHeight() + FFrameY + FFrameX; }
  void SetBounds(const TRect& outer) override {
    Bounds.push_back(outer);
    // The client area is the outer size less the frame. With a 4/20 frame, bounds of 170 × 146
    // leave a 162 × 122 client area.
    FSurface.SetSize(outer.Width() - 2 * FFrameX, outer.Height() - FFrameY - FFrameX);
  }
  void HideTaskbarEntry() override { TaskbarHidden = true; }

  bool Shown = false;
  bool TaskbarHidden = false;
  std::vector<TRect> Bounds;

 private:
  TBitmap FSurface;
  int FFrameX;
  int FFrameY;
};

// A host that creates fake windows and records every request the forms make, so the tests can
// check captions, parents, covers, cursor calls, the saver flag and password prompts.
class TFakeHost final : public TFormHost {
 public:
  std::unique_ptr<TFormWindow> CreateFullScreenWindow(const std::string& caption) override {
    Caption = caption;
    // The full-screen window is a fixed 32 × 24 with no frame. This matches the primary monitor
    // rectangle used in the multi-monitor test.
    return std::make_unique<TFakeWindow>(32, 24, 0, 0);
  }
  std::unique_ptr<TFormWindow> CreateFormWindow(const std::string& caption, const TRect& outer,
                                                uint64_t parent) override {
    Caption = caption;
    Parent = parent;
    // A framed window has 4-pixel sides and a 20-pixel title bar; a child
    // has none unless asked.
    const bool framed = parent == 0 || FramedChildren;
    const int fx = framed ? 4 : 0, fy = framed ? 20 : 0;
    // The frame is taken out of the requested rectangle, so the window's outer size equals what
    // was asked. A 517-wide request on a framed window gives a 509-wide client area.
    return std::make_unique<TFakeWindow>(outer.Width() - 2 * fx, outer.Height() - fy - fx, fx, fy);
  }
  std::vector<TRect> Monitors() override { return MonitorRects; }
  std::unique_ptr<TFormWindow> CreateCoverWindow(const std::string& caption,
                                                 const TRect& monitor) override {
    // The monitors are recorded in the order their covers are made, so the cover test also checks
    // that order.
    Covered.push_back(monitor);
    EXPECT_EQ(caption, "Screen Show");
    return std::make_unique<TFakeWindow>(monitor.Width(), monitor.Height(), 0, 0);
  }
  std::optional<TRect> WindowScreenRect(uint64_t window) override {
    if (window != ParentId) return std::nullopt;
    // Only ParentId has a screen rectangle, 152 × 112 at (300, 200). Any other handle reads as
    // unknown.
    return TRect::FromSize(300, 200, 152, 112);
  }
  // This imitates a display counter: showing adds one and hiding subtracts one. The cursor is
  // visible while the count is zero or more. CursorHistory keeps each resulting count.
  int ShowCursor(bool show) override {
    CursorCount += show ? 1 : -1;
    CursorHistory.push_back(CursorCount);
    return CursorCount;
  }
  void SetScreenSaverRunning(bool running) override { Running = running; }
  std::optional<bool> VerifyScreenSavePassword(uint64_t window) override {
    ++PasswordAsked;
    EXPECT_EQ(window, 77u);
    EXPECT_GE(CursorCount, 0) << "the cursor is hidden while the password is asked";
    // Returning std::nullopt stands for a system with no password dialog. The default answer is
    // std::nullopt until a test sets one.
    return PasswordAnswer;
  }

  static constexpr uint64_t ParentId = 0x1234;
  std::vector<TRect> MonitorRects;
  std::vector<TRect> Covered;
  std::string Caption;
  uint64_t Parent = 0;
  bool FramedChildren = false;
  int CursorCount = 0;
  std::vector<int> CursorHistory;
  bool Running = false;
  int PasswordAsked = 0;
  std::optional<bool> PasswordAnswer;
};

class TFormsTest : public testing::Test {
 protected:
  // FRegistry is built from FDir, which is declared before it, so the folder exists first. Music
  // is off by default so that only the music test makes players.
  TFormsTest() : FDir(MakeScratchFolder()), FRegistry(FDir) { Settings.PlayMusic = false; }
  ~TFormsTest() override { fs::remove_all(FDir); }

  // The user's password switch, where the system's desktop settings keep it.
  void SetPasswordValue(const std::string& value) {
    // The registry key and value name follow Windows' desktop settings. The password test reads
    // the value back through the scratch registry.
    FRegistry.Set("[Control Panel\\desktop]\nScreenSaveUsePassword=" + value + "\n");
  }
  // Injected input is placed at (5, 5) and goes through the shared loop's input hook.
  void Send(TInputKind kind) { Loop.Inject({kind, 5, 5, 0}); }

  TSaverSetting Settings;
  THeadlessLoop Loop;
  TFakeHost Host;

 private:
  std::string FDir;
  TScratchRegistry FRegistry;
};

// Handled is what DispatchInput returns. Ends means the form is hidden and its loop has asked to
// quit.
struct TInputCase {
  const char* Name;
  bool KeyboardPress, MousePress, MouseMove, ShowCursor;
  TInputKind Kind;
  bool Ends;
  bool Handled;
};

// A key ends the show whenever KeyboardPress is set, even with ShowCursor. A left or right click
// needs MousePress and no ShowCursor. A middle click never ends it. A start-saver request is
// handled but ends nothing.
constexpr TInputCase InputCases[] = {
    {"key with KeyboardPress", true, false, false, false, ikKeyDown, true, false},
    {"system key with KeyboardPress", true, false, false, false, ikSysKeyDown, true, false},
    {"key without KeyboardPress", false, true, true, false, ikKeyDown, false, false},
    {"key with ShowCursor", true, false, false, true, ikKeyDown, true, false},
    {"left click with MousePress", false, true, false, false, ikLButtonDown, true, true},
    {"right click with MousePress", false, true, false, false, ikRButtonDown, true, true},
    {"middle click with MousePress", false, true, false, false, ikMButtonDown, false, false},
    {"left click without MousePress", true, false, true, false, ikLButtonDown, false, false},
    {"left click with ShowCursor", false, true, false, true, ikLButtonDown, false, false},
    {"other input", true, true, true, false, ikOther, false, false},
    {"start-saver request", false, false, false, false, ikStartSaver, false, true},
};

TEST_F(TFormsTest, EachInputEndsTheShowOnlyWhenItsSettingAllows) {
  for (const TInputCase& c : InputCases) {
    SCOPED_TRACE(c.Name);
    Settings.KeyboardPress = c.KeyboardPress;
    Settings.MousePress = c.MousePress;
    Settings.MouseMove = c.MouseMove;
    Settings.ShowCursor = c.ShowCursor;
    // A quit request stays on the loop that received it, so sharing the fixture's loop would carry
    // one case's quit into the next.
    THeadlessLoop loop;  // each case quits its own loop
    TFullscreenForm form(Host, Settings, loop);
    form.Show();
    EXPECT_EQ(loop.DispatchInput({c.Kind, 1, 1, 0}), c.Handled);
    EXPECT_EQ(!form.Visible(), c.Ends);
    EXPECT_EQ(loop.QuitRequested(), c.Ends);
  }
}

TEST_F(TFormsTest, NoInputCountsBeforeTheFormIsShown) {
  TFullscreenForm form(Host, Settings, Loop);
  // A form that has not been shown takes no input: the click is unhandled, the key does not quit,
  // and the saver flag stays off.
  EXPECT_FALSE(Loop.DispatchInput({ikLButtonDown, 1, 1, 0}));
  Send(ikKeyDown);
  EXPECT_FALSE(Loop.QuitRequested());
  EXPECT_FALSE(Host.Running);
}

// The grace starts at 6. Six moves use it up without ending the show. The 2000 ms timer refills it
// to 6, after which six more moves use it up and the seventh hides the form. That ending move
// leaves the grace refilled at 6.
TEST_F(TFormsTest, TheSeventhMouseMoveEndsTheShowAndTheTimerForgivesSlowMovement) {
  Settings.MouseMove = true;
  TFullscreenForm form(Host, Settings, Loop);
  form.Show();
  EXPECT_EQ(form.MouseTimer().Interval(), 2000u);
  for (int i = 0; i < 6; ++i) Send(ikMouseMove);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.MouseMoveGrace(), 0);
  Loop.Advance(2000);  // the timer rearms the grace
  EXPECT_EQ(form.MouseMoveGrace(), 6);
  for (int i = 0; i < 6; ++i) Send(ikMouseMove);
  EXPECT_TRUE(form.Visible());
  Send(ikMouseMove);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.MouseMoveGrace(), 6);
}

// The form plays the music on its own loop and environment, so the players it
// made must not outlive it.
// The shown form starts its own music; its players are its members.
TEST_F(TFormsTest, TheFormPlaysItsMusic) {
  // The process id in the name keeps parallel test runs from sharing one file.
  const fs::path song =
      fs::temp_directory_path() / ("forms-song-" + std::to_string(getpid()) + ".wav");
  std::ofstream(song) << "RIFF----WAVE";  // makes the media player, which cannot open it
  Settings.PlayMusic = true;
  Settings.MusicList = {song.string()};
  {
    TFullscreenForm form(Host, Settings, Loop);
    form.Show();
    EXPECT_NE(form.Music().MciPlayer(), nullptr);
    EXPECT_TRUE(form.Music().MusicSet().Songs.has_value());
    form.Close();
    EXPECT_TRUE(form.Music().MusicSet().Songs->empty()) << "closing empties the list";
  }
  fs::remove(song);
}

TEST_F(TFormsTest, WithShowCursorMouseMovesNeverEndTheShow) {
  Settings.MouseMove = true;
  Settings.ShowCursor = true;
  TFullscreenForm form(Host, Settings, Loop);
  form.Show();
  // With ShowCursor set, mouse moves are not counted at all: twenty moves leave the grace at 6.
  for (int i = 0; i < 20; ++i) Send(ikMouseMove);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.MouseMoveGrace(), 6);
}

TEST_F(TFormsTest, ShowSetsTheSaverFlagAndHidesTheCursorAndCloseUndoesBoth) {
  for (const bool showCursor : {false, true}) {
    SCOPED_TRACE(showCursor ? "ShowCursor on" : "ShowCursor off");
    // The counter is reset because the host is shared across both passes and the previous pass
    // leaves it changed.
    Host.CursorCount = 0;
    Settings.ShowCursor = showCursor;
    TFullscreenForm form(Host, Settings, Loop);
    EXPECT_EQ(Host.Caption, "Screen Show");
    form.Show();
    auto& window = static_cast<TFakeWindow&>(form.Window());
    EXPECT_TRUE(window.Shown);
    EXPECT_TRUE(window.TaskbarHidden);
    EXPECT_TRUE(Host.Running);
    // Show hides the cursor only when ShowCursor is off, taking the count from 0 to -1.
    EXPECT_EQ(Host.CursorCount, showCursor ? 0 : -1);
    ASSERT_NE(form.Slideshow(), nullptr);
    EXPECT_FALSE(form.Slideshow()->PreviewMode());
    form.Close();
    EXPECT_FALSE(window.Shown);
    EXPECT_FALSE(Host.Running);
    EXPECT_FALSE(form.Slideshow()->ShowTimer()->Enabled());
    // Closing always shows the cursor once more, as the close path asks.
    EXPECT_EQ(Host.CursorCount, showCursor ? 1 : 0);
    Loop.Advance(1);
  }
}

TEST_F(TFormsTest, EveryMonitorBesideThePrimaryOneIsCoveredAndRunsAShowOnlyWhenAsked) {
  // The primary monitor first; the form covers the others.
  const std::vector<TRect> monitors = {TRect::FromSize(0, 0, 32, 24),
                                       TRect::FromSize(32, 0, 40, 30),
                                       TRect::FromSize(-20, 0, 20, 16)};
  // A mirrored monitor (the same rectangle, or part of one already covered)
  // gets no window.
  const std::vector<TRect> mirrored = {monitors[0], monitors[1], monitors[0],
                                       TRect::FromSize(40, 5, 10, 10)};
  struct TCase {
    std::vector<TRect> Monitors;
    bool EveryMonitor;
    std::vector<TRect> Covered;
  } cases[] = {
      {{}, false, {}},
      {{monitors[0]}, true, {}},
      {monitors, false, {monitors[1], monitors[2]}},
      {monitors, true, {monitors[1], monitors[2]}},
      {mirrored, false, {monitors[1]}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.Monitors.size() << " monitors, EveryMonitor " << c.EveryMonitor);
    Host.MonitorRects = c.Monitors;
    Host.Covered.clear();
    Settings.EveryMonitor = c.EveryMonitor;
    TFullscreenForm form(Host, Settings, Loop);
    // An empty monitor list, or only a primary monitor, gives no covers whatever EveryMonitor
    // says.
    ASSERT_EQ(form.Covers().size(), c.Covered.size());
    EXPECT_EQ(Host.Covered, c.Covered);
    form.Show();
    for (const TFullscreenForm::TCover& cover : form.Covers()) {
      const auto& window = static_cast<const TFakeWindow&>(*cover.Window);
      EXPECT_TRUE(window.Shown);
      EXPECT_TRUE(window.TaskbarHidden);
      // A cover runs its own slideshow only with EveryMonitor. Otherwise it is just a window over
      // the monitor.
      EXPECT_EQ(cover.Slideshow != nullptr, c.EveryMonitor);
      if (!c.EveryMonitor) {
        // Black over the whole monitor.
        cover.Window->Surface().FillRect(cover.Window->ClientRect(), 0xFFFFFF);
        cover.Window->Invalidate(cover.Window->ClientRect());
        cover.Window->Update();
        EXPECT_EQ(cover.Window->Surface().At(0, 0), 0u);
        EXPECT_EQ(cover.Window->Surface().At(cover.Window->ClientWidth() - 1,
                                             cover.Window->ClientHeight() - 1),
                  0u);
      }
    }
    // Input anywhere reaches the one hook; a key ends the show and hides
    // every cover.
    Send(ikKeyDown);
    for (const TFullscreenForm::TCover& cover : form.Covers()) {
      EXPECT_FALSE(static_cast<const TFakeWindow&>(*cover.Window).Shown);
      if (cover.Slideshow) {
        EXPECT_FALSE(cover.Slideshow->ShowTimer()->Enabled());
      }
    }
    Loop.Advance(1);
  }
  Settings.EveryMonitor = false;
}

struct TPasswordCase {
  const char* Name;
  // A null Value skips SetPasswordValue. "No key" is the first case, so the registry is still
  // empty when it runs.
  const char* Value;  // nullptr: no registry key at all
  std::optional<bool> Answer;
  bool Asked;
  bool Ends;
};

constexpr TPasswordCase PasswordCases[] = {
    {"no key", nullptr, false, false, true},
    {"switch off", "0", false, false, true},
    {"switch not a number", "yes", false, false, true},
    {"no password dialog", "1", std::nullopt, true, true},
    {"accepted", "1", true, true, true},
    {"refused", "1", false, true, false},
};

TEST_F(TFormsTest, ThePasswordIsAskedOnlyWhenSetAndARefusalKeepsTheShow) {
  for (const TPasswordCase& c : PasswordCases) {
    SCOPED_TRACE(c.Name);
    if (c.Value != nullptr) SetPasswordValue(c.Value);
    Host.PasswordAnswer = c.Answer;
    Host.PasswordAsked = 0;
    Host.CursorCount = 0;
    Host.CursorHistory.clear();
    Settings.MouseMove = true;
    TFullscreenForm form(Host, Settings, Loop);
    form.Show();
    // The mouse move only uses up grace, so it is the key that starts the password attempt.
    Send(ikMouseMove);
    Send(ikKeyDown);
    EXPECT_EQ(Host.PasswordAsked, c.Asked ? 1 : 0);
    EXPECT_EQ(!form.Visible(), c.Ends);
    EXPECT_EQ(form.MouseMoveGrace(), 6) << "every attempt rearms the grace";
    if (!c.Ends) {
      // Shown for the dialog, hidden again after it.
      EXPECT_EQ(Host.CursorHistory, (std::vector<int>{-1, 0, -1}));
      form.Close();
    }
    Loop.Advance(1);
  }
}

TEST_F(TFormsTest, ThePreviewCoversItsParentWithTenPixelsToSpare) {
  TPreviewForm form(Host, Settings, TFakeHost::ParentId, Loop);
  EXPECT_EQ(Host.Caption, "PreviewForm");
  EXPECT_EQ(Host.Parent, TFakeHost::ParentId);
  auto& window = static_cast<TFakeWindow&>(form.Window());
  ASSERT_EQ(window.Bounds.size(), 1u);
  // The parent is 152 × 112. The preview's bounds are relative to the parent, start at (0, 0) and
  // are 10 pixels larger each way.
  EXPECT_EQ(window.Bounds[0], TRect::FromSize(0, 0, 162, 122));
  EXPECT_EQ(window.ClientWidth(), 162);
  EXPECT_EQ(window.ClientHeight(), 122);
  form.Show();
  EXPECT_TRUE(window.Shown);
  ASSERT_NE(form.Slideshow(), nullptr);
  EXPECT_TRUE(form.Slideshow()->PreviewMode());
  // The preview sets no input hook, does not set the saver flag and leaves the cursor alone.
  EXPECT_EQ(Loop.InputHook, nullptr);
  EXPECT_FALSE(Host.Running);
  EXPECT_TRUE(Host.CursorHistory.empty());
}

// Where a child window has a frame (as on Windows), the frame and title bar
// go outside the parent and the client area starts where the parent does.
TEST_F(TFormsTest, AFramedPreviewPutsItsFrameOutsideTheParent) {
  Host.FramedChildren = true;
  TPreviewForm form(Host, Settings, TFakeHost::ParentId, Loop);
  auto& window = static_cast<TFakeWindow&>(form.Window());
  ASSERT_EQ(window.Bounds.size(), 1u);
  // The outer width is 152 + 8 + 10 = 170; less the two 4-pixel sides, that leaves 162. The outer
  // height is 112 + 24 + 10 = 146; less the 20-pixel title bar and 4-pixel bottom edge, that
  // leaves 122.
  EXPECT_EQ(window.Bounds[0], TRect::FromSize(-8, -24, 152 + 8 + 10, 112 + 24 + 10));
  EXPECT_EQ(window.ClientWidth(), 162);
  EXPECT_EQ(window.ClientHeight(), 122);
}

TEST_F(TFormsTest, WithoutAParentThePreviewIsAFreeStandingWindowAsDesigned) {
  TPreviewForm form(Host, Settings, 0, Loop);
  EXPECT_EQ(Host.Parent, 0u);
  auto& window = static_cast<TFakeWindow&>(form.Window());
  // Without a parent, SetBounds is never called, so the window keeps the 517 × 392 outer size it
  // was created with.
  EXPECT_TRUE(window.Bounds.empty());
  EXPECT_EQ(window.OuterWidth(), 517);
  EXPECT_EQ(window.OuterHeight(), 392);
  form.Show();
  // A close request on the free-standing preview asks the loop to quit.
  window.OnCloseRequest();
  EXPECT_TRUE(Loop.QuitRequested());
}

}  // namespace
