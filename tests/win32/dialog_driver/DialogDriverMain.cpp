// Drives the saver's settings dialog from another process, as a user would:
// finds the window "Setting" and works its controls by their layout names.
//
// dialog_driver ACTION...
//   click:NAME       a button, check box or radio button (BM_CLICK)
//   text:NAME=VALUE  sets an edit's text, as typing would (the dialog reads
//                    typed digits on OK)
//   enter            Enter in the focused control, through the dialog's
//                    keyboard handling
// Exits 0 when every action found its control, else prints what failed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/win32/ConfigDialogView.h"
#include "config/ConfigLayout.h"
#include "system/Utf16.h"

namespace {

struct TFind {
  int Id;
  HWND Found = nullptr;
};

HWND FindControl(HWND dialog, std::string_view name) {
  for (const TControlLayout& c : ConfigLayout()) {
    if (name != c.Name) continue;
    TFind find{ConfigControlId(c.Id)};
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM data) {
          auto* f = reinterpret_cast<TFind*>(data);
          if (GetDlgCtrlID(w) != f->Id) return TRUE;
          f->Found = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
  }
  return nullptr;
}

// Waits up to 10 s for the dialog, shown.
HWND WaitForDialog() {
  for (int i = 0; i < 500; ++i) {
    HWND w = FindWindowW(nullptr, L"Setting");
    if (w != nullptr && IsWindowVisible(w)) return w;
    Sleep(20);
  }
  return nullptr;
}

// The control with the keyboard focus in the dialog's thread.
HWND FocusOf(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "dialog_driver: %s\n", what.c_str());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HWND dialog = WaitForDialog();
  if (dialog == nullptr) return Fail("no window titled Setting");
  // Every control is there once the window shows; let it draw first.
  Sleep(200);
  for (int i = 1; i < argc; ++i) {
    const std::string action = Utf8FromWide(argv[i]);
    if (action == "enter") {
      HWND focus = FocusOf(dialog);
      if (focus == nullptr) return Fail("no control has the focus");
      PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0x001C0001);
      PostMessageW(focus, WM_KEYUP, VK_RETURN, 0xC01C0001);
      continue;
    }
    const size_t colon = action.find(':');
    if (colon == std::string::npos) return Fail("unknown action " + action);
    const std::string verb = action.substr(0, colon);
    std::string name = action.substr(colon + 1), value;
    if (verb == "text") {
      const size_t eq = name.find('=');
      if (eq == std::string::npos) return Fail("text needs NAME=VALUE: " + action);
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    HWND control = FindControl(dialog, name);
    if (control == nullptr) return Fail("no control " + name);
    if (verb == "click") {
      SendMessageW(control, BM_CLICK, 0, 0);
    } else if (verb == "text") {
      SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WideFromUtf8(value).c_str()));
    } else {
      return Fail("unknown action " + action);
    }
  }
  return 0;
}
