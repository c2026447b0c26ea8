/*
 * Builds the settings dialog's GTK window from the layout table, one widget per control id in
 * FWidgets, placed at layout positions in fixed containers or packed into memo pages. Check boxes,
 * the colour combo, OK, Cancel and the window's close and destroy signals feed the form model.
 * LoadFromModel and SyncChecks write the model back into the widgets while FLoading mutes the
 * signals this raises. List pages, transitions and previews go to TConfigPagesView, which shares
 * FWidgets. However the window goes, its destroy handler clears FWindow and calls OnClosed.
 */
#include "app/linux/ConfigDialogView.h"

#include <algorithm>
#include <string>

#include "app/linux/ConfigPagesView.h"
#include "config/ConfigBindings.h"
#include "config/WebLink.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/GtkColorCombo.h"
#include "platform/gtk/GtkDialogStyle.h"
#include "platform/gtk/GtkSpinEdit.h"
#include "platform/gtk/GtkText.h"

namespace {

// Windows and pages are where Place stops climbing the parent chain; any other parent adds its
// offset.
bool IsContainerKind(TControlKind kind) {
  return kind == ckWindow || kind == ckPage;
}

// Link texts come from the settings file; only web addresses are handed to
// the desktop, so a path or a program name is shown but never opened.
gboolean OnActivateLink(GtkLabel*, gchar* uri, gpointer) {
  const std::string address = WebAddressToOpen(uri);
  if (!address.empty()) g_app_info_launch_default_for_uri(address.c_str(), nullptr, nullptr);
  // TRUE marks the link as handled, so GTK does not open the uri itself.
  return TRUE;
}

void SetLinkText(GtkWidget* label, const std::string& text) {
  // Empty text gets a plain empty label rather than a link with nothing to click.
  if (text.empty()) {
    gtk_label_set_text(GTK_LABEL(label), "");
    return;
  }
  // The text is escaped into both the address and the shown words, so markup characters in it show
  // as text.
  const TGString markup(
      g_markup_printf_escaped("<a href=\"%s\">%s</a>", text.c_str(), text.c_str()));
  gtk_label_set_markup(GTK_LABEL(label), markup.get());
}

// A page whose only content is a memo shows the memo across the whole page.
bool PageHoldsMemo(TControlId page) {
  // Looks through the whole layout for a memo whose parent is this page.
  for (const TControlLayout& c : ConfigLayout())
    if (c.Parent == page && c.Kind == ckMemo) return true;
  return false;
}

GtkWidget* CreateMemo() {
  // A read-only, word-wrapping text view in a scroller that never scrolls sideways, only down.
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  GtkWidget* text = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(text), 2);
  gtk_container_add(GTK_CONTAINER(scroller), text);
  return scroller;
}

GtkWidget* CreatePanel(const TControlLayout& c) {
  // A sunken frame around a caption label, both drawn in the control's text look.
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
  ApplyTextLook(frame, c.Look);
  GtkWidget* label = gtk_label_new(c.Caption);
  ApplyTextLook(label, c.Look);
  gtk_container_add(GTK_CONTAINER(frame), label);
  return frame;
}

}  // namespace

TConfigDialogView::TConfigDialogView(TDistributeConfigForm& form) : FForm(form) {
  // The form's own layout entry gives the window's title and the fixed client's size; the window
  // cannot be resized, so that size holds.
  const TControlLayout& w = ControlLayout(ciDistributeConfigForm);
  FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(FWindow), w.Caption);
  gtk_window_set_resizable(GTK_WINDOW(FWindow), FALSE);
  gtk_window_set_position(GTK_WINDOW(FWindow), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(FWindow), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(FWindow), ConfigStyleClass);
  GtkWidget* client = gtk_fixed_new();
  gtk_widget_set_size_request(client, w.Bounds.Width(), w.Bounds.Height());
  gtk_container_add(GTK_CONTAINER(FWindow), client);
  // The client is stored under the form's id, so controls whose parent is the form are put into
  // it.
  FWidgets[ciDistributeConfigForm] = client;

  // Parents come before their children in the layout: Place looks up the parent's widget,
  // CreatePage needs the notebook, and a second radio button needs its group's first.
  for (const TControlLayout& c : ConfigLayout()) {
    if (c.Id == ciDistributeConfigForm) continue;
    GtkWidget* widget = CreateControl(c);
    FWidgets[c.Id] = widget;
    Place(widget, c);
  }
  // FitMakerLink measures with Label4's font and Connect reaches every widget, so both wait until
  // all exist; the pages view reads FWidgets too and has SyncChecks run after each list edit.
  FitMakerLink();
  Connect();
  FPages = std::make_unique<TConfigPagesView>(FForm, FWidgets, [this] { SyncChecks(); });
}

TConfigDialogView::~TConfigDialogView() {
  // OnClosed is cleared first so the destroy handler does not call the owner while this is being
  // torn down; the pages view goes before the window, stopping its timer and tasks while the
  // widgets still exist.
  OnClosed = nullptr;
  FPages.reset();
  if (FWindow != nullptr) gtk_widget_destroy(FWindow);
}

GtkWidget* TConfigDialogView::CreateControl(const TControlLayout& c) {
  const std::string caption = MnemonicToGtk(c.Caption);
  switch (c.Kind) {
    case ckPanel:
      return CreatePanel(c);
    case ckPageControl:
      return gtk_notebook_new();
    case ckPage:
      return CreatePage(c);
    case ckButton:
      return gtk_button_new_with_mnemonic(caption.c_str());
    case ckGroupBox:
      // An empty caption gives a frame with no label.
      return gtk_frame_new(c.Caption[0] != '\0' ? c.Caption : nullptr);
    case ckLabel:
      return CreateLabel(c);
    case ckColorCombo:
      return CreateColorCombo();
    case ckSpinEdit:
      // The starting value is the form field that the spin binding points at.
      return CreateSpinEdit(FForm.*FindSpinBinding(c.Id)->Value);
    case ckRadioButton: {
      // The second radio button of a group box joins the first one's group.
      GtkWidget* first = c.Id == ciStretchRadio     ? FWidgets[ciOriginalRadio]
                         : c.Id == ciRandomizeRadio ? FWidgets[ciNormalizeRadio]
                                                    : nullptr;
      // Any other radio button starts a group of its own.
      return gtk_radio_button_new_with_mnemonic_from_widget(
          first != nullptr ? GTK_RADIO_BUTTON(first) : nullptr, caption.c_str());
    }
    case ckCheckBox:
      return gtk_check_button_new_with_mnemonic(caption.c_str());
    case ckMemo:
      return CreateMemo();
    case ckListView:
      return CreateListControl();
    case ckImage:
      return CreateImageControl();
    case ckWindow:
      // The window is made by the constructor, whose loop skips its entry.
      break;
  }
  return nullptr;
}

GtkWidget* TConfigDialogView::CreateLabel(const TControlLayout& c) {
  GtkWidget* label = gtk_label_new(nullptr);
  ApplyTextLook(label, c.Look);
  // Aligned to the top left of its box.
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  if (c.Look == tlLink || c.Look == tlMakerLink) {
    SetLinkText(label, c.Caption);
    g_signal_connect(label, "activate-link", G_CALLBACK(OnActivateLink), nullptr);
  } else {
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), MnemonicToGtk(c.Caption).c_str());
  }
  if (!c.Bounds.IsEmpty()) {
    // Word-wrapped within its fixed box.
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // With a maximum of one character the label no longer asks for its text's full width, so it
    // wraps at the width that Place requests.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
  }
  return label;
}

GtkWidget* TConfigDialogView::CreatePage(const TControlLayout& c) {
  GtkWidget* page =
      PageHoldsMemo(c.Id) ? gtk_box_new(GTK_ORIENTATION_VERTICAL, 0) : gtk_fixed_new();
  // Pages join the notebook in layout order, so a page's index there is its position among the
  // pages, the index LoadFromModel selects by.
  gtk_notebook_append_page(GTK_NOTEBOOK(FWidgets[ciPageControl1]), page,
                           gtk_label_new_with_mnemonic(MnemonicToGtk(c.Caption).c_str()));
  return page;
}

// The maker's address sits in the blank of Label4's sentence. Where this
// desktop's font sets the words up to "(" wider than the layout expects, the
// address moves right so that it never covers the bracket.
void TConfigDialogView::FitMakerLink() {
  const TControlLayout& sentence = ControlLayout(ciLabel4);
  const TControlLayout& link = ControlLayout(ci_TextWebsite);
  const std::string text = sentence.Caption;
  // The words up to and including the first "("; a sentence with no bracket gives npos + 1, which
  // wraps to 0, so nothing is measured and the width stays 0.
  const std::string words = text.substr(0, text.find('(') + 1);
  const TGObjectPtr<PangoLayout> layout(
      gtk_widget_create_pango_layout(FWidgets[ciLabel4], words.c_str()));
  int width = 0;
  pango_layout_get_pixel_size(layout.get(), &width, nullptr);
  constexpr int Gap = 2;
  // The link never moves left of its layout place: a sentence at 8 measuring 180 gives 190, so a
  // link laid out at 170 moves to 190, while one at 200 stays.
  const int left = std::max(link.Bounds.Left, sentence.Bounds.Left + width + Gap);
  // Moved within its layout parent, keeping its layout top.
  gtk_fixed_move(GTK_FIXED(FWidgets[link.Parent]), FWidgets[ci_TextWebsite], left, link.Bounds.Top);
}

// Group boxes draw as frames under their children: the children sit in the
// same page, offset by the group box's position, as the layout gives them.
void TConfigDialogView::Place(GtkWidget* widget, const TControlLayout& c) {
  // Pages are already in the notebook from CreatePage.
  if (c.Kind == ckPage) return;
  // A zero width leaves the widget at its natural size.
  if (c.Bounds.Width() > 0)
    gtk_widget_set_size_request(widget, c.Bounds.Width(), c.Bounds.Height());
  int x = c.Bounds.Left;
  int y = c.Bounds.Top;
  TControlId parent = c.Parent;
  // Group box offsets add up until a window or page is reached: a check box at (8, 16) in a group
  // box at (10, 40) on a page goes to (18, 56) in the page.
  while (!IsContainerKind(ControlLayout(parent).Kind)) {
    x += ControlLayout(parent).Bounds.Left;
    y += ControlLayout(parent).Bounds.Top;
    parent = ControlLayout(parent).Parent;
  }
  GtkWidget* container = FWidgets[parent];
  // Fixed containers take the summed position; a memo page is a vertical box, which the memo
  // fills.
  if (GTK_IS_FIXED(container))
    gtk_fixed_put(GTK_FIXED(container), widget, x, y);
  else
    gtk_box_pack_start(GTK_BOX(container), widget, TRUE, TRUE, 0);
}

void TConfigDialogView::Connect() {
  for (const TCheckBinding& b : CheckBindings()) {
    // The binding goes on the widget so the one shared handler can tell which check was toggled;
    // the handler only reads it.
    g_object_set_data(G_OBJECT(FWidgets[b.Id]), "vs-binding", const_cast<TCheckBinding*>(&b));
    g_signal_connect(FWidgets[b.Id], "toggled", G_CALLBACK(OnCheckToggled), this);
  }
  g_signal_connect(FWidgets[ciBackcolorCb], "changed", G_CALLBACK(OnColorChanged), this);

  // The unary plus turns each capture-free lambda into a plain function, and the swapped
  // connection hands it this.
  g_signal_connect_swapped(FWidgets[ci_BtnOK], "clicked",
                           G_CALLBACK(+[](TConfigDialogView* self) { self->OkClicked(); }), this);
  g_signal_connect_swapped(FWidgets[ciCancelButton], "clicked",
                           G_CALLBACK(+[](TConfigDialogView* self) {
                             self->FForm.Cancel();
                             self->CloseWindow();
                           }),
                           this);
  // The close box is Cancel: nothing is written.
  g_signal_connect_swapped(FWindow, "delete-event", G_CALLBACK(+[](TConfigDialogView* self) {
                             self->FForm.Cancel();
                             // FALSE lets GTK go on to destroy the window, which runs the destroy
                             // handler below.
                             return FALSE;
                           }),
                           this);
  g_signal_connect_swapped(FWindow, "destroy", G_CALLBACK(+[](TConfigDialogView* self) {
                             // Cleared so CloseWindow and the destructor do not destroy the window
                             // a second time.
                             self->FWindow = nullptr;
                             if (self->OnClosed) self->OnClosed();
                           }),
                           this);
  // Enter in the dialog activates OK.
  gtk_widget_set_can_default(FWidgets[ci_BtnOK], TRUE);
  gtk_window_set_default(GTK_WINDOW(FWindow), FWidgets[ci_BtnOK]);
}

void TConfigDialogView::OnCheckToggled(GtkToggleButton* button, TConfigDialogView* self) {
  // Toggles set by LoadFromModel or SyncChecks are not clicks.
  if (self->FLoading) return;
  const auto* binding =
      static_cast<const TCheckBinding*>(g_object_get_data(G_OBJECT(button), "vs-binding"));
  const bool active = gtk_toggle_button_get_active(button);
  // A radio button going off is its partner coming on, which GTK reports
  // next: syncing now would turn this one back on.
  if (binding->Rule == crRadio && !active) return;
  ClickCheck(self->FForm, *binding, active);
  // One click can change other checks through the form's rules, so every toggle is rewritten from
  // the model.
  self->SyncChecks();
}

void TConfigDialogView::OnColorChanged(GtkComboBox* combo, TConfigDialogView* self) {
  if (self->FLoading) return;
  // The colour goes straight into the form; nothing else is synced.
  self->FForm.BackcolorCb = ComboColor(GTK_WIDGET(combo));
}

void TConfigDialogView::Show() {
  // The form's show steps run before any widget reads it.
  FForm.Show();
  // Realise the pages first: a notebook only switches to a page it shows.
  gtk_widget_set_no_show_all(FWidgets[ciAlertLabel], TRUE);
  // Both are kept out of show_all; SyncChecks shows them only as the model's visibility flags say.
  gtk_widget_set_no_show_all(FWidgets[ciPicturesHint], TRUE);
  gtk_widget_show_all(FWidgets[ciDistributeConfigForm]);
  LoadFromModel();
  gtk_widget_show(FWindow);
}

namespace {

void SetToggle(GtkWidget* widget, const TCheckControl& control) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), control.Checked);
  gtk_widget_set_sensitive(widget, control.Enabled);
}

std::string JoinLines(const TStringList& lines) {
  std::string text;
  // Every line, the last included, ends in a newline; an empty list gives empty text.
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

void TConfigDialogView::LoadFromModel() {
  FLoading = true;
  const TDistributeConfigForm& f = FForm;
  // ActivePage is a notebook index, matching the order in which CreatePage added the pages.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(FWidgets[ciPageControl1]), f.ActivePage);
  gtk_label_set_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(FWidgets[ciTitlePanel]))),
                     ToUtf8(f.TitlePanel).c_str());
  gtk_label_set_text(GTK_LABEL(FWidgets[ciAuthorLabel]), ToUtf8(f.AuthorLabel).c_str());
  SetLinkText(FWidgets[ciWebsiteLabel], ToUtf8(f.WebsiteLabel));
  GtkWidget* memo = gtk_bin_get_child(GTK_BIN(FWidgets[ciMemo1]));
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(memo)),
                           ToUtf8(JoinLines(f.Memo1)).c_str(), -1);
  SetComboColor(FWidgets[ciBackcolorCb], f.BackcolorCb);
  for (const TSpinBinding& b : SpinBindings()) RefreshSpinEdit(FWidgets[b.Id]);
  FPages->Load();
  // FLoading is cleared before SyncChecks, which sets and clears it itself.
  FLoading = false;
  SyncChecks();
}

void TConfigDialogView::SyncChecks() {
  FLoading = true;
  // Each binding's check state, reached through its pointer to member, sets both the tick and
  // whether the widget can be used.
  for (const TCheckBinding& b : CheckBindings()) SetToggle(FWidgets[b.Id], FForm.*b.Control);
  gtk_widget_set_visible(FWidgets[ciAlertLabel], FForm.AlertLabelVisible);
  gtk_widget_set_visible(FWidgets[ciPicturesHint], FForm.PicturesHintVisible);
  FLoading = false;
}

void TConfigDialogView::OkClicked() {
  // Text typed into a spin edit counts even before it loses the focus.
  for (const TSpinBinding& b : SpinBindings()) CommitSpinEdit(FWidgets[b.Id]);
  // Ok either closes or gives an error; on error a modal message titled like the dialog is shown
  // and the window stays open.
  const auto result = FForm.Ok();
  if (result.Closed) {
    CloseWindow();
    return;
  }
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(FWindow), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_OK, "%s", ToUtf8(result.Error).c_str());
  gtk_window_set_title(GTK_WINDOW(box), ToUtf8(FForm.TitlePanel).c_str());
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void TConfigDialogView::CloseWindow() {
  // Destroying runs the destroy handler, which clears FWindow and calls OnClosed.
  if (FWindow != nullptr) gtk_widget_destroy(FWindow);
}
