// Drives the saver's settings dialog from another process, as a user would:
// finds the window "Setting" and works its controls by their layout names.
//
// dialog_driver ACTION...
//   click:NAME       a button, check box or radio button (BM_CLICK)
//   text:NAME=VALUE  sets an edit's text, as typing would (the dialog reads
//                    typed digits on OK)
//   enter            Enter in the focused control, through the dialog's
//                    keyboard handling
//   focus:NAME       gives a control the keyboard focus, as a click would
//   keys:KEY,...     presses keys as the keyboard does, on whatever has the
//                    focus: down, up, home, space, tab, and ctrl+ of those,
//                    ctrl+pgdn, ctrl+pgup
//   drop:NAME=PATH|PATH...
//                    drops files on a control as Explorer does (WM_DROPFILES)
// Exits 0 when every action found its control, else prints what failed.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// Keys by name, for keys:.
struct TKeyName {
  const char* Name;
  WORD Key;
};
constexpr TKeyName KeyNames[] = {{"down", VK_DOWN},   {"up", VK_UP},   {"home", VK_HOME},
                                 {"space", VK_SPACE}, {"tab", VK_TAB}, {"pgdn", VK_NEXT},
                                 {"pgup", VK_PRIOR}};

bool PressKey(std::string name) {
  std::vector<WORD> keys;
  if (name.rfind("ctrl+", 0) == 0) {
    keys.push_back(VK_CONTROL);
    name.erase(0, 5);
  }
  const TKeyName* found = nullptr;
  for (const TKeyName& k : KeyNames)
    if (name == k.Name) found = &k;
  if (found == nullptr) return false;
  keys.push_back(found->Key);
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    inputs.push_back(in);
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = *it;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // Each key is taken before the next.
  Sleep(150);
  return true;
}

// The drop's file list, made in the dialog's own process: the message
// carries its address, which a fixed memory block's handle is.
bool DropFiles(HWND control, const std::string& paths) {
  std::wstring names;
  size_t start = 0;
  while (start <= paths.size()) {
    const size_t bar = std::min(paths.find('|', start), paths.size());
    names += WideFromUtf8(paths.substr(start, bar - start));
    names += L'\0';
    start = bar + 1;
  }
  names += L'\0';
  DROPFILES header{};
  header.pFiles = sizeof(header);
  header.fWide = TRUE;
  std::vector<char> block(sizeof(header) + names.size() * sizeof(wchar_t));
  std::memcpy(block.data(), &header, sizeof(header));
  std::memcpy(block.data() + sizeof(header), names.data(), names.size() * sizeof(wchar_t));
  DWORD process = 0;
  GetWindowThreadProcessId(control, &process);
  const HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process);
  if (target == nullptr) return false;
  void* remote =
      VirtualAllocEx(target, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool written =
      remote != nullptr && WriteProcessMemory(target, remote, block.data(), block.size(), nullptr);
  CloseHandle(target);
  return written && PostMessageW(control, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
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
    if (verb == "keys") {
      for (size_t start = 0; start <= name.size();) {
        const size_t comma = std::min(name.find(',', start), name.size());
        if (!PressKey(name.substr(start, comma - start))) return Fail("unknown key in " + action);
        start = comma + 1;
      }
      continue;
    }
    if (verb == "text" || verb == "drop") {
      const size_t eq = name.find('=');
      if (eq == std::string::npos) return Fail(verb + " needs NAME=VALUE: " + action);
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    HWND control = FindControl(dialog, name);
    if (control == nullptr) return Fail("no control " + name);
    if (verb == "click") {
      SendMessageW(control, BM_CLICK, 0, 0);
    } else if (verb == "text") {
      SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WideFromUtf8(value).c_str()));
    } else if (verb == "focus") {
      const DWORD thread = GetWindowThreadProcessId(control, nullptr);
      AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
      SetFocus(control);
      AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    } else if (verb == "drop") {
      if (!DropFiles(control, value)) return Fail("cannot drop on " + name);
    } else {
      return Fail("unknown action " + action);
    }
  }
  return 0;
}
