#include "app/win32/ConfigPagesView.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/win32/ConfigDialogView.h"
#include "system/Utf16.h"

namespace {

struct TComRelease {
  void operator()(IUnknown* p) const { p->Release(); }
};
template <class T>
using TComPtr = std::unique_ptr<T, TComRelease>;

struct TCoFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

// The songs the saver plays and the pictures its loader reads.
constexpr const wchar_t* PictureMasks =
    L"*.jpg;*.jpeg;*.gif;*.bmp;*.ico;*.png;*.webp;*.heic;*.heif;*.wmf;*.emf";
constexpr const wchar_t* SongMasks = L"*.mp3;*.wav;*.mid";

bool MatchesMasks(const std::wstring& path, const wchar_t* masks) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring ext = path.substr(dot);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
  const std::wstring all = std::wstring(masks) + L";";
  return all.find(L"*" + ext + L";") != std::wstring::npos;
}

void SetRow(HWND list, int index, const std::wstring& text, const std::wstring& note,
            bool checked) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  if (index >= ListView_GetItemCount(list))
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  else
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<wchar_t*>(note.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
  ListView_SetCheckState(list, index, checked);
}

}  // namespace

TWin32ConfigPages::TWin32ConfigPages(TDistributeConfigForm& form, const TControls& controls,
                                     std::function<void()> onEdited)
    : FForm(form), FControls(controls), FOnEdited(std::move(onEdited)) {}

void TWin32ConfigPages::Prepare() {
  for (TControlId id : {ciPictureList, ciMusicList, ciTransitionList}) {
    HWND list = FControls[id];
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    RECT r{};
    GetClientRect(list, &r);
    const int note = id == ciTransitionList ? 0 : (r.right - r.left) / 3;
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = r.right - r.left - note - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.cx = note;
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  }
  for (TControlId page : {ciPicturesSheet, ciMusicSheet}) DragAcceptFiles(FControls[page], TRUE);
}

void TWin32ConfigPages::Load() {
  for (const TListBinding& b : ListBindings()) FillList(b);
  FillStyles();
}

void TWin32ConfigPages::FillList(const TListBinding& b) {
  HWND list = FControls[b.List];
  const TListPage& page = FForm.*b.Page;
  FFilling = true;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  while (ListView_GetItemCount(list) > static_cast<int>(page.Rows().size()))
    ListView_DeleteItem(list, ListView_GetItemCount(list) - 1);
  for (size_t i = 0; i < page.Rows().size(); ++i) {
    const TListRow& row = page.Rows()[i];
    SetRow(list, static_cast<int>(i), WideText(row.Entry.Path), WideText(RowNote(row)),
           row.Entry.Enabled);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  FFilling = false;
}

void TWin32ConfigPages::FillStyles() {
  HWND list = FControls[ciTransitionList];
  const TTransitionsPage& page = FForm.TransitionsPage;
  FFilling = true;
  for (int n = TTransitionsPage::FirstStyle; n <= TTransitionsPage::LastStyle; ++n) {
    std::string label = StyleLabel(n);
    if (!TTransitionsPage::Tickable(n)) label += "  (cannot be chosen)";
    SetRow(list, n - TTransitionsPage::FirstStyle, WideText(label), L"", page.Ticked(n));
  }
  FFilling = false;
}

std::vector<size_t> TWin32ConfigPages::Selected(HWND list) const {
  std::vector<size_t> rows;
  for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(list, i, LVNI_SELECTED))
    rows.push_back(static_cast<size_t>(i));
  return rows;
}

void TWin32ConfigPages::Select(HWND list, size_t row) const {
  const int count = ListView_GetItemCount(list);
  if (count == 0) return;
  const int index = std::min(static_cast<int>(row), count - 1);
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, index, FALSE);
}

void TWin32ConfigPages::Edited() {
  FForm.ListsEdited();
  if (FOnEdited) FOnEdited();
}

void TWin32ConfigPages::AddPaths(const TListBinding& b, const std::vector<std::string>& paths) {
  TListPage& page = FForm.*b.Page;
  const size_t before = page.Rows().size();
  if (page.Add(paths) == 0) return;
  FillList(b);
  Select(FControls[b.List], before);
  Edited();
}

void TWin32ConfigPages::AddFromDialog(const TListBinding& b, bool folders) {
  IFileOpenDialog* raw = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&raw))))
    return;
  const TComPtr<IFileOpenDialog> dialog(raw);
  DWORD options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_ALLOWMULTISELECT | FOS_FORCEFILESYSTEM |
                     (folders ? DWORD{FOS_PICKFOLDERS} : DWORD{0}));
  if (!folders) {
    const COMDLG_FILTERSPEC filter{b.Pictures ? L"Pictures" : L"Songs (MP3, WAV, MIDI)",
                                   b.Pictures ? PictureMasks : SongMasks};
    dialog->SetFileTypes(1, &filter);
  }
  dialog->SetTitle(folders ? L"Add folder" : b.Pictures ? L"Add pictures" : L"Add songs");
  if (FAILED(dialog->Show(GetAncestor(FControls[b.List], GA_ROOT)))) return;
  IShellItemArray* rawItems = nullptr;
  if (FAILED(dialog->GetResults(&rawItems))) return;
  const TComPtr<IShellItemArray> items(rawItems);
  DWORD count = 0;
  items->GetCount(&count);
  std::vector<std::string> paths;
  for (DWORD i = 0; i < count; ++i) {
    IShellItem* rawItem = nullptr;
    if (FAILED(items->GetItemAt(i, &rawItem))) continue;
    const TComPtr<IShellItem> item(rawItem);
    wchar_t* name = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name))) continue;
    const std::unique_ptr<wchar_t, TCoFree> owned(name);
    paths.push_back(Utf8FromWide(name));
  }
  AddPaths(b, paths);
}

void TWin32ConfigPages::Dropped(TControlId page, HDROP drop) {
  for (const TListBinding& b : ListBindings()) {
    if (ControlLayout(b.List).Parent != page) continue;
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
      name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
      const DWORD attributes = GetFileAttributesW(name.c_str());
      const bool folder =
          attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      // What the saver cannot use stays out; it searches no music folders.
      const bool fits = b.Pictures ? folder || MatchesMasks(name, PictureMasks)
                                   : !folder && MatchesMasks(name, SongMasks);
      if (fits) paths.push_back(Utf8FromWide(name));
    }
    AddPaths(b, paths);
  }
  DragFinish(drop);
}

bool TWin32ConfigPages::Command(TControlId id) {
  for (const TListBinding& b : ListBindings()) {
    TListPage& page = FForm.*b.Page;
    HWND list = FControls[b.List];
    if (id == b.AddFiles || id == b.AddFolder) {
      AddFromDialog(b, id == b.AddFolder);
    } else if (id == b.Remove) {
      const std::vector<size_t> rows = Selected(list);
      if (rows.empty()) return true;
      page.Remove(rows);
      FillList(b);
      Select(list, rows.front());
      Edited();
    } else if (id == b.MoveUp || id == b.MoveDown) {
      const std::vector<size_t> rows = Selected(list);
      const bool up = id == b.MoveUp;
      if (rows.size() != 1 || !(up ? page.MoveUp(rows[0]) : page.MoveDown(rows[0]))) return true;
      FillList(b);
      Select(list, up ? rows[0] - 1 : rows[0] + 1);
      Edited();
    } else {
      continue;
    }
    return true;
  }
  TTransitionsPage& styles = FForm.TransitionsPage;
  if (id == ciAllStylesButton)
    styles.All();
  else if (id == ciNoStylesButton)
    styles.None();
  else if (id == ciDefaultStylesButton)
    styles.Default();
  else
    return false;
  FillStyles();
  return true;
}

bool TWin32ConfigPages::Notify(TControlId id, const NMHDR& header) {
  if (header.code != LVN_ITEMCHANGED) return false;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  // Only a change of the check box (the state image) counts.
  if (FFilling || (change.uChanged & LVIF_STATE) == 0 ||
      ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0 || change.iItem < 0)
    return id == ciTransitionList || id == ciPictureList || id == ciMusicList;
  const bool checked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
  const auto row = static_cast<size_t>(change.iItem);
  if (id == ciTransitionList) {
    FForm.TransitionsPage.SetTicked(change.iItem + TTransitionsPage::FirstStyle, checked);
    // A swing's box goes back off.
    FillStyles();
    return true;
  }
  for (const TListBinding& b : ListBindings()) {
    if (b.List != id) continue;
    (FForm.*b.Page).SetEnabled(row, checked);
    FillList(b);
    Edited();
    return true;
  }
  return false;
}
