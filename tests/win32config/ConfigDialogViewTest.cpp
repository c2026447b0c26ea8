// The settings dialog's Win32 view, driven as a user would: this thread runs
// the dialog's loop while a second thread finds the controls, clicks, types
// and presses keys through messages, then the settings that reached the
// writer are checked.
#include "app/win32/ConfigDialogView.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the driving thread gets: handles copied before it starts.
struct TDialog {
  HWND Window = nullptr;
  std::array<HWND, ciControlCount> Controls{};
  [[nodiscard]] HWND operator[](TControlId id) const { return Controls[id]; }
};

std::wstring Text(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

bool Checked(HWND button) {
  return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Shown(HWND window) {
  return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Click(HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
}

// Chooses a page as a click on its tab does.
void ChoosePage(const TDialog& d, TConfigPage page) {
  SendMessageW(d[ciPageControl1], TCM_SETCURFOCUS, page, 0);
}

std::wstring ComboText(HWND combo) {
  const auto index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  wchar_t text[64] = {};
  if (index != CB_ERR) SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

void ChooseColor(HWND combo, const wchar_t* name) {
  const auto index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(name));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// A click in the middle of a link's first characters.
void ClickLink(HWND link) {
  RECT r{};
  GetClientRect(link, &r);
  const LPARAM at = MAKELPARAM(4, (r.bottom - r.top) / 2);
  SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(link, WM_LBUTTONUP, 0, at);
}

// The message box a refused write shows: waits for it, returns its texts.
std::optional<std::vector<std::wstring>> TakeMessageBox(DWORD thread) {
  for (auto waited = 0ms; waited < 5000ms; waited += 20ms) {
    HWND box = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND w, LPARAM found) {
          wchar_t name[16] = {};
          GetClassNameW(w, name, 16);
          if (std::wstring(name) != L"#32770") return TRUE;
          *reinterpret_cast<HWND*>(found) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (box != nullptr) {
      std::vector<std::wstring> texts{Text(box)};
      EnumChildWindows(
          box,
          [](HWND w, LPARAM list) {
            reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(Text(w));
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&texts));
      SendMessageW(box, WM_COMMAND, IDOK, 0);
      return texts;
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

class TConfigDialogViewTest : public ::testing::Test {
 protected:
  TConfigDialogViewTest() {
    FFolder = std::filesystem::temp_directory_path() /
              ("vs-config-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(FFolder);
    std::ofstream(FFolder / "readme.txt", std::ios::binary) << "First line\r\nSecond & last\r\n";
    FSettings.Author = "Ana Lopes";
    FSettings.Website = "https://example.org/gallery";
    FSettings.MusicList = {"C:\\music\\song.mp3"};
    FSettings.Position = 2;
  }
  ~TConfigDialogViewTest() override {
    std::error_code ec;
    std::filesystem::remove_all(FFolder, ec);
  }

  // Opens the dialog on FSettings, runs `script` on a second thread and this
  // thread's loop until the dialog is gone.
  void Run(const std::function<void(const TDialog&)>& script) {
    // A picture entry: a saver with none would open on its Pictures page.
    const std::filesystem::path file = FFolder / "Harbour Lights.002";
    std::ofstream(file, std::ios::binary) << "[Pictures]\r\n" << FPicturesSection;
    TDistributeConfigForm form(
        FSettings,
        {"Harbour Lights", FFolder.string() + "\\", FFolder.string() + "\\", file.string()},
        [this](const TListSections&) {
          ++FWrites;
          if (!FRefusal.empty()) throw TSettingsWriteError(FRefusal);
          FWritten = FSettings;
        });
    TConfigDialogView view(form);
    ASSERT_TRUE(view.Created());
    view.OnOpenLink = [this](const std::wstring& target) { FOpened.push_back(target); };
    view.Show();
    TDialog dialog{view.Window(), {}};
    for (int id = 0; id < ciControlCount; ++id)
      dialog.Controls[id] = view.Control(static_cast<TControlId>(id));
    std::thread driver([&script, dialog] {
      // Leaves the dialog on screen a while for a look at it.
      if (const char* pause = std::getenv("VS_CONFIG_DIALOG_PAUSE_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause)));
      script(dialog);
      // A script that stopped early still ends the run.
      PostMessageW(dialog.Window, WM_CLOSE, 0, 0);
    });
    view.RunUntilClosed();
    driver.join();
  }

  std::filesystem::path FFolder;
  TSaverSetting FSettings;
  std::string FPicturesSection = "C:\\pics\\a.jpg=1\r\n";
  std::string FRefusal;  // when set, the writer refuses with this message
  int FWrites = 0;
  std::optional<TSaverSetting> FWritten;
  std::vector<std::wstring> FOpened;
};

int Scaled(HWND window, int pixels) {
  return MulDiv(pixels, static_cast<int>(GetDpiForWindow(window)), USER_DEFAULT_SCREEN_DPI);
}

// Under Xvfb there is no window manager, and wine waits about 2 s for one
// when a window closes: each Run takes that long.

TEST_F(TConfigDialogViewTest, WindowAndControlsSitWhereTheLayoutPutsThem) {
  // Positions in the parent window's client area (the page's for controls
  // in group boxes: the group box's position plus their own), at 96 dpi.
  struct TPlace {
    TControlId Id;
    RECT Expected;
  };
  const TPlace places[] = {
      {ci_BtnOK, {244, 272, 244 + 73, 272 + 25}},
      {ciCancelButton, {324, 272, 324 + 73, 272 + 25}},
      {ciTitlePanel, {8, 8, 8 + 397, 8 + 45}},
      {ciStretchRadio, {210 + 92, 15 + 24, 210 + 92 + 65, 15 + 24 + 17}},
      {ciBackcolorCb, {10 + 112, 15 + 19, 10 + 112 + 69, 15 + 19 + 22}},
      {ciAlertLabel, {283, 16, 283 + 94, 16 + 133}},
      {ciMouseMoveCheck, {18 + 20, 11 + 21, 18 + 20 + 181, 11 + 21 + 17}},
  };
  Run([&](const TDialog& d) {
    EXPECT_EQ(Text(d.Window), L"Setting");
    RECT client{};
    GetClientRect(d.Window, &client);
    EXPECT_EQ(client.right, Scaled(d.Window, 412));
    EXPECT_EQ(client.bottom, Scaled(d.Window, 304));
    for (const TPlace& p : places) {
      SCOPED_TRACE(ControlLayout(p.Id).Name);
      RECT r{};
      GetWindowRect(d[p.Id], &r);
      MapWindowPoints(nullptr, GetParent(d[p.Id]), reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(r.left, Scaled(d.Window, p.Expected.left));
      EXPECT_EQ(r.top, Scaled(d.Window, p.Expected.top));
      EXPECT_EQ(r.right, Scaled(d.Window, p.Expected.right));
      // A drop-down list's window reaches down over its list.
      if (p.Id != ciBackcolorCb) {
        EXPECT_EQ(r.bottom, Scaled(d.Window, p.Expected.bottom));
      }
    }
    // The maker's address never covers the bracket of its sentence.
    RECT sentence{}, link{};
    GetWindowRect(d[ciLabel4], &sentence);
    GetWindowRect(d[ci_TextWebsite], &link);
    EXPECT_GE(link.left, Scaled(d.Window, 261));
    EXPECT_LT(link.right, sentence.right);
  });
}

// The controls mirror the settings when the dialog opens; Cancel then
// writes nothing.
TEST_F(TConfigDialogViewTest, ControlsShowTheSettings) {
  struct TCase {
    const char* Name;
    std::function<void(TSaverSetting&)> Setup;
    bool Stretch, Random;
    const wchar_t* Interval;
    const wchar_t* Speed;
    const wchar_t* Color;
    bool MusicEnabled, MusicChecked, CaptionEnabled, CaptionChecked;
    bool MouseEnabled, AlertShown;
  };
  const TCase cases[] = {
      {"as loaded", [](TSaverSetting&) {}, false, true, L"3", L"3", L"Black", true, true, true,
       true, true, false},
      {"no music, no caption position",
       [](TSaverSetting& s) {
         s.MusicList.clear();
         s.Position = 0;
         s.StetchImage = true;
         s.RandomImage = false;
       },
       true, false, L"3", L"3", L"Black", false, false, false, false, true, false},
      {"out of range, custom colour, cursor shown",
       [](TSaverSetting& s) {
         s.ImageInterval = 2500;
         s.EffectSpeed = 0;
         s.BackgroundColor = 0x123456;
         s.ForceHide = true;
         s.PlayMusic = false;
         s.ShowCursor = true;
         s.KeyboardPress = false;
       },
       false, true, L"1000", L"1", L"Custom #563412", true, false, true, false, false, true},
      {"no exit condition",
       [](TSaverSetting& s) {
         s.MousePress = false;
         s.KeyboardPress = false;
         s.BackgroundColor = 0xFFFFFF;
       },
       false, true, L"3", L"3", L"White", true, true, true, true, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSaverSetting before = FSettings;
    c.Setup(FSettings);
    Run([&](const TDialog& d) {
      EXPECT_EQ(TabCtrl_GetCurSel(d[ciPageControl1]), 0);
      EXPECT_TRUE(Shown(d[ciTabSheet1]));
      EXPECT_FALSE(Shown(d[ciTabSheet4]));
      EXPECT_EQ(Text(d[ciTitlePanel]), L"Harbour Lights");
      EXPECT_EQ(Text(d[ciAuthorLabel]), L"Ana Lopes");
      EXPECT_EQ(Text(d[ciMemo1]), L"First line\r\nSecond & last\r\n");
      EXPECT_EQ(Checked(d[ciOriginalRadio]), !c.Stretch);
      EXPECT_EQ(Checked(d[ciStretchRadio]), c.Stretch);
      EXPECT_EQ(Checked(d[ciNormalizeRadio]), !c.Random);
      EXPECT_EQ(Checked(d[ciRandomizeRadio]), c.Random);
      EXPECT_EQ(Text(d[ciIntervalEdit]), c.Interval);
      EXPECT_EQ(Text(d[ciSpeedEdit]), c.Speed);
      EXPECT_EQ(ComboText(d[ciBackcolorCb]), c.Color);
      EXPECT_EQ(IsWindowEnabled(d[ciPlayMusicCheck]) != 0, c.MusicEnabled);
      EXPECT_EQ(Checked(d[ciPlayMusicCheck]), c.MusicChecked);
      EXPECT_EQ(IsWindowEnabled(d[ciCaptionCheck]) != 0, c.CaptionEnabled);
      EXPECT_EQ(Checked(d[ciCaptionCheck]), c.CaptionChecked);
      EXPECT_EQ(IsWindowEnabled(d[ciMouseMoveCheck]) != 0, c.MouseEnabled);
      EXPECT_EQ(IsWindowEnabled(d[ciMousePressCheck]) != 0, c.MouseEnabled);
      EXPECT_EQ(Shown(d[ciAlertLabel]), c.AlertShown);
      Click(d[ciCancelButton]);
    });
    EXPECT_EQ(FWrites, 0);
    FSettings = before;
  }
}

TEST_F(TConfigDialogViewTest, EditsReachTheSettingsOnOk) {
  Run([](const TDialog& d) {
    Click(d[ciStretchRadio]);
    EXPECT_FALSE(Checked(d[ciOriginalRadio]));
    Click(d[ciNormalizeRadio]);
    EXPECT_FALSE(Checked(d[ciRandomizeRadio]));
    SetWindowTextW(d[ciIntervalEdit], L"2000");
    SetWindowTextW(d[ciSpeedEdit], L"2");
    ChooseColor(d[ciBackcolorCb], L"Navy");
    Click(d[ciPlayMusicCheck]);

    ChoosePage(d, cpExitConditions);
    EXPECT_TRUE(Shown(d[ciTabSheet4]));
    EXPECT_FALSE(Shown(d[ciTabSheet1]));
    // Each click reruns the exit-condition rule: (what is clicked, then
    // whether the mouse boxes are enabled and the alert shows).
    struct TStep {
      TControlId Click;
      bool MouseEnabled, AlertShown;
    };
    const TStep steps[] = {
        {ciKeyboardCheck, true, false},    // the mouse button still ends the saver
        {ciShowCursorCheck, false, true},  // mouse events are ignored now
        {ciKeyboardCheck, false, false},   {ciShowCursorCheck, true, false},
        {ciShowCursorCheck, false, false},  // the ticks stay while disabled
    };
    for (const TStep& s : steps) {
      SCOPED_TRACE(ControlLayout(s.Click).Name);
      Click(d[s.Click]);
      EXPECT_EQ(IsWindowEnabled(d[ciMousePressCheck]) != 0, s.MouseEnabled);
      EXPECT_EQ(Shown(d[ciAlertLabel]), s.AlertShown);
    }
    EXPECT_TRUE(Checked(d[ciMousePressCheck]));
    Click(d[ci_BtnOK]);
  });
  EXPECT_EQ(FWrites, 1);
  ASSERT_TRUE(FWritten.has_value());
  EXPECT_TRUE(FWritten->StetchImage);
  EXPECT_FALSE(FWritten->RandomImage);
  EXPECT_EQ(FWritten->ImageInterval, 1000);
  EXPECT_EQ(FWritten->EffectSpeed, 2);
  EXPECT_EQ(FWritten->BackgroundColor, 0x800000u);
  EXPECT_FALSE(FWritten->PlayMusic);
  EXPECT_TRUE(FWritten->KeyboardPress);
  EXPECT_TRUE(FWritten->ShowCursor);
  EXPECT_TRUE(FWritten->MousePress);
  EXPECT_FALSE(FWritten->MouseMove);
}

// How the dialog can close, and whether that writes the settings.
TEST_F(TConfigDialogViewTest, OnlyOkAndEnterWrite) {
  struct TCase {
    const char* Name;
    std::function<void(const TDialog&)> Close;
    int Writes;
  };
  const TCase cases[] = {
      {"OK", [](const TDialog& d) { Click(d[ci_BtnOK]); }, 1},
      {"Cancel", [](const TDialog& d) { Click(d[ciCancelButton]); }, 0},
      {"close box", [](const TDialog& d) { SendMessageW(d.Window, WM_CLOSE, 0, 0); }, 0},
      // Esc is bound to nothing: had it closed the dialog, Enter would
      // find no dialog to write from.
      {"Esc, then Enter",
       [](const TDialog& d) {
         PostMessageW(d[ciKeyboardCheck], WM_KEYDOWN, VK_ESCAPE, 0);
         PostMessageW(d[ciKeyboardCheck], WM_KEYDOWN, VK_RETURN, 0);
         for (int i = 0; i < 250 && IsWindow(d.Window); ++i) std::this_thread::sleep_for(20ms);
       },
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FWrites = 0;
    Run([&](const TDialog& d) {
      c.Close(d);
      for (int i = 0; i < 50 && IsWindow(d.Window); ++i) std::this_thread::sleep_for(20ms);
      EXPECT_FALSE(IsWindow(d.Window));
    });
    EXPECT_EQ(FWrites, c.Writes);
  }
}

TEST_F(TConfigDialogViewTest, RefusedWriteShowsWhyAndKeepsTheDialog) {
  FRefusal = "Unable to write to C:\\savers\\harbour.ini";
  const DWORD thread = GetCurrentThreadId();
  Run([&](const TDialog& d) {
    Click(d[ciStretchRadio]);
    // The message box runs its own loop inside the click: post the click.
    PostMessageW(d[ci_BtnOK], BM_CLICK, 0, 0);
    const auto texts = TakeMessageBox(thread);
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->front(), L"Harbour Lights");
    EXPECT_NE(
        std::find(texts->begin(), texts->end(), L"Unable to write to C:\\savers\\harbour.ini"),
        texts->end());
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(IsWindow(d.Window));
    EXPECT_TRUE(Checked(d[ciStretchRadio]));
    Click(d[ciCancelButton]);
  });
  EXPECT_EQ(FWrites, 1);
}

// Keys as the keyboard sends them, to the window with the focus: each held
// in turn, then let go in reverse.
void Press(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    inputs.push_back(in);
  }
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = *it;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// Waits up to 2 s for `done`.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 100; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// Puts the focus on `control` as a click would, from the driving thread.
void Focus(const TDialog& d, HWND control) {
  const DWORD dialogThread = GetWindowThreadProcessId(d.Window, nullptr);
  AttachThreadInput(GetCurrentThreadId(), dialogThread, TRUE);
  SetFocus(control);
  AttachThreadInput(GetCurrentThreadId(), dialogThread, FALSE);
}

// A keyboard-only user changes the page from anywhere in the dialog, reaches
// the tab strip with Tab, and moves within a pair of radio buttons with the
// arrows.
TEST_F(TConfigDialogViewTest, KeyboardChangesPagesFromAnywhere) {
  struct TCase {
    const char* Name;
    TControlId Focus;
    std::initializer_list<WORD> Keys;
    int Page;  // the page shown after, from the first
  };
  const TCase cases[] = {
      {"Ctrl+Tab on the strip", ciPageControl1, {VK_CONTROL, VK_TAB}, cpPictures},
      {"Ctrl+Tab in an edit", ciIntervalEdit, {VK_CONTROL, VK_TAB}, cpPictures},
      {"Ctrl+PgDn on a radio button", ciOriginalRadio, {VK_CONTROL, VK_NEXT}, cpPictures},
      {"Ctrl+Shift+Tab wraps round", ciIntervalEdit, {VK_CONTROL, VK_SHIFT, VK_TAB}, cpAbout},
      {"Ctrl+PgUp on OK", ci_BtnOK, {VK_CONTROL, VK_PRIOR}, cpAbout},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Run([&](const TDialog& d) {
      Focus(d, d[c.Focus]);
      ASSERT_EQ(FocusOf(d.Window), d[c.Focus]);
      Press(c.Keys);
      EXPECT_TRUE(Eventually([&] { return TabCtrl_GetCurSel(d[ciPageControl1]) == c.Page; }));
      // The focus stays on something the user sees.
      EXPECT_TRUE(Eventually([&] { return IsWindowVisible(FocusOf(d.Window)) != FALSE; }));
      Click(d[ciCancelButton]);
    });
  }
  Run([&](const TDialog& d) {
    // Shift+Tab from OK lands on the strip, where the arrows change the page.
    Focus(d, d[ci_BtnOK]);
    Press({VK_SHIFT, VK_TAB});
    EXPECT_TRUE(Eventually([&] { return FocusOf(d.Window) == d[ciPageControl1]; }));
    Press({VK_RIGHT});
    EXPECT_TRUE(Eventually([&] { return TabCtrl_GetCurSel(d[ciPageControl1]) == cpPictures; }));
    EXPECT_TRUE(Shown(d[ciPicturesSheet]));
    // A pair of radio buttons is one group: the arrow turns the other on.
    Press({VK_LEFT});
    EXPECT_TRUE(Eventually([&] { return Shown(d[ciTabSheet1]); }));
    Focus(d, d[ciOriginalRadio]);
    Press({VK_DOWN});
    EXPECT_TRUE(Eventually([&] { return Checked(d[ciStretchRadio]); }));
    EXPECT_FALSE(Checked(d[ciOriginalRadio]));
    EXPECT_EQ(FocusOf(d.Window), d[ciStretchRadio]);
    // Tab leaves the pair.
    Press({VK_TAB});
    EXPECT_TRUE(Eventually([&] {
      HWND focus = FocusOf(d.Window);
      return focus != d[ciStretchRadio] && focus != d[ciOriginalRadio];
    }));
    Click(d[ciCancelButton]);
  });
}

// A 64x48 picture of one colour (0xRRGGBB), as a 24-bit BMP.
void WriteBmp(const std::filesystem::path& file, uint32_t color) {
  const int width = 64, height = 48, row = width * 3;
  const uint32_t size = 54 + static_cast<uint32_t>(row * height);
  std::string bmp(size, '\0');
  auto put = [&bmp](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (size_t at = 54; at < size; at += 3) put(at, color, 3);  // B, G, R in file order
  std::ofstream(file, std::ios::binary) << bmp;
}

// The colour in the middle of a control, as it is on the screen.
COLORREF MiddleColour(HWND control) {
  RECT r{};
  GetClientRect(control, &r);
  const HDC dc = GetDC(control);
  const COLORREF colour = GetPixel(dc, r.right / 2, r.bottom / 2);
  ReleaseDC(control, dc);
  return colour;
}

// The selected entry's thumbnail is decoded off the dialog's thread and
// drawn; the selected style plays between the saver's own two pictures.
TEST_F(TConfigDialogViewTest, ThumbnailAndTransitionPreviewShowTheSaversPictures) {
  const auto red = FFolder / "red.bmp", blue = FFolder / "blue.bmp";
  WriteBmp(red, 0xE02020);
  WriteBmp(blue, 0x2020E0);
  FPicturesSection = blue.string() + "=1\r\n" + red.string() + "=1\r\n" +
                     (FFolder / "gone.bmp").string() + "=1\r\n";
  FSettings.PictureList = {red.string(), blue.string()};
  Run([&](const TDialog& d) {
    ChoosePage(d, cpPictures);
    const HWND list = d[ciPictureList];
    struct TStep {
      int Row;
      COLORREF Middle;
    };
    // The missing entry shows the background (black) alone.
    for (const TStep& step : {TStep{1, RGB(0xE0, 0x20, 0x20)}, TStep{0, RGB(0x20, 0x20, 0xE0)},
                              TStep{2, RGB(0, 0, 0)}}) {
      SCOPED_TRACE(step.Row);
      ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
      ListView_SetItemState(list, step.Row, LVIS_SELECTED, LVIS_SELECTED);
      EXPECT_TRUE(Eventually([&] { return MiddleColour(d[ciPictureThumb]) == step.Middle; }))
          << std::hex << MiddleColour(d[ciPictureThumb]);
    }

    // Another colour on Options: the picture's surroundings follow (the
    // missing entry is still selected: only the colour shows).
    ChoosePage(d, cpOptions);
    ChooseColor(d[ciBackcolorCb], L"Navy");
    SendMessageW(GetParent(d[ciBackcolorCb]), WM_COMMAND,
                 MAKEWPARAM(ConfigControlId(ciBackcolorCb), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(d[ciBackcolorCb]));
    ChoosePage(d, cpPictures);
    EXPECT_TRUE(Eventually([&] { return MiddleColour(d[ciPictureThumb]) == RGB(0, 0, 0x80); }))
        << std::hex << MiddleColour(d[ciPictureThumb]);

    ChoosePage(d, cpTransitions);
    // 118, the cross fade: both pictures show in turn, and mixes between.
    ListView_SetItemState(d[ciTransitionList], 117, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    bool sawRed = false, sawBlue = false, sawMix = false;
    for (int i = 0; i < 300 && !(sawRed && sawBlue && sawMix); ++i) {
      const COLORREF c = MiddleColour(d[ciTransitionPreview]);
      sawRed |= c == RGB(0xE0, 0x20, 0x20);
      sawBlue |= c == RGB(0x20, 0x20, 0xE0);
      sawMix |=
          GetRValue(c) > 0x30 && GetRValue(c) < 0xD0 && GetBValue(c) > 0x30 && GetBValue(c) < 0xD0;
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlue);
    EXPECT_TRUE(sawMix);
    Click(d[ciCancelButton]);
  });
}

// The pages show the tab's body (the visual style's, where there is one),
// not a panel of another colour inside it.
TEST_F(TConfigDialogViewTest, PagesMatchTheTabBody) {
  Run([&](const TDialog& d) {
    for (TControlId page : {ciTabSheet1, ciPicturesSheet, ciTabSheet4, ciTabSheet3}) {
      SCOPED_TRACE(ControlLayout(page).Name);
      const int index = page == ciTabSheet1       ? cpOptions
                        : page == ciPicturesSheet ? cpPictures
                        : page == ciTabSheet4     ? cpExitConditions
                                                  : cpAbout;
      ChoosePage(d, static_cast<TConfigPage>(index));
      UpdateWindow(d.Window);
      RECT r{};
      GetWindowRect(d[page], &r);
      MapWindowPoints(nullptr, d[ciPageControl1], reinterpret_cast<POINT*>(&r), 2);
      // Just left of the page, the tab's own body; inside, the page's corner.
      const HDC tab = GetDC(d[ciPageControl1]);
      const COLORREF body = GetPixel(tab, r.left - 1, (r.top + r.bottom) / 2);
      ReleaseDC(d[ciPageControl1], tab);
      EXPECT_TRUE(Eventually([&] {
        const HDC dc = GetDC(d[page]);
        const COLORREF inside = GetPixel(dc, 2, 2);
        ReleaseDC(d[page], dc);
        return inside == body;
      })) << std::hex
          << body;
    }
    Click(d[ciCancelButton]);
  });
}

TEST(ControlTextColor, HighContrastHasOnlyTheSystemsColours) {
  for (TTextLook look : {tlPlain, tlBold, tlTitle, tlAlert, tlLink, tlMakerLink, tlDarkGrey}) {
    EXPECT_EQ(ControlTextColor(look, true), GetSysColor(COLOR_BTNTEXT)) << look;
  }
  // Without it, the alert is red.
  EXPECT_EQ(ControlTextColor(tlAlert, false), RGB(255, 0, 0));
}

// Which website texts a click hands to the shell (LinkTarget's table below
// has the other texts).
TEST_F(TConfigDialogViewTest, LinksOpenOnlyWebAddresses) {
  struct TCase {
    const char* Website;
    std::vector<std::wstring> Opened;  // website link, then the maker's link
  };
  const TCase cases[] = {
      {"https://example.org/gallery", {L"https://example.org/gallery", L"https://kestrio.com"}},
      {"www.example.org", {L"http://www.example.org", L"https://kestrio.com"}},
      {"C:\\Windows\\notepad.exe", {L"https://kestrio.com"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Website);
    FSettings.Website = c.Website;
    FOpened.clear();
    Run([](const TDialog& d) {
      ChoosePage(d, cpAbout);
      ClickLink(d[ciWebsiteLabel]);
      ClickLink(d[ci_TextWebsite]);
      Click(d[ciCancelButton]);
    });
    EXPECT_EQ(FOpened, c.Opened);
  }
}

TEST(LinkTarget, OnlyWebAddressesReachTheShell) {
  struct TCase {
    const char* Text;
    const wchar_t* Target;  // empty: not opened
  };
  const TCase cases[] = {
      {"https://kestrio.com", L"https://kestrio.com"},
      {"HTTP://Example.org/a?b=c", L"HTTP://Example.org/a?b=c"},
      {"www.example.org/page", L"http://www.example.org/page"},
      {"WWW.EXAMPLE.ORG", L"http://WWW.EXAMPLE.ORG"},
      {"example.org", L""},
      {"www.example.org \"-x\"", L""},
      {"http://", L""},
      {"javascript:alert(1)", L""},
      {"C:\\Windows\\system32\\calc.exe", L""},
      {"\\\\server\\share\\run.bat", L""},
      {"", L""},
  };
  for (const TCase& c : cases) EXPECT_EQ(LinkTarget(c.Text), c.Target) << c.Text;
}

TEST(WideText, Utf8AndTheAnsiCodePage) {
  EXPECT_EQ(WideText("Jos\xC3\xA9 M\xC3\xBCller"), L"Jos\u00e9 M\u00fcller");
  // Not UTF-8: read in the system's code page, as the builder wrote it.
  wchar_t ansi[8] = {};
  MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, ansi, 8);
  EXPECT_EQ(WideText("Jos\xE9"), std::wstring(L"Jos") + ansi);
  EXPECT_NE(std::wstring(ansi), L"\uFFFD");
  EXPECT_EQ(WideText(""), L"");
}

}  // namespace
