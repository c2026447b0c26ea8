// The Win32 face of the settings dialog: standard controls (tab, edits with
// up-down buttons, check boxes, radio buttons, an owner-drawn colour combo
// box, a read-only multi-line edit, SysLinks) placed from the layout table
// and scaled to the window's monitor. It mirrors the model's control states
// and feeds clicks and edits back into the model's rules.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "config/ConfigLayout.h"
#include "config/DistributeConfigForm.h"
#include "platform/DynamicLibrary.h"

class TWin32ConfigPages;

// What a click on a link hands to the shell: an http(s) address as it is, a
// "www." address with "http://" in front, nothing (empty) for anything else.
[[nodiscard]] std::wstring LinkTarget(std::string_view text);

// Settings-file text for a control: UTF-8 when it is valid UTF-8, otherwise
// the system's ANSI code page, in which the builder wrote its files.
[[nodiscard]] std::wstring WideText(std::string_view text);

// Whether the user has high contrast on (the system's setting).
[[nodiscard]] bool HighContrastOn();
// The text colour of a label of `look`: in high contrast always the system's
// button text, whatever the look.
[[nodiscard]] COLORREF ControlTextColor(TTextLook look, bool highContrast);

// The window id of a control (GetDlgCtrlID), for whoever drives the dialog
// from outside.
[[nodiscard]] constexpr int ConfigControlId(TControlId id) {
  return 100 + id;
}

// RunConfigDialog with the dialog owned by `owner` ("/c:<window>"); an owner
// that is not a window is ignored.
int RunOwnedConfigDialog(TDistributeConfigForm& form, HWND owner);

class TConfigDialogView {
 public:
  // With an `owner` (the screen-saver settings' "/c:<window>") the dialog
  // belongs to that window: no taskbar button of its own, the owner disabled
  // while it is open, centred on it.
  explicit TConfigDialogView(TDistributeConfigForm& form, HWND owner = nullptr);
  ~TConfigDialogView();
  TConfigDialogView(const TConfigDialogView&) = delete;
  TConfigDialogView& operator=(const TConfigDialogView&) = delete;

  // False when the window could not be made (then nothing else works).
  [[nodiscard]] bool Created() const { return FWindow != nullptr; }
  // Runs the show steps, fills the controls and shows the window.
  void Show();
  // Dispatches messages, with the dialog's keys (Tab, arrows, Enter; Ctrl+Tab,
  // Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp change the page wherever the
  // focus is), until the window is gone.
  void RunUntilClosed();

  [[nodiscard]] HWND Window() const { return FWindow; }
  [[nodiscard]] HWND Control(TControlId id) const { return FControls[id]; }

  // Opens a link's target; the shell's "open" unless replaced (tests).
  std::function<void(const std::wstring&)> OnOpenLink;

 private:
  struct TGdiDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
  };
  template <class T>
  using TGdiPtr = std::unique_ptr<std::remove_pointer_t<T>, TGdiDeleter>;
  using TFont = TGdiPtr<HFONT>;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  HWND CreateControl(const TControlLayout& c);
  [[nodiscard]] HWND HostOf(const TControlLayout& c) const;
  void FillColorCombo();

  // Gives the owner back its input, then destroys the window.
  void Dismiss();
  void ApplyDpi(UINT dpi);
  void MakeFonts();
  // The first of `faces` the system has, else the first one as a hint.
  [[nodiscard]] TFont MakeFont(std::span<const wchar_t* const> faces, int height, int weight) const;
  void PlaceControls();
  void FitMakerLink();
  [[nodiscard]] int Scale(int pixels) const;
  [[nodiscard]] SIZE TextSize(HFONT font, const std::wstring& text) const;
  [[nodiscard]] HFONT FontFor(const TControlLayout& c) const;
  [[nodiscard]] RECT PlacedRect(const TControlLayout& c) const;
  [[nodiscard]] RECT PageRect() const;
  void CenterOnMonitor();

  void ShowPage(int index);
  // Ctrl+Tab and its kin: the next page (`step` 1) or the one before (-1).
  void StepPage(int step);
  void SyncRadioTabStops();
  void LoadFromModel();
  void SyncExitControls();
  void SyncChecks();
  void SetColor(TColor color);
  void CommitSpinEdit(TControlId id);
  void RefreshSpinEdit(TControlId id);

  void Command(int id, int code);
  LRESULT Notify(const NMHDR& header);
  void OkClicked();
  void OpenLink(std::string_view text) const;
  LRESULT ControlColor(HDC dc, HWND control);
  // The pages' background: the visual style's tab body, else (high
  // contrast, no style) the system's button face.
  void MakePageBrush();
  void PaintPage(HWND page, HDC dc) const;
  void DrawItem(const DRAWITEMSTRUCT& item);

  TDistributeConfigForm& FForm;
  HWND FOwner = nullptr;
  HWND FWindow = nullptr;
  std::array<HWND, ciControlCount> FControls{};
  // The up-down buttons of the spin edits, by the edit's id.
  std::array<HWND, ciControlCount> FUpDowns{};
  UINT FDpi = USER_DEFAULT_SCREEN_DPI;
  TFont FFont;
  TFont FBoldFont;
  TFont FTitleFont;
  TFont FLinkFont;
  TDynamicLibrary FUxTheme;
  TGdiPtr<HBRUSH> FPageBrush;
  COLORREF FPageColor = 0;
  bool FHighContrast = false;
  std::unique_ptr<TWin32ConfigPages> FPages;
  // Model updates made by LoadFromModel must not echo back as user input.
  bool FLoading = false;
};
