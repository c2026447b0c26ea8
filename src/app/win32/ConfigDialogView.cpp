#include "app/win32/ConfigDialogView.h"

#include <commctrl.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>

#include "app/win32/ConfigPagesView.h"
#include "config/ConfigBindings.h"
#include "config/NamedColors.h"
#include "config/WebLink.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32Dpi.h"

namespace {

constexpr const wchar_t* WindowClass = L"VorelsaverConfig";
constexpr const wchar_t* PageClass = L"VorelsaverConfigPage";
// The up-down buttons are not in the layout table; their ids follow the table's.
constexpr int UpDownIdBase = ConfigControlId(ciControlCount);

constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

TSpinEditValue& SpinValue(TDistributeConfigForm& form, TControlId id) {
  return form.*FindSpinBinding(id)->Value;
}

bool IsContainerKind(TControlKind kind) {
  return kind == ckWindow || kind == ckPage;
}

// Radio buttons in a run share one group, in which the arrow keys move;
// every other control is a group of its own.
bool StartsGroup(const TControlLayout& c) {
  if (c.Kind != ckRadioButton) return true;
  const TControlLayout* before = nullptr;
  for (const TControlLayout& other : ConfigLayout()) {
    if (other.Id == c.Id) break;
    before = &other;
  }
  return before == nullptr || before->Kind != ckRadioButton || before->Parent != c.Parent;
}

// The page step of a key (Ctrl+Tab, Ctrl+PgDn forwards; with Shift, or
// Ctrl+PgUp, back), or 0 for any other key.
int PageStep(WPARAM key) {
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return 0;
  if (key == VK_TAB) return GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  if (key == VK_NEXT) return 1;
  if (key == VK_PRIOR) return -1;
  return 0;
}

bool IsLink(const TControlLayout& c) {
  return c.Kind == ckLabel && (c.Look == tlLink || c.Look == tlMakerLink);
}

// Labels filled from the settings show their text as it is, "&" included.
bool ShowsData(const TControlLayout& c) {
  return c.Kind == ckLabel && c.Caption[0] == '\0';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return std::tolower(static_cast<unsigned char>(t)) == p;
         });
}

// SysLink markup: the whole text is one link.
std::wstring LinkMarkup(const std::wstring& text) {
  return text.empty() ? std::wstring() : L"<a>" + text + L"</a>";
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void PaintBackground(HWND window, HDC dc) {
  RECT r{};
  GetClientRect(window, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
}

template <class TFunction>
TFunction Symbol(const TDynamicLibrary& library, const char* name) {
  return reinterpret_cast<TFunction>(library.Symbol(name));
}

void RegisterClasses(HINSTANCE instance, WNDPROC windowProc, WNDPROC pageProc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  // A second dialog in the same process finds the classes registered.
  wc.lpfnWndProc = windowProc;
  wc.lpszClassName = WindowClass;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  RegisterClassExW(&wc);
  wc.lpfnWndProc = pageProc;
  wc.lpszClassName = PageClass;
  wc.hIcon = nullptr;
  RegisterClassExW(&wc);
}

}  // namespace

bool HighContrastOn() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof(contrast);
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) != FALSE &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

COLORREF ControlTextColor(TTextLook look, bool highContrast) {
  // High contrast: the user's own colours only, for every look.
  if (highContrast) return GetSysColor(COLOR_BTNTEXT);
  if (look == tlAlert) return RGB(255, 0, 0);
  if (look == tlDarkGrey) return RGB(38, 38, 38);
  if (look == tlTitle) return RGB(0, 0, 0);
  return GetSysColor(COLOR_BTNTEXT);
}

std::wstring WideText(std::string_view text) {
  const int size = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
  if (size == 0) return {};
  UINT codePage = CP_UTF8;
  DWORD flags = MB_ERR_INVALID_CHARS;
  int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length == 0) {
    codePage = CP_ACP;
    flags = 0;
    length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  }
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

std::wstring LinkTarget(std::string_view text) {
  // A bare "www." address is a web address too; the scheme makes it one the
  // shell hands to the browser and nothing else.
  std::string address(text);
  if (StartsWithNoCase(address, "www.")) address.insert(0, "http://");
  if (!IsWebAddress(address)) return {};
  return WideText(address);
}

TConfigDialogView::TConfigDialogView(TDistributeConfigForm& form, HWND owner)
    : FForm(form), FOwner(owner != nullptr && IsWindow(owner) ? owner : nullptr) {
  OnOpenLink = [](const std::wstring& target) {
    ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  };
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                      ICC_UPDOWN_CLASS | ICC_LINK_CLASS |
                                                      ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterClasses(instance, WindowProc, PageProc);

  // Hidden until every control exists: controls made inside a visible window
  // may stay blank under wine.
  const std::wstring title = WideText(ControlLayout(ciDistributeConfigForm).Caption);
  CreateWindowExW(WindowExStyle, WindowClass, title.c_str(), WindowStyle, 0, 0, 0, 0, FOwner,
                  nullptr, instance, this);
  if (FWindow == nullptr) return;
  FDpi = WindowDpi(FWindow);
  // The visual style's calls are looked up: the programs import nothing
  // beyond the libraries every Windows 7 has loaded at start.
  FUxTheme.Load(SystemLibraryPath("uxtheme.dll"));
  MakeFonts();
  CreateControls();
  ApplyDpi(FDpi);
  CenterOnMonitor();
  FPages = std::make_unique<TWin32ConfigPages>(FForm, FWindow, FControls, [this] { SyncChecks(); });
  FPages->Prepare();
}

TConfigDialogView::~TConfigDialogView() {
  if (FWindow != nullptr) Dismiss();
}

void TConfigDialogView::Dismiss() {
  // Before the window goes, so that the system activates the owner again
  // rather than some other program's window.
  if (FOwner != nullptr) EnableWindow(FOwner, TRUE);
  DestroyWindow(FWindow);
}

void TConfigDialogView::CreateControls() {
  for (const TControlLayout& c : ConfigLayout()) {
    if (c.Id == ciDistributeConfigForm) continue;
    FControls[c.Id] = CreateControl(c);
  }
  const auto& maker = ControlLayout(ci_TextWebsite);
  SetWindowTextW(FControls[ci_TextWebsite], LinkMarkup(WideText(maker.Caption)).c_str());
  FillColorCombo();
}

HWND TConfigDialogView::HostOf(const TControlLayout& c) const {
  TControlId parent = c.Parent;
  while (!IsContainerKind(ControlLayout(parent).Kind)) parent = ControlLayout(parent).Parent;
  if (c.Kind == ckPage) return FWindow;
  return parent == ciDistributeConfigForm ? FWindow : FControls[parent];
}

HWND TConfigDialogView::CreateControl(const TControlLayout& c) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::wstring caption = WideText(c.Caption);
  const wchar_t* windowClass = WC_BUTTONW;
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  switch (c.Kind) {
    case ckPanel:
      windowClass = WC_STATICW;
      style |= SS_OWNERDRAW;
      break;
    case ckPageControl:
      // A tab stop of its own: the pages are its siblings, so that the
      // keyboard reaches both the strip and the pages' controls. It paints
      // nothing over the page above it.
      windowClass = WC_TABCONTROLW;
      style |= WS_TABSTOP | WS_CLIPSIBLINGS;
      break;
    case ckPage:
      // Shown when its tab is chosen, over the tab's body. It paints beneath
      // its children: the group boxes leave their inside to it.
      windowClass = PageClass;
      style = WS_CHILD;
      exStyle = WS_EX_CONTROLPARENT;
      break;
    case ckButton:
      style |= WS_TABSTOP | (c.Id == ci_BtnOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
    case ckGroupBox:
      style |= BS_GROUPBOX;
      break;
    case ckLabel:
      if (IsLink(c)) {
        windowClass = WC_LINK;
        style |= WS_TABSTOP;
      } else {
        windowClass = WC_STATICW;
        style |= SS_LEFT | (ShowsData(c) ? SS_NOPREFIX : 0);
        // Shown by the exit-condition rule.
        if (c.Id == ciAlertLabel) style &= ~WS_VISIBLE;
      }
      break;
    case ckColorCombo:
      windowClass = WC_COMBOBOXW;
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
      break;
    case ckSpinEdit:
      windowClass = WC_EDITW;
      style |= WS_TABSTOP | ES_NUMBER | ES_LEFT;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ckRadioButton:
      // Automatic, so that an arrow key in the pair (its group) turns the
      // next one on; the model's states are set on them after each click.
      style |= WS_TABSTOP | BS_AUTORADIOBUTTON;
      break;
    case ckCheckBox:
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ckMemo:
      windowClass = WC_EDITW;
      style |= WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
      break;
    case ckListView:
      windowClass = WC_LISTVIEWW;
      style |= WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ckImage:
      // The thumbnail and the transition preview, drawn by the pages.
      windowClass = WC_STATICW;
      style |= SS_OWNERDRAW;
      exStyle = WS_EX_STATICEDGE;
      break;
    case ckWindow:
      return nullptr;
  }
  if (c.Kind != ckPage && StartsGroup(c)) style |= WS_GROUP;
  // Pages name their tabs; links and the controls that show data get their
  // text when the dialog is shown.
  const bool showsCaption = c.Kind == ckButton || c.Kind == ckGroupBox || c.Kind == ckCheckBox ||
                            c.Kind == ckRadioButton || (c.Kind == ckLabel && !IsLink(c));
  HWND control = CreateWindowExW(
      exStyle, windowClass, showsCaption ? caption.c_str() : L"", style, 0, 0, 0, 0, HostOf(c),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(ConfigControlId(c.Id))), instance, nullptr);
  if (control == nullptr) return nullptr;
  if (c.Kind == ckPage) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    std::wstring text = caption;
    item.pszText = text.data();
    HWND tab = FControls[ciPageControl1];
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(TabCtrl_GetItemCount(tab)),
                 reinterpret_cast<LPARAM>(&item));
    // Just above the strip: drawn over its body, and its controls come just
    // before the strip in the Tab order.
    HWND above = GetWindow(tab, GW_HWNDPREV);
    SetWindowPos(control, above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (c.Kind == ckSpinEdit) {
    const TSpinEditValue& value = SpinValue(FForm, c.Id);
    HWND upDown = CreateWindowExW(
        0, UPDOWN_CLASSW, nullptr,
        WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS |
            UDS_HOTTRACK,
        0, 0, 0, 0, HostOf(c), reinterpret_cast<HMENU>(static_cast<INT_PTR>(UpDownIdBase + c.Id)),
        instance, nullptr);
    SendMessageW(upDown, UDM_SETRANGE32, static_cast<WPARAM>(value.MinValue()), value.MaxValue());
    FUpDowns[c.Id] = upDown;
  }
  return control;
}

void TConfigDialogView::FillColorCombo() {
  HWND combo = FControls[ciBackcolorCb];
  for (const TNamedColor& c : NamedColors()) {
    const auto index =
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(c.Name).c_str()));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), c.Color);
  }
}

int TConfigDialogView::Scale(int pixels) const {
  return MulDiv(pixels, static_cast<int>(FDpi), USER_DEFAULT_SCREEN_DPI);
}

void TConfigDialogView::MakeFonts() {
  // The layout is drawn for 8-point "MS Sans Serif" at 96 dpi. Its TrueType
  // successor keeps those metrics and stays sharp at every scale; where it is
  // missing (wine without its fonts) the first face of like width is used.
  static constexpr const wchar_t* SansFaces[] = {L"Microsoft Sans Serif", L"Tahoma", L"Arial",
                                                 L"Liberation Sans", L"Nimbus Sans"};
  static constexpr const wchar_t* MonoFaces[] = {L"Courier New", L"Liberation Mono",
                                                 L"Nimbus Mono PS", L"DejaVu Sans Mono"};
  const int dpi = static_cast<int>(FDpi);
  FFont = MakeFont(SansFaces, -MulDiv(8, dpi, 72), FW_NORMAL);
  FBoldFont = MakeFont(SansFaces, -MulDiv(8, dpi, 72), FW_BOLD);
  FLinkFont = MakeFont(SansFaces, -MulDiv(9, dpi, 72), FW_NORMAL);
  FTitleFont = MakeFont(MonoFaces, -Scale(20), FW_BOLD);
}

TConfigDialogView::TFont TConfigDialogView::MakeFont(std::span<const wchar_t* const> faces,
                                                     int height, int weight) const {
  const auto create = [&](const wchar_t* face) {
    return TFont(CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face));
  };
  HDC dc = GetDC(FWindow);
  for (const wchar_t* face : faces) {
    TFont font = create(face);
    const HGDIOBJ old = SelectObject(dc, font.get());
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    SelectObject(dc, old);
    if (lstrcmpiW(chosen, face) == 0) {
      ReleaseDC(FWindow, dc);
      return font;
    }
  }
  ReleaseDC(FWindow, dc);
  return create(faces.front());
}

HFONT TConfigDialogView::FontFor(const TControlLayout& c) const {
  switch (c.Look) {
    case tlBold:
    case tlAlert:
      return FBoldFont.get();
    case tlTitle:
      return FTitleFont.get();
    case tlLink:
    case tlMakerLink:
      return FLinkFont.get();
    case tlPlain:
    case tlDarkGrey:
      break;
  }
  return FFont.get();
}

SIZE TConfigDialogView::TextSize(HFONT font, const std::wstring& text) const {
  HDC dc = GetDC(FWindow);
  const HGDIOBJ old = SelectObject(dc, font);
  RECT r{};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(FWindow, dc);
  return {r.right - r.left, r.bottom - r.top};
}

RECT TConfigDialogView::PageRect() const {
  HWND tab = FControls[ciPageControl1];
  RECT r{};
  GetClientRect(tab, &r);
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  // In the dialog's client area, where the pages are.
  MapWindowPoints(tab, FWindow, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT TConfigDialogView::PlacedRect(const TControlLayout& c) const {
  if (c.Kind == ckPage) return PageRect();
  if (c.Kind == ckMemo) {
    RECT page{};
    GetClientRect(FControls[ciTabSheet2], &page);
    return {0, 0, page.right - page.left, page.bottom - page.top};
  }
  // Group boxes are drawn beneath their children: the children sit in the
  // page at the group box's position plus their own.
  int x = c.Bounds.Left;
  int y = c.Bounds.Top;
  for (TControlId p = c.Parent; !IsContainerKind(ControlLayout(p).Kind);
       p = ControlLayout(p).Parent) {
    x += ControlLayout(p).Bounds.Left;
    y += ControlLayout(p).Bounds.Top;
  }
  // Edges are scaled, not sizes, so that controls that meet at 96 dpi still
  // meet at every scale.
  RECT r{Scale(x), Scale(y), 0, 0};
  if (c.Bounds.Width() > 0) {
    r.right = Scale(x + c.Bounds.Width());
    r.bottom = Scale(y + c.Bounds.Height());
    return r;
  }
  // Sized to the text (plus a pixel: a link draws its focus rectangle round it).
  std::wstring text = WindowText(FControls[c.Id]);
  if (IsLink(c)) text = c.Id == ciWebsiteLabel ? WideText(FForm.WebsiteLabel) : WideText(c.Caption);
  const SIZE size = TextSize(FontFor(c), text);
  r.right = r.left + size.cx + (IsLink(c) ? 2 : 0);
  r.bottom = r.top + size.cy + (IsLink(c) ? 2 : 0);
  return r;
}

// The maker's address sits in the blank of Label4's sentence. Where the
// font sets the words up to "(" wider than the layout expects, the address
// moves right; where the address is wider than the blank, the blank gets
// more spaces: it covers neither bracket.
void TConfigDialogView::FitMakerLink() {
  const std::wstring caption = WideText(ControlLayout(ciLabel4).Caption);
  const size_t open = caption.find(L'(') + 1;
  const std::wstring words = caption.substr(0, open);
  const RECT label = PlacedRect(ControlLayout(ciLabel4));
  RECT link = PlacedRect(ControlLayout(ci_TextWebsite));
  const int gap = Scale(2);
  const int left = std::max<int>(link.left, label.left + TextSize(FFont.get(), words).cx + gap);
  OffsetRect(&link, left - link.left, 0);
  size_t spaces = caption.size() - open - 1;
  const size_t mostSpaces = 4 * spaces;
  while (spaces < mostSpaces &&
         label.left + TextSize(FFont.get(), words + std::wstring(spaces, L' ')).cx <
             link.right + gap)
    ++spaces;
  const std::wstring sentence = words + std::wstring(spaces, L' ') + L")";
  SetWindowTextW(FControls[ciLabel4], sentence.c_str());
  const SIZE size = TextSize(FFont.get(), sentence);
  SetWindowPos(FControls[ciLabel4], nullptr, label.left, label.top, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(FControls[ci_TextWebsite], nullptr, link.left, link.top, link.right - link.left,
               link.bottom - link.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TConfigDialogView::PlaceControls() {
  for (const TControlLayout& c : ConfigLayout()) {
    HWND control = FControls[c.Id];
    if (c.Id == ciDistributeConfigForm || control == nullptr) continue;
    const RECT r = PlacedRect(c);
    int height = r.bottom - r.top;
    if (c.Kind == ckColorCombo) {
      // The window's height includes the drop-down list; the closed box's
      // height comes from its selection field.
      SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(height - 6, 1));
      SendMessageW(control, CB_SETITEMHEIGHT, 0, Scale(16));
      height += Scale(16) * 8;
    }
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The up-down takes its place inside the edit's right edge and narrows it.
    if (c.Kind == ckSpinEdit)
      SendMessageW(FUpDowns[c.Id], UDM_SETBUDDY, reinterpret_cast<WPARAM>(control), 0);
  }
  FitMakerLink();
}

void TConfigDialogView::ApplyDpi(UINT dpi) {
  // The old fonts stay alive until every control has the new ones.
  TFont font = std::move(FFont), bold = std::move(FBoldFont), link = std::move(FLinkFont),
        title = std::move(FTitleFont);
  FDpi = dpi;
  MakeFonts();
  for (const TControlLayout& c : ConfigLayout())
    if (c.Id != ciDistributeConfigForm && FControls[c.Id] != nullptr)
      SendMessageW(FControls[c.Id], WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c)), FALSE);
  PlaceControls();
  if (FPages) FPages->Resize();
  MakePageBrush();
  InvalidateRect(FWindow, nullptr, TRUE);
}

void TConfigDialogView::MakePageBrush() {
  FPageBrush.reset();
  FHighContrast = HighContrastOn();
  using TIsAppThemed = BOOL(WINAPI*)();
  using TOpenThemeData = HTHEME(WINAPI*)(HWND, LPCWSTR);
  using TCloseThemeData = HRESULT(WINAPI*)(HTHEME);
  using TDrawThemeBackground = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
  const auto isThemed = Symbol<TIsAppThemed>(FUxTheme, "IsAppThemed");
  const auto open = Symbol<TOpenThemeData>(FUxTheme, "OpenThemeData");
  const auto close = Symbol<TCloseThemeData>(FUxTheme, "CloseThemeData");
  const auto draw = Symbol<TDrawThemeBackground>(FUxTheme, "DrawThemeBackground");
  // In high contrast, or without a visual style, the pages are the system's
  // button face, as the tab's body is then.
  if (FHighContrast || isThemed == nullptr || open == nullptr || close == nullptr ||
      draw == nullptr || !isThemed())
    return;
  const HTHEME theme = open(FControls[ciPageControl1], L"TAB");
  if (theme == nullptr) return;
  const RECT page = PageRect();
  const RECT body{0, 0, std::max<LONG>(page.right - page.left, 1),
                  std::max<LONG>(page.bottom - page.top, 1)};
  const HDC screen = GetDC(FWindow);
  const HDC memory = CreateCompatibleDC(screen);
  const TGdiPtr<HBITMAP> bitmap(CreateCompatibleBitmap(screen, body.right, body.bottom));
  ReleaseDC(FWindow, screen);
  const HGDIOBJ old = SelectObject(memory, bitmap.get());
  // A page covers the tab's body: it shows the body's texture, whole.
  const bool drawn = SUCCEEDED(draw(theme, memory, TABP_BODY, 0, &body, nullptr));
  FPageColor = GetPixel(memory, body.right / 2, body.bottom / 2);
  SelectObject(memory, old);
  DeleteDC(memory);
  close(theme);
  if (drawn) FPageBrush.reset(CreatePatternBrush(bitmap.get()));
}

void TConfigDialogView::PaintPage(HWND page, HDC dc) const {
  RECT r{};
  GetClientRect(page, &r);
  if (!FPageBrush) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  // The texture starts at the page's corner, also where a control has the
  // page drawn beneath itself (the DC's origin is then the control's).
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  FillRect(dc, &r, FPageBrush.get());
}

void TConfigDialogView::CenterOnMonitor() {
  const TControlLayout& w = ControlLayout(ciDistributeConfigForm);
  RECT frame{0, 0, Scale(w.Bounds.Width()), Scale(w.Bounds.Height())};
  AdjustFrameForDpi(frame, WindowStyle, WindowExStyle, FDpi);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  HWND placeBy = FOwner != nullptr ? FOwner : FWindow;
  GetMonitorInfoW(MonitorFromWindow(placeBy, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  // Centred on the owner, else on the work area; kept inside the work area.
  RECT centre = work;
  if (FOwner != nullptr) GetWindowRect(FOwner, &centre);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = std::clamp<int>(centre.left + (centre.right - centre.left - width) / 2,
                                   work.left, std::max<int>(work.left, work.right - width));
  const int top = std::clamp<int>(centre.top + (centre.bottom - centre.top - height) / 2, work.top,
                                  std::max<int>(work.top, work.bottom - height));
  SetWindowPos(FWindow, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TConfigDialogView::Show() {
  if (FWindow == nullptr) return;
  FForm.Show();
  LoadFromModel();
  // Modal to its owner, as the system's own settings pages expect.
  if (FOwner != nullptr) EnableWindow(FOwner, FALSE);
  ShowWindow(FWindow, SW_SHOW);
  SetForegroundWindow(FWindow);
  SetFocus(FControls[ciPageControl1]);
}

void TConfigDialogView::RunUntilClosed() {
  MSG message;
  while (FWindow != nullptr) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // A quit meant for an outer loop stays in the queue for it.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (message.message == WM_KEYDOWN &&
        (message.hwnd == FWindow || IsChild(FWindow, message.hwnd) != FALSE)) {
      if (const int step = PageStep(message.wParam)) {
        StepPage(step);
        continue;
      }
    }
    if (IsDialogMessageW(FWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TConfigDialogView::StepPage(int step) {
  HWND tab = FControls[ciPageControl1];
  const int count = TabCtrl_GetItemCount(tab);
  if (count <= 0) return;
  const int index = ((TabCtrl_GetCurSel(tab) + step) % count + count) % count;
  // A number being typed counts, as when a click on a tab takes the focus
  // from it: the preview plays at the speed typed.
  for (const TSpinBinding& b : SpinBindings())
    if (GetFocus() == FControls[b.Id]) CommitSpinEdit(b.Id);
  FForm.ActivePage = static_cast<TConfigPage>(index);
  ShowPage(index);
  // Focus on a control of the page gone goes to the new page's first
  // control, else to the strip.
  HWND focus = GetFocus();
  if (focus != nullptr && IsWindowVisible(focus)) return;
  HWND page = nullptr;
  int n = 0;
  for (const TControlLayout& c : ConfigLayout())
    if (c.Kind == ckPage && n++ == index) page = FControls[c.Id];
  HWND first = page != nullptr ? GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
  SetFocus(first != nullptr && IsChild(page, first) ? first : tab);
}

void TConfigDialogView::ShowPage(int index) {
  TabCtrl_SetCurSel(FControls[ciPageControl1], index);
  int page = 0;
  for (const TControlLayout& c : ConfigLayout())
    if (c.Kind == ckPage) ShowWindow(FControls[c.Id], page++ == index ? SW_SHOW : SW_HIDE);
  if (FPages) FPages->PageShown(static_cast<TConfigPage>(index));
}

void TConfigDialogView::LoadFromModel() {
  FLoading = true;
  const TDistributeConfigForm& f = FForm;
  ShowPage(f.ActivePage);
  SetWindowTextW(FControls[ciTitlePanel], WideText(f.TitlePanel).c_str());
  InvalidateRect(FControls[ciTitlePanel], nullptr, TRUE);
  SetWindowTextW(FControls[ciAuthorLabel], WideText(f.AuthorLabel).c_str());
  SetWindowTextW(FControls[ciWebsiteLabel], LinkMarkup(WideText(f.WebsiteLabel)).c_str());
  std::string memo;
  for (const std::string& line : f.Memo1) memo += line + "\r\n";
  SetWindowTextW(FControls[ciMemo1], WideText(memo).c_str());
  for (const TCheckBinding& b : CheckBindings()) {
    const TCheckControl& control = f.*b.Control;
    SendMessageW(FControls[b.Id], BM_SETCHECK, control.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(FControls[b.Id], control.Enabled);
  }
  SyncRadioTabStops();
  SetColor(f.BackcolorCb);
  for (const TSpinBinding& b : SpinBindings()) RefreshSpinEdit(b.Id);
  FPages->Load();
  FLoading = false;
  SyncExitControls();
  ShowWindow(FControls[ciPicturesHint], f.PicturesHintVisible ? SW_SHOW : SW_HIDE);
  // Labels that take the size of their text have new texts now.
  PlaceControls();
}

void TConfigDialogView::SyncRadioTabStops() {
  // Tab reaches a run of radio buttons at the one that is on.
  for (const TCheckBinding& b : CheckBindings()) {
    if (ControlLayout(b.Id).Kind != ckRadioButton) continue;
    HWND radio = FControls[b.Id];
    const LONG_PTR style = GetWindowLongPtrW(radio, GWL_STYLE);
    const bool on = (FForm.*b.Control).Checked;
    SetWindowLongPtrW(radio, GWL_STYLE, on ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
  }
}

void TConfigDialogView::SyncChecks() {
  SyncRadioTabStops();
  FLoading = true;
  for (const TCheckBinding& b : CheckBindings()) {
    const TCheckControl& control = FForm.*b.Control;
    SendMessageW(FControls[b.Id], BM_SETCHECK, control.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(FControls[b.Id], control.Enabled);
  }
  ShowWindow(FControls[ciAlertLabel], FForm.AlertLabelVisible ? SW_SHOW : SW_HIDE);
  ShowWindow(FControls[ciPicturesHint], FForm.PicturesHintVisible ? SW_SHOW : SW_HIDE);
  FLoading = false;
}

void TConfigDialogView::SyncExitControls() {
  FLoading = true;
  for (const TCheckBinding& b : CheckBindings()) {
    if (b.Rule != crExitCondition) continue;
    const TCheckControl& control = FForm.*b.Control;
    SendMessageW(FControls[b.Id], BM_SETCHECK, control.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(FControls[b.Id], control.Enabled);
  }
  ShowWindow(FControls[ciAlertLabel], FForm.AlertLabelVisible ? SW_SHOW : SW_HIDE);
  FLoading = false;
}

void TConfigDialogView::SetColor(TColor color) {
  HWND combo = FControls[ciBackcolorCb];
  const auto named = static_cast<LRESULT>(NamedColors().size());
  // At most one custom entry: the colour being shown.
  while (SendMessageW(combo, CB_GETCOUNT, 0, 0) > named)
    SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(named), 0);
  if (const auto index = NamedColorIndex(color)) {
    SendMessageW(combo, CB_SETCURSEL, *index, 0);
    return;
  }
  const auto index = SendMessageW(
      combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(CustomColorName(color)).c_str()));
  SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), color);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TConfigDialogView::RefreshSpinEdit(TControlId id) {
  const int32_t value = SpinValue(FForm, id).Value();
  SendMessageW(FUpDowns[id], UDM_SETPOS32, 0, value);
  SetWindowTextW(FControls[id], std::to_wstring(value).c_str());
}

void TConfigDialogView::CommitSpinEdit(TControlId id) {
  std::string text;
  // Anything outside ASCII is not part of a number: the rule drops it.
  for (wchar_t c : WindowText(FControls[id])) text += c < 0x80 ? static_cast<char>(c) : '?';
  SpinValue(FForm, id).Commit(text);
  RefreshSpinEdit(id);
}

LRESULT CALLBACK TConfigDialogView::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<TConfigDialogView*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->FWindow = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TConfigDialogView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->FWindow = nullptr;
    self->FControls = {};
    self->FUpDowns = {};
    // A window closed by a sent message (another thread's WM_CLOSE) leaves
    // the loop waiting for a posted one: wake it so it sees the window gone.
    PostMessageW(nullptr, WM_NULL, 0, 0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

// Pages pass what their controls report on to the dialog.
LRESULT CALLBACK TConfigDialogView::PageProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
      return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    case WM_DROPFILES:
      // Which page the files came to, as its control id.
      return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, GetDlgCtrlID(window));
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {
      // Themed controls draw their parent's background through the second.
      const auto* self = reinterpret_cast<const TConfigDialogView*>(
          GetWindowLongPtrW(GetAncestor(window, GA_ROOT), GWLP_USERDATA));
      if (self == nullptr) {
        PaintBackground(window, reinterpret_cast<HDC>(wParam));
      } else {
        self->PaintPage(window, reinterpret_cast<HDC>(wParam));
      }
      return message == WM_ERASEBKGND ? 1 : 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT TConfigDialogView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return Notify(*reinterpret_cast<const NMHDR*>(lParam));
    case TWin32ConfigPages::PicturesMessage:
      if (FPages) FPages->PicturesDecoded();
      return 0;
    case WM_TIMER:
      if (wParam == TWin32ConfigPages::PreviewTimer && FPages) FPages->PreviewTick();
      return 0;
    case WM_DROPFILES:
      if (FPages)
        FPages->Dropped(static_cast<TControlId>(lParam - ConfigControlId(ciDistributeConfigForm)),
                        reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return ControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_PRINTCLIENT:
      PaintBackground(FWindow, reinterpret_cast<HDC>(wParam));
      return 0;
    case DM_GETDEFID:
      // Enter anywhere in the dialog is OK.
      return MAKELRESULT(ConfigControlId(ci_BtnOK), DC_HASDEFID);
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(wParam));
      const RECT& r = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(FWindow, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      // Another visual style, or high contrast turned on or off.
      MakePageBrush();
      RedrawWindow(FWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return DefWindowProcW(FWindow, message, wParam, lParam);
    case WM_CLOSE:
      // The close box is Cancel: nothing is written.
      FForm.Cancel();
      Dismiss();
      return 0;
    case WM_DESTROY:
      // Destroyed by someone else: the owner gets its input back all the same.
      if (FOwner != nullptr) EnableWindow(FOwner, TRUE);
      return 0;
    default:
      return DefWindowProcW(FWindow, message, wParam, lParam);
  }
}

void TConfigDialogView::Command(int id, int code) {
  // Esc arrives as IDCANCEL and is not bound to anything.
  if (FLoading || id < ConfigControlId(ciDistributeConfigForm) || id >= UpDownIdBase) return;
  const auto control = static_cast<TControlId>(id - ConfigControlId(ciDistributeConfigForm));
  if (code == EN_KILLFOCUS && ControlLayout(control).Kind == ckSpinEdit) {
    CommitSpinEdit(control);
    return;
  }
  if (code == CBN_SELCHANGE && control == ciBackcolorCb) {
    // The thumbnail and the preview show the colour chosen.
    const auto selected = SendMessageW(FControls[control], CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR)
      FForm.BackcolorCb = static_cast<TColor>(
          SendMessageW(FControls[control], CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    return;
  }
  if (code != BN_CLICKED) return;
  if (control == ci_BtnOK) {
    OkClicked();
  } else if (control == ciCancelButton) {
    FForm.Cancel();
    Dismiss();
  } else if (FPages && FPages->Command(control)) {
    return;
  } else if (const TCheckBinding* b = FindCheckBinding(control)) {
    // A click on a radio button means on.
    const bool checked = ControlLayout(control).Kind == ckRadioButton ||
                         SendMessageW(FControls[control], BM_GETCHECK, 0, 0) == BST_CHECKED;
    ClickCheck(FForm, *b, checked);
    SyncChecks();
    if (b->Rule == crSubfolders && FPages) FPages->SubfoldersChanged();
  }
}

LRESULT TConfigDialogView::Notify(const NMHDR& header) {
  const auto id = static_cast<int>(header.idFrom);
  LRESULT result = 0;
  if (FPages && id >= ConfigControlId(ciDistributeConfigForm) && id < UpDownIdBase &&
      FPages->Notify(static_cast<TControlId>(id - ConfigControlId(ciDistributeConfigForm)), header,
                     result))
    return result;
  if (id == ConfigControlId(ciPageControl1) && header.code == TCN_SELCHANGE) {
    const int page = TabCtrl_GetCurSel(FControls[ciPageControl1]);
    FForm.ActivePage = static_cast<TConfigPage>(page);
    ShowPage(page);
  } else if (header.code == NM_CLICK || header.code == NM_RETURN) {
    if (id == ConfigControlId(ciWebsiteLabel)) OpenLink(FForm.WebsiteLabel);
    if (id == ConfigControlId(ci_TextWebsite)) OpenLink(ControlLayout(ci_TextWebsite).Caption);
  }
  return 0;
}

void TConfigDialogView::OpenLink(std::string_view text) const {
  // The texts come from the settings file: anything but a web address is
  // shown and never handed to the shell, which would open files or start
  // programs. A failure to open is not reported.
  const std::wstring target = LinkTarget(text);
  if (!target.empty() && OnOpenLink) OnOpenLink(target);
}

void TConfigDialogView::OkClicked() {
  // Typed numbers and the colour box's choice count even before the focus
  // leaves them.
  for (const TSpinBinding& b : SpinBindings()) CommitSpinEdit(b.Id);
  HWND combo = FControls[ciBackcolorCb];
  const auto selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selected != CB_ERR)
    FForm.BackcolorCb =
        static_cast<TColor>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  const auto result = FForm.Ok();
  if (result.Closed) {
    Dismiss();
    return;
  }
  MessageBoxW(FWindow, WideText(result.Error).c_str(), WideText(FForm.TitlePanel).c_str(),
              MB_OK | MB_ICONERROR);
}

LRESULT TConfigDialogView::ControlColor(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control) - ConfigControlId(ciDistributeConfigForm);
  const TTextLook look =
      id >= 0 && id < ciControlCount ? ControlLayout(static_cast<TControlId>(id)).Look : tlPlain;
  SetTextColor(dc, ControlTextColor(look, FHighContrast));
  // Every control takes the colour of what it sits on, the spin edits
  // included: a page shows the tab's body.
  const HWND parent = GetParent(control);
  if (!FPageBrush || parent == FWindow) {
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  POINT at{};
  MapWindowPoints(control, parent, &at, 1);
  SetBrushOrgEx(dc, -at.x, -at.y, nullptr);
  SetBkColor(dc, FPageColor);
  return reinterpret_cast<LRESULT>(FPageBrush.get());
}

void TConfigDialogView::DrawItem(const DRAWITEMSTRUCT& item) {
  if (FPages && FPages->DrawImage(item)) return;
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  if (item.CtlID == static_cast<UINT>(ConfigControlId(ciTitlePanel))) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
    const std::wstring text = WindowText(item.hwndItem);
    const HGDIOBJ old = SelectObject(dc, FTitleFont.get());
    SetTextColor(dc, ControlTextColor(tlTitle, FHighContrast));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    return;
  }
  if (item.CtlID != static_cast<UINT>(ConfigControlId(ciBackcolorCb)) || item.itemID == UINT(-1))
    return;
  // A colour box 12 pixels wide with a dark outline, then the colour's name.
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  RECT swatch{r.left + Scale(2), r.top + Scale(2), r.left + Scale(14), r.bottom - Scale(2)};
  FillRect(dc, &swatch, GetSysColorBrush(COLOR_WINDOWTEXT));
  InflateRect(&swatch, -1, -1);
  const TGdiPtr<HBRUSH> brush(CreateSolidBrush(static_cast<COLORREF>(item.itemData)));
  FillRect(dc, &swatch, brush.get());
  const auto length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
  std::wstring name(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
  name.resize(static_cast<size_t>(std::max<LRESULT>(
      SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(name.data())),
      0)));
  RECT textRect{swatch.right + Scale(4), r.top, r.right, r.bottom};
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &textRect,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
}
