/*
 * Backs the settings dialog's list pages, transition-style list, picture thumbnail and transition
 * preview with GTK tree views and drawing areas. Each list binding gets a TList holding its view
 * and store. Button, key, tick and drop handlers change the bound TListPage, then refill or
 * refresh the store and report through ListEdited. Pictures load on GTask worker threads under the
 * shared FCancel, a generation count drops stale thumbnails, and a GLib timeout steps FPreview
 * into FPreviewFrame for the draw handler. Load fills everything after construction; destruction
 * cancels the tasks and stops the timer.
 */
#include "app/linux/ConfigPagesView.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "base/Paths.h"
#include "base/StrUtil.h"
#include "music/MusicSet.h"
#include "platform/gtk/GtkText.h"
#include "shell/MediaLists.h"
#include "show/RunVorelscreen.h"
#include "system/Files.h"
#include "vorelscreen/FittedPicture.h"

namespace {

// Column indices of every store that NewStore makes, in the order of its types; coCount is the
// number of columns.
enum TColumn { coTicked, coText, coNote, coTickable, coNoteColor, coCount };

// Key under which CreateListControl keeps the tick renderer, so the pages can reach its toggled
// signal later.
constexpr const char* ToggleKey = "vs-toggle";
// Milliseconds between preview frames when the speed gives none.
constexpr guint FallbackDelay = 30;

// List controls are scrollers whose one child is the tree view.
GtkTreeView* TreeOf(GtkWidget* scroller) {
  return GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(scroller)));
}

GtkListStore* NewStore() {
  return gtk_list_store_new(coCount, G_TYPE_BOOLEAN, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN,
                            G_TYPE_STRING);
}

// A cairo surface over a bitmap's pixels: both are 32-bit words 0x00RRGGBB.
void PaintBitmap(cairo_t* cr, const TBitmap& bitmap, int width, int height) {
  if (bitmap.IsEmpty()) return;
  // The surface uses the bitmap's pixels in place, so it works only when cairo's row stride is
  // exactly 4 bytes a pixel; otherwise nothing is drawn.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, bitmap.Width());
  if (stride != bitmap.Width() * 4) return;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(bitmap.Data())),
      CAIRO_FORMAT_RGB24, bitmap.Width(), bitmap.Height(), stride);
  // Centred: a 150-wide bitmap in a 200-wide widget starts at 25; a larger bitmap gets a negative
  // offset and is cut on both sides.
  cairo_set_source_surface(cr, surface, (width - bitmap.Width()) / 2,
                           (height - bitmap.Height()) / 2);
  cairo_paint(cr);
  // The surface only wraps the pixels for this paint and is destroyed straight after.
  cairo_surface_destroy(surface);
}

TSize SizeOf(GtkWidget* widget) {
  // The constructor sets this pointer only on the thumbnail and preview widgets, the two this is
  // called for.
  const TControlLayout* c =
      static_cast<const TControlLayout*>(g_object_get_data(G_OBJECT(widget), "vs-layout"));
  return {c->Bounds.Width(), c->Bounds.Height()};
}

// The first picture a list entry gives: the file, or a folder's first.
// What a worker thread loads, and what it gives back.
struct TThumbJob {
  std::string Path;
  TSize Box;
  TPixel Background;
  bool Enlarge;
  bool Subfolders;
  // Copied from the generation count at start, so ThumbnailDone can recognise a stale result.
  unsigned Generation;
  TBitmap Result;
};

// Candidates go in; the worker fills First and Second, which the main loop reads once it is done.
struct TPreviewJob {
  TStringList Candidates;
  TSize Box;
  TPixel Background;
  bool Enlarge;
  TBitmap First, Second;
};

}  // namespace

GtkWidget* CreateListControl() {
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  GtkWidget* tree = gtk_tree_view_new();
  GtkTreeView* view = GTK_TREE_VIEW(tree);
  gtk_tree_view_set_headers_visible(view, FALSE);
  gtk_tree_view_set_enable_search(view, FALSE);

  GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
  // Ticks can be clicked and look enabled only where coTickable is set, so styles that cannot be
  // chosen show greyed.
  GtkTreeViewColumn* tick = gtk_tree_view_column_new_with_attributes(
      "", toggle, "active", coTicked, "activatable", coTickable, "sensitive", coTickable, nullptr);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  // Long paths lose their start, keeping the file name visible.
  g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_START, nullptr);
  GtkTreeViewColumn* name =
      gtk_tree_view_column_new_with_attributes("", text, "text", coText, nullptr);
  GtkCellRenderer* noteText = gtk_cell_renderer_text_new();
  GtkTreeViewColumn* note = gtk_tree_view_column_new_with_attributes(
      "", noteText, "text", coNote, "foreground", coNoteColor, nullptr);
  // Fixed sizes let a list of thousands of rows open without measuring each.
  for (auto [column, width] : {std::pair{tick, 24}, {name, 140}, {note, 80}}) {
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, width);
    gtk_tree_view_append_column(view, column);
  }
  // The name column takes any spare width.
  gtk_tree_view_column_set_expand(name, TRUE);
  // Fixed-height mode requires every column to use fixed sizing, which the loop above sets.
  gtk_tree_view_set_fixed_height_mode(view, TRUE);
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_MULTIPLE);
  // The renderer is stored without a reference; the column keeps it alive.
  g_object_set_data(G_OBJECT(tree), ToggleKey, toggle);
  gtk_container_add(GTK_CONTAINER(scroller), tree);
  return scroller;
}

GtkWidget* CreateImageControl() {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(area), "vs-image");
  return area;
}

TConfigPagesView::TConfigPagesView(TDistributeConfigForm& form, const TWidgets& widgets,
                                   std::function<void()> onEdited)
    : FForm(form),
      FWidgets(widgets),
      FOnEdited(std::move(onEdited)),
      FPreview(ControlLayout(ciTransitionPreview).Bounds.Width(),
               ControlLayout(ciTransitionPreview).Bounds.Height(), 0) {
  for (TControlId id : {ciPictureThumb, ciTransitionPreview})
    g_object_set_data(G_OBJECT(FWidgets[id]), "vs-layout",
                      const_cast<TControlLayout*>(&ControlLayout(id)));
  for (const TListBinding& b : ListBindings()) {
    GtkTreeView* view = TreeOf(FWidgets[b.List]);
    GtkListStore* store = NewStore();
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
    // Each TList owns the store reference that NewStore gave; the view adds its own, and the
    // destructor drops ours.
    FLists.push_back({&b, view, store});
  }
  // Connecting waits until FLists is complete: ConnectList stores pointers to its elements on
  // widgets, and a further push_back could move them.
  for (TList& list : FLists) ConnectList(list);
  ConnectTransitions();
}

TConfigPagesView::~TConfigPagesView() {
  // Cancelling first makes pending task callbacks return without touching this view.
  g_cancellable_cancel(FCancel.get());
  if (FPreviewTimer != 0) g_source_remove(FPreviewTimer);
  for (TList& list : FLists) g_object_unref(list.Store);
  if (FStyles != nullptr) g_object_unref(FStyles);
}

void TConfigPagesView::Load() {
  for (const TList& list : FLists) FillList(list);
  FillTransitions();
  LoadPreviewPictures();
}

// ---- the lists ----

void TConfigPagesView::FillList(const TList& list) {
  const TListPage& page = FForm.*list.Binding->Page;
  // Detached while filling: the view would otherwise react to every row.
  g_object_ref(list.Store);
  gtk_tree_view_set_model(list.View, nullptr);
  gtk_list_store_clear(list.Store);
  for (const TListRow& row : page.Rows()) {
    const std::string note = RowNote(row);
    // Rows whose file is not found get a dark red note; found rows keep the theme's colour.
    gtk_list_store_insert_with_values(list.Store, nullptr, -1, coTicked, row.Entry.Enabled, coText,
                                      ToUtf8(row.Entry.Path).c_str(), coNote, note.c_str(),
                                      coTickable, TRUE, coNoteColor,
                                      row.Status.Found ? nullptr : "#C00000", -1);
  }
  gtk_tree_view_set_model(list.View, GTK_TREE_MODEL(list.Store));
  // The reference taken before the detach is dropped once the view holds the store again.
  g_object_unref(list.Store);
}

void TConfigPagesView::RefreshNotes(const TList& list) {
  const TListPage& page = FForm.*list.Binding->Page;
  GtkTreeIter it;
  size_t i = 0;
  // Store rows and page rows are walked together and stop at the shorter, so this suits edits such
  // as ticking that keep the row count.
  for (gboolean more = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(list.Store), &it);
       more && i < page.Rows().size();
       more = gtk_tree_model_iter_next(GTK_TREE_MODEL(list.Store), &it), ++i) {
    const TListRow& row = page.Rows()[i];
    gtk_list_store_set(list.Store, &it, coTicked, row.Entry.Enabled, coNote, RowNote(row).c_str(),
                       coNoteColor, row.Status.Found ? nullptr : "#C00000", -1);
  }
}

std::vector<size_t> TConfigPagesView::SelectedRows(const TList& list) const {
  std::vector<size_t> rows;
  GList* paths =
      gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(list.View), nullptr);
  // The lists are flat, so a path's first index is its row.
  for (GList* p = paths; p != nullptr; p = p->next)
    rows.push_back(
        static_cast<size_t>(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(p->data))[0]));
  g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  return rows;
}

void TConfigPagesView::SelectRow(const TList& list, size_t row) {
  const size_t count = (FForm.*list.Binding->Page).Rows().size();
  if (count == 0) return;
  // Clamped to the last row: with 5 rows a request for 7 selects row 4, and an empty list selects
  // nothing.
  GtkTreePath* path =
      gtk_tree_path_new_from_indices(static_cast<gint>(std::min(row, count - 1)), -1);
  gtk_tree_view_set_cursor(list.View, path, nullptr, FALSE);
  gtk_tree_view_scroll_to_cell(list.View, path, nullptr, FALSE, 0, 0);
  gtk_tree_path_free(path);
}

void TConfigPagesView::ListEdited(const TList&) {
  FForm.ListsEdited();
  if (FOnEdited) FOnEdited();
}

void TConfigPagesView::AddPaths(TList& list, const std::vector<std::string>& paths) {
  TListPage& page = FForm.*list.Binding->Page;
  const size_t before = page.Rows().size();
  // Add reports how many paths it took; with none the list is left as it was and no edit is
  // reported.
  if (page.Add(paths) == 0) return;
  FillList(list);
  // Selects the row at the old length.
  SelectRow(list, before);
  ListEdited(list);
}

void TConfigPagesView::AddFromChooser(TList& list, bool folders) {
  const bool pictures = list.Binding->Pictures;
  const char* title = folders ? "Add folder" : pictures ? "Add pictures" : "Add songs";
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title, GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(list.View))),
      folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Add",
      "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), TRUE);
  // Where the list's last entry is, else the user's pictures or music, else home.
  const TListPage& page = FForm.*list.Binding->Page;
  std::string start;
  // The last entry's folder, used only while that folder still exists.
  if (!page.Rows().empty()) start = ExtractFilePath(page.Rows().back().Entry.Path);
  if (start.empty() || !DirectoryExists(start)) {
    const char* special =
        g_get_user_special_dir(pictures ? G_USER_DIRECTORY_PICTURES : G_USER_DIRECTORY_MUSIC);
    start = special != nullptr && DirectoryExists(special) ? special : g_get_home_dir();
  }
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start.c_str());
  if (!folders) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, pictures ? "Pictures" : "Songs (MP3, WAV, MIDI)");
    std::vector<std::string> extensions = PictureFileExtensions();
    // Song lists use SongExtensions in place of the picture extensions.
    if (!pictures) extensions.assign(std::begin(SongExtensions), std::end(SongExtensions));
    // Patterns match case by case; files come in every case.
    for (const std::string& ext : extensions) {
      // Each extension is added as listed and in lower case, so an upper-case entry matches files
      // in either case.
      gtk_file_filter_add_pattern(filter, ("*" + ext).c_str());
      const TGString lower(g_ascii_strdown(ext.c_str(), -1));
      gtk_file_filter_add_pattern(filter, ("*" + std::string(lower.get())).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  }
  // The native dialog runs modally until it is closed.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* f = files; f != nullptr; f = f->next)
      paths.emplace_back(static_cast<char*>(f->data));
    // The returned names are owned here and freed with g_free.
    g_slist_free_full(files, g_free);
    AddPaths(list, paths);
  }
  g_object_unref(chooser);
}

void TConfigPagesView::ToggleRows(TList& list, const std::vector<size_t>& rows) {
  (FForm.*list.Binding->Page).Toggle(rows);
  // Notes are rewritten in place rather than refilled, so the selection and scroll position stay.
  RefreshNotes(list);
  ListEdited(list);
}

void TConfigPagesView::RemoveSelected(TList& list) {
  const std::vector<size_t> rows = SelectedRows(list);
  if (rows.empty()) return;
  (FForm.*list.Binding->Page).Remove(rows);
  FillList(list);
  // The selection moves to the lowest removed index, which SelectRow clamps if the list got
  // shorter.
  SelectRow(list, *std::min_element(rows.begin(), rows.end()));
  ListEdited(list);
}

void TConfigPagesView::MoveSelected(TList& list, bool up) {
  const std::vector<size_t> rows = SelectedRows(list);
  // Moving needs exactly one selected row; a false result from the page leaves everything as it
  // was.
  if (rows.size() != 1) return;
  TListPage& page = FForm.*list.Binding->Page;
  if (!(up ? page.MoveUp(rows[0]) : page.MoveDown(rows[0]))) return;
  FillList(list);
  SelectRow(list, up ? rows[0] - 1 : rows[0] + 1);
  ListEdited(list);
}

void TConfigPagesView::ConnectList(TList& list) {
  const TListBinding& b = *list.Binding;
  // Each button's action as a plain function pointer, which capture-free lambdas convert to.
  struct TButton {
    TControlId Id;
    void (*Run)(TConfigPagesView*, TList&);
  };
  const TButton buttons[] = {
      {b.AddFiles, [](TConfigPagesView* v, TList& l) { v->AddFromChooser(l, false); }},
      {b.AddFolder, [](TConfigPagesView* v, TList& l) { v->AddFromChooser(l, true); }},
      {b.Remove, [](TConfigPagesView* v, TList& l) { v->RemoveSelected(l); }},
      {b.MoveUp, [](TConfigPagesView* v, TList& l) { v->MoveSelected(l, true); }},
      {b.MoveDown, [](TConfigPagesView* v, TList& l) { v->MoveSelected(l, false); }},
  };
  for (const TButton& button : buttons) {
    // ciControlCount stands for a button this binding lacks.
    if (button.Id == ciControlCount) continue;
    GtkWidget* widget = FWidgets[button.Id];
    // One handler serves every button: the action and the list it works on are stored on the
    // widget itself, the list pointing into FLists.
    g_object_set_data(G_OBJECT(widget), "vs-run", reinterpret_cast<gpointer>(button.Run));
    g_object_set_data(G_OBJECT(widget), "vs-list", &list);
    g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkWidget* w, TConfigPagesView* self) {
                       const auto run = reinterpret_cast<void (*)(TConfigPagesView*, TList&)>(
                           g_object_get_data(G_OBJECT(w), "vs-run"));
                       run(self, *static_cast<TList*>(g_object_get_data(G_OBJECT(w), "vs-list")));
                     }),
                     this);
  }

  GtkWidget* tree = GTK_WIDGET(list.View);
  g_object_set_data(G_OBJECT(tree), "vs-list", &list);
  // The tick renderer's signal gets the tree as user data; the view and list are read back from
  // the tree, and "vs-view" is set just below, before any tick can be clicked.
  g_signal_connect(g_object_get_data(G_OBJECT(tree), ToggleKey), "toggled",
                   G_CALLBACK(+[](GtkCellRendererToggle*, gchar* path, GtkWidget* t) {
                     auto* self =
                         static_cast<TConfigPagesView*>(g_object_get_data(G_OBJECT(t), "vs-view"));
                     auto& l = *static_cast<TList*>(g_object_get_data(G_OBJECT(t), "vs-list"));
                     // In a flat list the path string is the row index, so "3" ticks row 3.
                     self->ToggleRows(l, {static_cast<size_t>(std::atoi(path))});
                   }),
                   tree);
  g_object_set_data(G_OBJECT(tree), "vs-view", this);
  // Space ticks and unticks the selected rows, Delete removes them.
  g_signal_connect(
      tree, "key-press-event",
      G_CALLBACK(+[](GtkWidget* t, GdkEventKey* event, TConfigPagesView* self) -> gboolean {
        auto& l = *static_cast<TList*>(g_object_get_data(G_OBJECT(t), "vs-list"));
        if (event->keyval == GDK_KEY_space) {
          // Space flips every selected row at once.
          self->ToggleRows(l, self->SelectedRows(l));
          return TRUE;
        }
        if (event->keyval == GDK_KEY_Delete || event->keyval == GDK_KEY_KP_Delete) {
          self->RemoveSelected(l);
          return TRUE;
        }
        // Other keys go on to the tree's own handling.
        return FALSE;
      }),
      this);

  // Files and folders dropped from the file manager.
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  // Default handling covers highlighting, accepting the drop and finishing it.
  gtk_drag_dest_set(tree, GTK_DEST_DEFAULT_ALL, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(tree, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* t, GdkDragContext*, gint, gint, GtkSelectionData* data,
                                  guint, guint, TConfigPagesView* self) {
                     auto& l = *static_cast<TList*>(g_object_get_data(G_OBJECT(t), "vs-list"));
                     std::vector<std::string> paths;
                     gchar** uris = gtk_selection_data_get_uris(data);
                     for (gchar** u = uris; u != nullptr && *u != nullptr; ++u) {
                       const TGString name(g_filename_from_uri(*u, nullptr, nullptr));
                       // A uri that is not a local file gives no name and is skipped.
                       if (!name) continue;
                       const std::string path = name.get();
                       // What the saver cannot use stays out: other files, and folders in
                       // the music list, which the saver does not search.
                       const bool fits = l.Binding->Pictures
                                             ? DirectoryExists(path) || IsPictureFileName(path)
                                             : IsSongFileName(path) && FileExists(path);
                       if (fits) paths.push_back(path);
                     }
                     g_strfreev(uris);
                     self->AddPaths(l, paths);
                   }),
                   this);

  if (b.Pictures) {
    // Only picture lists drive the thumbnail, from their selection.
    g_signal_connect_swapped(gtk_tree_view_get_selection(list.View), "changed",
                             G_CALLBACK(+[](TConfigPagesView* self) { self->StartThumbnail(); }),
                             this);
  }
}

// ---- the thumbnail ----

void TConfigPagesView::StartThumbnail() {
  // Every selection change starts a new generation, even one that ends with no picture, so any
  // older job's result is ignored.
  const unsigned generation = ++FThumbGeneration;
  const TList& list = FLists.front();
  const std::vector<size_t> rows = SelectedRows(list);
  const TListPage& page = FForm.PicturesPage;
  FThumbnail = TBitmap();
  // The old thumbnail is cleared at once, before it is known whether a new one will come.
  gtk_widget_queue_draw(FWidgets[ciPictureThumb]);
  // A thumbnail is made only for a single selected row that still exists in the page and whose
  // file was found.
  if (rows.size() != 1 || rows[0] >= page.Rows().size()) return;
  const TListRow& row = page.Rows()[rows[0]];
  if (!row.Status.Found) return;
  std::string path = row.Entry.Path;
  // ResolveMediaEntry may rewrite the path; false means there is nothing to load.
  if (!ResolveMediaEntry(page.Paths(), path)) return;
  // The job holds copies of everything the worker needs, so the worker never reads the form.
  auto job = std::make_unique<TThumbJob>(TThumbJob{path,
                                                   SizeOf(FWidgets[ciPictureThumb]),
                                                   ColorToPixel(FForm.BackcolorCb),
                                                   FForm.StretchRadio.Checked,
                                                   page.Subfolders(),
                                                   generation,
                                                   {}});
  GTask* task = g_task_new(
      nullptr, FCancel.get(),
      +[](GObject*, GAsyncResult* result, gpointer self) {
        GTask* t = G_TASK(result);
        // The completion runs on the main loop; a cancelled FCancel means the view is being
        // destroyed.
        if (g_cancellable_is_cancelled(g_task_get_cancellable(t))) return;
        auto* j = static_cast<TThumbJob*>(g_task_get_task_data(t));
        static_cast<TConfigPagesView*>(self)->ThumbnailDone(std::move(j->Result), j->Generation);
      },
      this);
  // The task owns the job and deletes it when the task is finalised.
  g_task_set_task_data(task, job.release(), [](gpointer j) { delete static_cast<TThumbJob*>(j); });
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    auto* j = static_cast<TThumbJob*>(data);
    // Runs on a worker thread and touches only the job.
    j->Result = LoadEntryThumbnail(j->Path, j->Subfolders, j->Box, j->Enlarge, j->Background);
    g_task_return_boolean(t, TRUE);
  });
  // Only this reference is dropped; the running task holds its own until it completes.
  g_object_unref(task);
}

void TConfigPagesView::ThumbnailDone(TBitmap picture, unsigned generation) {
  // Only the last selection's picture counts.
  if (generation != FThumbGeneration) return;
  FThumbnail = std::move(picture);
  gtk_widget_queue_draw(FWidgets[ciPictureThumb]);
}

// ---- transitions ----

void TConfigPagesView::ConnectTransitions() {
  // The styles use the same columns as the file lists; the destructor drops this reference.
  FStyles = NewStore();
  GtkTreeView* view = TreeOf(FWidgets[ciTransitionList]);
  gtk_tree_view_set_model(view, GTK_TREE_MODEL(FStyles));
  // Browse mode keeps exactly one style selected, and that selection drives the preview.
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_BROWSE);
  g_signal_connect(g_object_get_data(G_OBJECT(view), ToggleKey), "toggled",
                   G_CALLBACK(+[](GtkCellRendererToggle*, gchar* path, TConfigPagesView* self) {
                     // Row index plus FirstStyle gives the style number, so path "0" is
                     // FirstStyle.
                     const int style = std::atoi(path) + TTransitionsPage::FirstStyle;
                     TTransitionsPage& page = self->FForm.TransitionsPage;
                     page.SetTicked(style, !page.Ticked(style));
                     // The rows already exist, so refilling only rewrites the ticks.
                     self->FillTransitions();
                   }),
                   this);
  g_signal_connect(
      view, "key-press-event",
      G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, TConfigPagesView* self) -> gboolean {
        if (event->keyval != GDK_KEY_space) return FALSE;
        TTransitionsPage& page = self->FForm.TransitionsPage;
        // Space flips the page's selected style, which the selection handler keeps in step with
        // the selected row.
        page.SetTicked(page.Selected, !page.Ticked(page.Selected));
        self->FillTransitions();
        return TRUE;
      }),
      this);
  g_signal_connect(gtk_tree_view_get_selection(view), "changed",
                   G_CALLBACK(+[](GtkTreeSelection* selection, TConfigPagesView* self) {
                     GtkTreeIter it;
                     GtkTreeModel* model = nullptr;
                     if (!gtk_tree_selection_get_selected(selection, &model, &it)) return;
                     GtkTreePath* path = gtk_tree_model_get_path(model, &it);
                     // The selected row becomes the style number, and the preview restarts with
                     // it.
                     self->FForm.TransitionsPage.Selected =
                         gtk_tree_path_get_indices(path)[0] + TTransitionsPage::FirstStyle;
                     gtk_tree_path_free(path);
                     self->StartPreview();
                   }),
                   this);
  struct TAction {
    TControlId Id;
    void (TTransitionsPage::*Run)();
  };
  // Static, so the pointers stored on the buttons stay valid as long as the program runs; the
  // const_cast is only for the untyped data slot.
  static constexpr TAction actions[] = {{ciAllStylesButton, &TTransitionsPage::All},
                                        {ciNoStylesButton, &TTransitionsPage::None},
                                        {ciDefaultStylesButton, &TTransitionsPage::Default}};
  for (const TAction& a : actions) {
    g_object_set_data(G_OBJECT(FWidgets[a.Id]), "vs-action", const_cast<TAction*>(&a));
    g_signal_connect(FWidgets[a.Id], "clicked",
                     G_CALLBACK(+[](GtkWidget* w, TConfigPagesView* self) {
                       const auto* action =
                           static_cast<const TAction*>(g_object_get_data(G_OBJECT(w), "vs-action"));
                       (self->FForm.TransitionsPage.*action->Run)();
                       self->FillTransitions();
                     }),
                     this);
  }
  for (TControlId id : {ciPictureThumb, ciTransitionPreview}) {
    g_signal_connect(
        FWidgets[id], "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, TConfigPagesView* self) {
          const int width = gtk_widget_get_allocated_width(w);
          const int height = gtk_widget_get_allocated_height(w);
          const TColor back = self->FForm.BackcolorCb;
          const TPixel p = ColorToPixel(back);
          // The form's colour is painted first from its 0x00RRGGBB pixel: 0x00336699 gives 0.2,
          // 0.4 and 0.6.
          cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0,
                               (p & 0xFF) / 255.0);
          cairo_paint(cr);
          // One handler serves both areas; the widget decides which bitmap goes on top.
          const bool thumb = w == self->FWidgets[ciPictureThumb];
          PaintBitmap(cr, thumb ? self->FThumbnail : self->FPreviewFrame, width, height);
          return TRUE;
        }),
        this);
  }
}

void TConfigPagesView::FillTransitions() {
  const TTransitionsPage& page = FForm.TransitionsPage;
  GtkTreeModel* model = GTK_TREE_MODEL(FStyles);
  GtkTreeIter it;
  // The rows are inserted once, on the first fill; later calls only update the ticks.
  if (gtk_tree_model_iter_n_children(model, nullptr) == 0) {
    for (int n = TTransitionsPage::FirstStyle; n <= TTransitionsPage::LastStyle; ++n) {
      const bool tickable = TTransitionsPage::Tickable(n);
      gtk_list_store_insert_with_values(FStyles, nullptr, -1, coText, StyleLabel(n).c_str(), coNote,
                                        tickable ? "" : "(cannot be chosen)", coTickable, tickable,
                                        -1);
    }
  }
  int n = TTransitionsPage::FirstStyle;
  // Store row i holds style FirstStyle + i.
  for (gboolean more = gtk_tree_model_get_iter_first(model, &it); more;
       more = gtk_tree_model_iter_next(model, &it), ++n)
    gtk_list_store_set(FStyles, &it, coTicked, page.Ticked(n), -1);
}

void TConfigPagesView::LoadPreviewPictures() {
  auto job = std::make_unique<TPreviewJob>();
  job->Candidates = FForm.ShownPictures();
  job->Box = SizeOf(FWidgets[ciTransitionPreview]);
  job->Background = ColorToPixel(FForm.BackcolorCb);
  job->Enlarge = FForm.StretchRadio.Checked;
  // The preview is rebuilt for the current box and colour before the candidates are checked, so
  // with no candidates it is never given pictures.
  FPreview = TTransitionPreview(job->Box.Width, job->Box.Height, job->Background);
  if (job->Candidates.empty()) return;
  GTask* task = g_task_new(
      nullptr, FCancel.get(),
      +[](GObject*, GAsyncResult* result, gpointer self) {
        GTask* t = G_TASK(result);
        if (g_cancellable_is_cancelled(g_task_get_cancellable(t))) return;
        auto* j = static_cast<TPreviewJob*>(g_task_get_task_data(t));
        // Nothing is passed on unless a second picture was loaded.
        if (j->Second.IsEmpty()) return;
        static_cast<TConfigPagesView*>(self)->PreviewPicturesDone(std::move(j->First),
                                                                  std::move(j->Second));
      },
      this);
  g_task_set_task_data(task, job.release(),
                       [](gpointer j) { delete static_cast<TPreviewJob*>(j); });
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    auto* j = static_cast<TPreviewJob*>(data);
    // Runs on a worker thread; both pictures land in the job.
    std::tie(j->First, j->Second) =
        LoadPicturePair(j->Candidates, j->Box, j->Enlarge, j->Background);
    g_task_return_boolean(t, TRUE);
  });
  g_object_unref(task);
}

void TConfigPagesView::PreviewPicturesDone(TBitmap first, TBitmap second) {
  FPreview.SetPictures(first, second);
  // A set timer means a preview is running, so it restarts with the new pictures; otherwise they
  // wait for the next style selection.
  if (FPreviewTimer != 0) StartPreview();
}

void TConfigPagesView::StartPreview() {
  const TSpeedTiming* timing = SpeedTiming(FForm.SpeedEdit.Value());
  // An unknown speed falls back to step 4 and FallbackDelay.
  FPreview.Start(FForm.TransitionsPage.Selected, timing != nullptr ? timing->Step : 4);
  // Any running timer is removed so only one drives the preview.
  if (FPreviewTimer != 0) g_source_remove(FPreviewTimer);
  // At least 15 ms between frames: a Delay of 10 becomes 15.
  const guint delay = timing != nullptr ? std::max<guint>(timing->Delay, 15) : FallbackDelay;
  FPreviewTimer = g_timeout_add(
      delay,
      +[](gpointer self) {
        return static_cast<TConfigPagesView*>(self)->PreviewTick() ? G_SOURCE_CONTINUE
                                                                   : G_SOURCE_REMOVE;
      },
      this);
}

bool TConfigPagesView::PreviewTick() {
  FPreviewFrame = FPreview.NextFrame();
  gtk_widget_queue_draw(FWidgets[ciTransitionPreview]);
  // Always true, so the timer runs until StartPreview replaces it or the destructor removes it.
  return true;
}
