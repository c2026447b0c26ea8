/*
 * Runs the list pages of the settings dialog (pictures, music, transition styles) and the two
 * pictures drawn beside them: the selected picture's thumbnail and the animated transition
 * preview. Prepare sets up the list views' columns and drop targets. Load then fills them from the
 * form's pages, and only after Load do resizes and page changes refit the pictures. Each click,
 * key, tick or drop changes the form's page first, then refills the list from it, then tells the
 * form and the owner through Edited. Decoding is handed to a TPictureWorker, and PicturesDecoded
 * keeps only the results of the newest request of each kind. While the Transitions page is shown,
 * a timer on the window steps the preview.
 */
#include "app/win32/ConfigPagesView.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <utility>

#include "app/win32/ConfigDialogView.h"
#include "base/Paths.h"
#include "shell/MediaLists.h"
#include "show/RunVorelscreen.h"
#include "system/Files.h"
#include "system/Utf16.h"
#include "vorelscreen/FittedPicture.h"

namespace {

// Deleter for TComPtr: it releases the interface exactly once when the holder goes out of scope,
// so each raw pointer given to it must already own a reference, as the ones from CoCreateInstance,
// GetResults and GetItemAt do.
struct TComRelease {
  void operator()(IUnknown* p) const { p->Release(); }
};
template <class T>
using TComPtr = std::unique_ptr<T, TComRelease>;

// Frees the path strings the shell allocates in GetDisplayName; they must go back through
// CoTaskMemFree, not delete.
struct TCoFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

// The songs the saver plays and the pictures its loader reads.
constexpr const wchar_t* PictureMasks =
    L"*.jpg;*.jpeg;*.gif;*.bmp;*.ico;*.png;*.webp;*.heic;*.heif;*.wmf;*.emf";
// Both lists are semicolon-separated, so they serve as the file dialog's filter and as
// MatchesMasks' lookup text.
constexpr const wchar_t* SongMasks = L"*.mp3;*.wav;*.mid";

// Takes everything from the last dot, lowercases it and looks for "*<ext>;" in the masks with a
// ";" appended, so the last mask matches too: "C:\a\Photo.JPG" gives ".jpg", and "*.jpg;" is
// found. A name without a dot never matches.
bool MatchesMasks(const std::wstring& path, const wchar_t* masks) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring ext = path.substr(dot);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
  const std::wstring all = std::wstring(masks) + L";";
  return all.find(L"*" + ext + L";") != std::wstring::npos;
}

// A row's text, check box and note; a null `text` is asked for when shown
// (LVN_GETDISPINFO).
void SetRow(HWND list, int index, const wchar_t* text, const std::wstring& note, bool checked) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  // The callback text makes the list view ask for row 0's text through LVN_GETDISPINFOW each time
  // it paints, which ShowPath answers with a path fitted to the column.
  item.pszText = text != nullptr ? const_cast<wchar_t*>(text) : LPSTR_TEXTCALLBACKW;
  // Callers pass indexes in ascending order from 0, so an index at the count appends a new row and
  // a smaller one rewrites an existing row.
  if (index >= ListView_GetItemCount(list))
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  else
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
  // LVM_SETITEMTEXTW reads only iSubItem and pszText, so this item needs no mask; column 1 is the
  // note.
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<wchar_t*>(note.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
  // Setting the check state raises LVN_ITEMCHANGED; callers set FFilling around this, so Notify
  // does not take it as a user's tick.
  ListView_SetCheckState(list, index, checked);
}

// Milliseconds between preview frames when the speed gives none.
constexpr UINT FallbackDelay = 30;
// How many entries of the picture list the preview looks at for its two.
constexpr size_t PreviewEntries = 8;

}  // namespace

// The worker is given the window and PicturesMessage; onEdited runs after every list edit the user
// makes here.
TWin32ConfigPages::TWin32ConfigPages(TDistributeConfigForm& form, HWND window,
                                     const TControls& controls, std::function<void()> onEdited)
    : FForm(form),
      FWindow(window),
      FControls(controls),
      FOnEdited(std::move(onEdited)),
      FWorker(std::make_unique<TPictureWorker>(window, PicturesMessage)) {}

// Must run before Load: each list gets two columns (path, note) with no width yet, and Resize
// sizes them.
void TWin32ConfigPages::Prepare() {
  for (TControlId id : {ciPictureList, ciMusicList, ciTransitionList}) {
    HWND list = FControls[id];
    ListView_SetExtendedListViewStyle(list,
                                      LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  }
  // Drops land on the Pictures and Music sheets, not on the lists, so Dropped receives the sheet's
  // id.
  for (TControlId page : {ciPicturesSheet, ciMusicSheet}) DragAcceptFiles(FControls[page], TRUE);
  Resize();
}

SIZE TWin32ConfigPages::ClientSize(TControlId id) const {
  RECT r{};
  GetClientRect(FControls[id], &r);
  return {r.right - r.left, r.bottom - r.top};
}

// The path column gets the width less the note and a vertical scroll bar's width, so no horizontal
// bar appears when rows overflow: 300 px with a 17 px bar gives a 100 px note and 183 px of path.
// The transitions list has no note (width 0), and both widths stay at least 1.
void TWin32ConfigPages::Resize() {
  for (TControlId id : {ciPictureList, ciMusicList, ciTransitionList}) {
    const SIZE size = ClientSize(id);
    const int note = id == ciTransitionList ? 0 : size.cx / 3;
    ListView_SetColumnWidth(FControls[id], 0,
                            std::max<int>(size.cx - note - GetSystemMetrics(SM_CXVSCROLL), 1));
    ListView_SetColumnWidth(FControls[id], 1, note);
  }
  // Before Load there is nothing to refit; afterwards the thumbnail and preview are decoded again
  // at the new sizes.
  if (!FLoaded) return;
  StartThumbnail();
  LoadPreviewPictures(true);
}

void TWin32ConfigPages::Load() {
  for (const TListBinding& b : ListBindings()) FillList(b);
  FillStyles();
  // FLoaded is what lets Resize and PageShown refit the pictures.
  FLoaded = true;
  LoadPreviewPictures(true);
}

// ---- the thumbnail and the preview ----

TWin32ConfigPages::TFit TWin32ConfigPages::CurrentFit() const {
  // The background pixel and the stretch flag; each request stores them in FFit, so PageShown can
  // tell when Options changed them since.
  return {ColorToPixel(FForm.BackcolorCb), FForm.StretchRadio.Checked};
}

void TWin32ConfigPages::StartThumbnail() {
  // Bumping the generation first means any result still pending for an older selection is dropped
  // in PicturesDecoded.
  const unsigned generation = ++FThumbGeneration;
  FFit = CurrentFit();
  // The old thumbnail is cleared at once, so the control shows only the background until the new
  // one arrives or when no thumbnail applies.
  FThumbnail = TBitmap();
  InvalidateRect(FControls[ciPictureThumb], nullptr, TRUE);
  const TListPage& page = FForm.PicturesPage;
  const std::vector<size_t> rows = Selected(FControls[ciPictureList]);
  // A thumbnail is made only for exactly one selected row that exists in the page, is found and
  // resolves to a path.
  if (rows.size() != 1 || rows[0] >= page.Rows().size()) return;
  const TListRow& row = page.Rows()[rows[0]];
  std::string entry = row.Entry.Path;
  if (!row.Status.Found || !ResolveMediaEntry(page.Paths(), entry)) return;
  const SIZE box = ClientSize(ciPictureThumb);
  // The job copies everything it needs (entry, subfolder flag, box size, stretch, background) by
  // value, so it reads nothing from the form or the controls when it runs.
  FWorker->Request(
      TPictureWorker::jkThumbnail, generation,
      [entry, subfolders = page.Subfolders(), box = TSize{box.cx, box.cy},
       enlarge = FForm.StretchRadio.Checked, background = ColorToPixel(FForm.BackcolorCb)] {
        return TPictureWorker::TPictures{
            LoadEntryThumbnail(entry, subfolders, box, enlarge, background), {}};
      });
}

// Collects at most PreviewEntries rows that are enabled, found and resolvable, in list order;
// folders among them are expanded inside the job.
void TWin32ConfigPages::LoadPreviewPictures(bool resize) {
  const unsigned generation = ++FPreviewGeneration;
  FFit = CurrentFit();
  const SIZE box = ClientSize(ciTransitionPreview);
  const TPixel background = ColorToPixel(FForm.BackcolorCb);
  // The first entries of the list as it is now, the saver's folder taken
  // into account; the worker looks into the folders.
  const TListPage& page = FForm.PicturesPage;
  TStringList entries;
  for (const TListRow& row : page.Rows()) {
    std::string entry = row.Entry.Path;
    if (row.Entry.Enabled && row.Status.Found && ResolveMediaEntry(page.Paths(), entry))
      entries.push_back(entry);
    if (entries.size() == PreviewEntries) break;
  }
  // The two samples until the saver's own pictures are decoded, or when it
  // has none.
  if (resize || entries.empty()) {
    FPreview = TTransitionPreview(box.cx, box.cy, background);
    // Restarted so the timer draws the new samples at once.
    if (FPreviewShown) StartPreview();
  }
  if (entries.empty()) return;
  FWorker->Request(TPictureWorker::jkPreview, generation,
                   [entries, subfolders = page.Subfolders(), box = TSize{box.cx, box.cy},
                    enlarge = FForm.StretchRadio.Checked, background] {
                     TStringList files;
                     for (const std::string& entry : entries) {
                       if (DirectoryExists(entry))
                         ExpandPictureFolder(entry, files, subfolders);
                       else
                         files.push_back(entry);
                     }
                     return LoadPicturePair(files, box, enlarge, background);
                   });
}

// A result whose generation is older than the last request of its kind is stale and skipped.
void TWin32ConfigPages::PicturesDecoded() {
  for (TPictureWorker::TResult& r : FWorker->TakeResults()) {
    if (r.Kind == TPictureWorker::jkThumbnail && r.Generation == FThumbGeneration) {
      FThumbnail = std::move(r.Pictures.first);
      InvalidateRect(FControls[ciPictureThumb], nullptr, TRUE);
    } else if (r.Kind == TPictureWorker::jkPreview && r.Generation == FPreviewGeneration) {
      // None of them loads: the samples.
      if (r.Pictures.second.IsEmpty()) {
        const SIZE box = ClientSize(ciTransitionPreview);
        FPreview = TTransitionPreview(box.cx, box.cy, ColorToPixel(FForm.BackcolorCb));
      } else {
        // The pair replaces the preview's pictures without rebuilding it at a new size.
        FPreview.SetPictures(r.Pictures.first, r.Pictures.second);
      }
      if (FPreviewShown) StartPreview();
    }
  }
}

// Only the picture bindings are refilled; the music list is left as it is.
void TWin32ConfigPages::SubfoldersChanged() {
  for (const TListBinding& b : ListBindings())
    if (b.Pictures) FillList(b);
  StartThumbnail();
  // False keeps the current preview on screen while the pictures with the new subfolder setting
  // are decoded.
  LoadPreviewPictures(false);
}

void TWin32ConfigPages::PageShown(TConfigPage page) {
  // The colour or "Stretch" changed on Options: the pictures are fitted again.
  if ((page == cpPictures || page == cpTransitions) && FLoaded && FFit != CurrentFit()) {
    StartThumbnail();
    LoadPreviewPictures(true);
  }
  // The preview's timer runs only while Transitions is the page shown, and is killed on any other
  // page.
  FPreviewShown = page == cpTransitions;
  if (FPreviewShown)
    StartPreview();
  else
    StopPreview();
}

void TWin32ConfigPages::StartPreview() {
  // At the speed the show would play it.
  const TSpeedTiming* timing = SpeedTiming(FForm.SpeedEdit.Value());
  // With no timing for the speed, the preview steps by 4 and waits FallbackDelay between frames.
  FPreview.Start(FForm.TransitionsPage.Selected, timing != nullptr ? timing->Step : 4);
  // A delay below 15 ms is raised to 15.
  const UINT delay = timing != nullptr ? std::max<UINT>(timing->Delay, 15) : FallbackDelay;
  // SetTimer with the same window and id replaces the running timer, so repeated starts never
  // stack timers.
  SetTimer(FWindow, PreviewTimer, delay, nullptr);
  // Draws the first frame now instead of one delay later.
  PreviewTick();
}

void TWin32ConfigPages::StopPreview() {
  KillTimer(FWindow, PreviewTimer);
}

void TWin32ConfigPages::PreviewTick() {
  FPreviewFrame = FPreview.NextFrame();
  // The frame covers the whole control: nothing to erase first.
  InvalidateRect(FControls[ciTransitionPreview], nullptr, FALSE);
}

// Returns false for any owner-drawn control other than the thumbnail and preview, so the caller
// draws those itself.
bool TWin32ConfigPages::DrawImage(const DRAWITEMSTRUCT& item) const {
  const bool thumb = item.hwndItem == FControls[ciPictureThumb];
  if (!thumb && item.hwndItem != FControls[ciTransitionPreview]) return false;
  const TBitmap& bitmap = thumb ? FThumbnail : FPreviewFrame;
  const RECT& r = item.rcItem;
  // The saver's background round the picture, as the show has it.
  const TPixel back = ColorToPixel(FForm.BackcolorCb);
  // TPixel holds 0x00RRGGBB, while a COLORREF is 0x00BBGGRR, so the three bytes are unpacked and
  // passed to RGB.
  SetDCBrushColor(item.hDC, RGB((back >> 16) & 0xFF, (back >> 8) & 0xFF, back & 0xFF));
  // Centred: a 160x120 bitmap in a 200x150 control sits at left+20, top+15.
  const int x = r.left + (r.right - r.left - bitmap.Width()) / 2;
  const int y = r.top + (r.bottom - r.top - bitmap.Height()) / 2;
  const int saved = SaveDC(item.hDC);
  // The bitmap's area is clipped out of the fill so it is not painted twice; with an empty bitmap
  // the whole control is filled.
  if (!bitmap.IsEmpty()) ExcludeClipRect(item.hDC, x, y, x + bitmap.Width(), y + bitmap.Height());
  FillRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  // Restores the clip before the blit, which would otherwise be clipped away itself.
  RestoreDC(item.hDC, saved);
  if (bitmap.IsEmpty()) return true;
  // Both are 32-bit words 0x00RRGGBB, rows top-down.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = bitmap.Width();
  // A negative height marks the rows as top-down.
  info.bmiHeader.biHeight = -bitmap.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(item.hDC, x, y, static_cast<DWORD>(bitmap.Width()),
                    static_cast<DWORD>(bitmap.Height()), 0, 0, 0,
                    static_cast<UINT>(bitmap.Height()), bitmap.Data(), &info, DIB_RGB_COLORS);
  return true;
}

// FFilling makes Notify ignore the item changes this causes, and redraw is off while rows change;
// surplus rows are deleted from the end, and the rest are set with callback text, the row's note
// and its enabled tick.
void TWin32ConfigPages::FillList(const TListBinding& b) {
  HWND list = FControls[b.List];
  const TListPage& page = FForm.*b.Page;
  FFilling = true;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  while (ListView_GetItemCount(list) > static_cast<int>(page.Rows().size()))
    ListView_DeleteItem(list, ListView_GetItemCount(list) - 1);
  for (size_t i = 0; i < page.Rows().size(); ++i) {
    const TListRow& row = page.Rows()[i];
    // The path is shortened to the column when shown.
    SetRow(list, static_cast<int>(i), nullptr, WideText(RowNote(row)), row.Entry.Enabled);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  FFilling = false;
}

void TWin32ConfigPages::FillStyles() {
  HWND list = FControls[ciTransitionList];
  const TTransitionsPage& page = FForm.TransitionsPage;
  FFilling = true;
  // Row index is the style number less FirstStyle; a style that can't be ticked gets a suffix on
  // its label.
  for (int n = TTransitionsPage::FirstStyle; n <= TTransitionsPage::LastStyle; ++n) {
    std::string label = StyleLabel(n);
    if (!TTransitionsPage::Tickable(n)) label += "  (cannot be chosen)";
    // The tick comes from the model's Ticked, not from what the user clicked.
    SetRow(list, n - TTransitionsPage::FirstStyle, WideText(label).c_str(), L"", page.Ticked(n));
  }
  FFilling = false;
}

// Walks the selected items from -1 onward, so the rows come out in ascending order.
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
  // Clamped to the last row: after removing the last of five rows, row 4 becomes row 3.
  const int index = std::min(static_cast<int>(row), count - 1);
  // Index -1 clears selection and focus on every row first, so just one row is left selected.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, index, FALSE);
}

void TWin32ConfigPages::Edited(const TListBinding& b) {
  FForm.ListsEdited();
  if (FOnEdited) FOnEdited();
  // The preview plays the list's pictures.
  if (b.Pictures) LoadPreviewPictures(false);
}

// After folders get a trailing backslash, new rows are appended, so the first of them sits at
// `before`; when Add reports none added, the list, selection and notices stay as they were.
void TWin32ConfigPages::AddPaths(const TListBinding& b, std::vector<std::string> paths) {
  // A folder is marked as Windows writes it, with a backslash.
  for (std::string& path : paths)
    if (!path.empty() && !EndsWithSlash(path) && DirectoryExists(path)) path += '\\';
  TListPage& page = FForm.*b.Page;
  const size_t before = page.Rows().size();
  if (page.Add(paths) == 0) return;
  FillList(b);
  Select(FControls[b.List], before);
  Edited(b);
}

void TWin32ConfigPages::AddFromDialog(const TListBinding& b, bool folders) {
  IFileOpenDialog* raw = nullptr;
  // Any failure here or below (no COM on this thread, a cancelled dialog) simply adds nothing.
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&raw))))
    return;
  const TComPtr<IFileOpenDialog> dialog(raw);
  DWORD options = 0;
  dialog->GetOptions(&options);
  // Folder picking gets no file filter; the filter below applies only when picking files.
  dialog->SetOptions(options | FOS_ALLOWMULTISELECT | FOS_FORCEFILESYSTEM |
                     (folders ? DWORD{FOS_PICKFOLDERS} : DWORD{0}));
  if (!folders) {
    const COMDLG_FILTERSPEC filter{b.Pictures ? L"Pictures" : L"Songs (MP3, WAV, MIDI)",
                                   b.Pictures ? PictureMasks : SongMasks};
    dialog->SetFileTypes(1, &filter);
  }
  dialog->SetTitle(folders ? L"Add folder" : b.Pictures ? L"Add pictures" : L"Add songs");
  // Shown over the list's top-level window.
  if (FAILED(dialog->Show(GetAncestor(FControls[b.List], GA_ROOT)))) return;
  IShellItemArray* rawItems = nullptr;
  if (FAILED(dialog->GetResults(&rawItems))) return;
  const TComPtr<IShellItemArray> items(rawItems);
  DWORD count = 0;
  items->GetCount(&count);
  std::vector<std::string> paths;
  for (DWORD i = 0; i < count; ++i) {
    IShellItem* rawItem = nullptr;
    // Items that fail, or have no file-system path, are skipped, not fatal.
    if (FAILED(items->GetItemAt(i, &rawItem))) continue;
    const TComPtr<IShellItem> item(rawItem);
    wchar_t* name = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name))) continue;
    const std::unique_ptr<wchar_t, TCoFree> owned(name);
    paths.push_back(Utf8FromWide(name));
  }
  AddPaths(b, paths);
}

// Every binding whose list lies on the dropped-on sheet reads the whole drop; DragFinish runs
// once, after all of them, since the handle is invalid after it.
void TWin32ConfigPages::Dropped(TControlId page, HDROP drop) {
  for (const TListBinding& b : ListBindings()) {
    if (ControlLayout(b.List).Parent != page) continue;
    std::vector<std::string> paths;
    // Index 0xFFFFFFFF asks for the number of files; a null buffer then asks for a name's length
    // without its terminator, hence the +1 and the resize to the length copied.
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

void TWin32ConfigPages::RemoveSelected(const TListBinding& b) {
  HWND list = FControls[b.List];
  const std::vector<size_t> rows = Selected(list);
  if (rows.empty()) return;
  (FForm.*b.Page).Remove(rows);
  FillList(b);
  // Selects the first removed index, which now holds the entry that followed, clamped to the last
  // row.
  Select(list, rows.front());
  Edited(b);
}

// True when the id is one of the page buttons; false lets the caller handle it.
bool TWin32ConfigPages::Command(TControlId id) {
  for (const TListBinding& b : ListBindings()) {
    TListPage& page = FForm.*b.Page;
    HWND list = FControls[b.List];
    if (id == b.AddFiles || id == b.AddFolder) {
      AddFromDialog(b, id == b.AddFolder);
    } else if (id == b.Remove) {
      RemoveSelected(b);
    } else if (id == b.MoveUp || id == b.MoveDown) {
      const std::vector<size_t> rows = Selected(list);
      const bool up = id == b.MoveUp;
      // A move needs exactly one selected row; when the model refuses it (top or bottom row) the
      // click still counts as handled but nothing changes.
      if (rows.size() != 1 || !(up ? page.MoveUp(rows[0]) : page.MoveDown(rows[0]))) return true;
      FillList(b);
      // The selection follows the moved row.
      Select(list, up ? rows[0] - 1 : rows[0] + 1);
      Edited(b);
    } else {
      continue;
    }
    return true;
  }
  // Style buttons change only the transitions page and redraw its ticks; they don't go through
  // Edited.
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

bool TWin32ConfigPages::Notify(TControlId id, const NMHDR& header, LRESULT& result) {
  // For the three lists every notification counts as handled; result stays 0 unless custom draw
  // sets it.
  if (id != ciTransitionList && id != ciPictureList && id != ciMusicList) return false;
  result = 0;
  if (header.code == NM_CUSTOMDRAW) {
    result = CustomDraw(id, reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
    return true;
  }
  if (header.code == LVN_GETDISPINFOW || header.code == LVN_GETINFOTIPW) {
    ShowPath(id, header);
    return true;
  }
  if (header.code == LVN_KEYDOWN) {
    // Delete removes the selected entries, as the Remove button does.
    if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey != VK_DELETE) return true;
    for (const TListBinding& b : ListBindings())
      if (b.List == id) RemoveSelected(b);
    return true;
  }
  if (header.code != LVN_ITEMCHANGED) return true;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  // Changes while filling come from SetRow; iItem -1 means a change to all rows at once.
  if (FFilling || (change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return true;
  // The XOR leaves the state bits that flipped.
  const UINT changed = change.uNewState ^ change.uOldState;
  if ((changed & LVIS_SELECTED) != 0) {
    if (id == ciPictureList) StartThumbnail();
    // Only a row becoming selected sets the preview's style, its number being the row plus
    // FirstStyle.
    if (id == ciTransitionList && (change.uNewState & LVIS_SELECTED) != 0) {
      FForm.TransitionsPage.Selected = change.iItem + TTransitionsPage::FirstStyle;
      if (FPreviewShown) StartPreview();
    }
  }
  // Otherwise only a change of the check box (the state image) counts.
  if ((changed & LVIS_STATEIMAGEMASK) == 0) return true;
  // The state image index sits in bits 12 to 15; in a check-box list 1 is unticked and 2 ticked.
  const bool checked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
  const auto row = static_cast<size_t>(change.iItem);
  if (id == ciTransitionList) {
    // The model may refuse the tick, so FillStyles sets each box from the model again.
    FForm.TransitionsPage.SetTicked(change.iItem + TTransitionsPage::FirstStyle, checked);
    // A swing's box goes back off.
    FillStyles();
    return true;
  }
  for (const TListBinding& b : ListBindings()) {
    if (b.List != id) continue;
    (FForm.*b.Page).SetEnabled(row, checked);
    FillList(b);
    Edited(b);
  }
  return true;
}

// Answers both the display text of column 0 and the info tip with the row's path; the note column
// keeps its own stored text.
void TWin32ConfigPages::ShowPath(TControlId id, const NMHDR& header) const {
  const bool tip = header.code == LVN_GETINFOTIPW;
  int index = 0;
  wchar_t* out = nullptr;
  int room = 0;
  if (tip) {
    const auto& info = reinterpret_cast<const NMLVGETINFOTIPW&>(header);
    index = info.iItem;
    out = info.pszText;
    room = info.cchTextMax;
  } else {
    const auto& info = reinterpret_cast<const NMLVDISPINFOW&>(header);
    if ((info.item.mask & LVIF_TEXT) == 0 || info.item.iSubItem != 0) return;
    index = info.item.iItem;
    out = info.item.pszText;
    room = info.item.cchTextMax;
  }
  const TListPage* page = nullptr;
  for (const TListBinding& b : ListBindings())
    if (b.List == id) page = &(FForm.*b.Page);
  if (page == nullptr || out == nullptr || room <= 0 || index < 0 ||
      static_cast<size_t>(index) >= page->Rows().size())
    return;
  std::wstring text = WideText(page->Rows()[static_cast<size_t>(index)].Entry.Path);
  if (!tip) {
    // Shortened in its middle, so that the file's name stays in sight (the
    // tip shows it whole).
    HWND list = FControls[id];
    RECT cell{};
    ListView_GetSubItemRect(list, index, 0, LVIR_LABEL, &cell);
    const HDC dc = GetDC(list);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    // Room for the ellipsis that DrawText writes into the string.
    text.append(4, L'\0');
    // Only measures (DT_CALCRECT) in a rect 6 px narrower than the cell; DT_MODIFYSTRING writes
    // the shortened path into the buffer, which needs the four extra characters appended above.
    RECT r{0, 0, std::max<LONG>(cell.right - cell.left - 6, 1), 1};
    DrawTextExW(dc, text.data(), -1, &r,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_MODIFYSTRING,
                nullptr);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    // The shortened text ends at the first null, so the padding is cut off.
    text.resize(wcslen(text.c_str()));
  }
  // Copies at most room-1 characters plus a terminator: with room 260, at most 259.
  const size_t n = std::min(text.size(), static_cast<size_t>(room - 1));
  std::copy_n(text.begin(), n, out);
  out[n] = L'\0';
}

LRESULT TWin32ConfigPages::CustomDraw(TControlId id, const NMLVCUSTOMDRAW& draw) const {
  // Asking for per-item notifications at prepaint is what brings the item stage below.
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const auto row = static_cast<size_t>(draw.nmcd.dwItemSpec);
  // Entries the saver cannot find, and the styles no tick can enable, in the
  // system's colour for what cannot be used (it has its own value in high
  // contrast); the row's note says why.
  bool unusable = false;
  if (id == ciTransitionList) {
    unusable = !TTransitionsPage::Tickable(static_cast<int>(row) + TTransitionsPage::FirstStyle);
  } else {
    for (const TListBinding& b : ListBindings()) {
      const TListPage& page = FForm.*b.Page;
      if (b.List == id && row < page.Rows().size()) unusable = !page.Rows()[row].Status.Found;
    }
  }
  if (!unusable) return CDRF_DODEFAULT;
  // The notification's struct is the list view's to read back, so the text colour is written into
  // it and CDRF_NEWFONT makes the row use it.
  const_cast<NMLVCUSTOMDRAW&>(draw).clrText = GetSysColor(COLOR_GRAYTEXT);
  return CDRF_NEWFONT;
}
