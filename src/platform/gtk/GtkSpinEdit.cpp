/*
 * Builds a spin edit from a horizontal box holding a GtkEntry and two small drawn arrow buttons,
 * with the number kept in a TSpinEditValue owned by the caller. The value and entry pointers are
 * stored on the box as object data, so every handler reaches both from the box alone. Arrow clicks
 * and the Up and Down keys go through Step, which commits typed text first, then changes the value
 * and refreshes. Leaving the entry commits too. Parsing and range belong to the model; the widget
 * only shows Value() as decimal text.
 */
#include "platform/gtk/GtkSpinEdit.h"

#include <string>

namespace {

constexpr const char* ValueKey = "vs-spin-value";
constexpr const char* EntryKey = "vs-spin-entry";
constexpr int ArrowWidth = 12;

TSpinEditValue& ValueOf(GtkWidget* spin) {
  // The stored pointer is used as is, so this may only be called on boxes made by CreateSpinEdit
  // while their value is alive.
  return *static_cast<TSpinEditValue*>(g_object_get_data(G_OBJECT(spin), ValueKey));
}

GtkEntry* EntryOf(GtkWidget* spin) {
  return GTK_ENTRY(g_object_get_data(G_OBJECT(spin), EntryKey));
}

void Step(GtkWidget* spin, int delta) {
  // Committing first makes a step act on what is typed. If 12 is shown and 40 is typed, Up gives
  // 41 when the model accepts 40, not 13.
  CommitSpinEdit(spin);
  TSpinEditValue& value = ValueOf(spin);
  value.SetValue(value.Value() + delta);
  // The refresh shows the number the model actually kept, which may differ from the requested one.
  RefreshSpinEdit(spin);
}

gboolean DrawArrow(GtkWidget* area, cairo_t* cr, gpointer up) {
  const double w = gtk_widget_get_allocated_width(area);
  const double h = gtk_widget_get_allocated_height(area);
  const double cx = w / 2, cy = h / 2;
  // The draw handler's data is the spin box for the up arrow and null for the down arrow, so its
  // nullness picks the direction. The triangle is 6 pixels wide and 3 high, centred in the area;
  // its tip points up when dy is negative.
  const double dy = up != nullptr ? -1.5 : 1.5;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, cx - 3, cy - dy);
  cairo_line_to(cr, cx + 3, cy - dy);
  cairo_line_to(cr, cx, cy + dy);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Returning TRUE stops other draw handlers from running after this one.
  return TRUE;
}

GtkWidget* CreateArrowButton(GtkWidget* spin, bool up) {
  GtkWidget* button = gtk_button_new();
  // The button cannot take focus, so clicking an arrow leaves keyboard focus in the entry.
  gtk_widget_set_can_focus(button, FALSE);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, ArrowWidth, -1);
  g_signal_connect(area, "draw", G_CALLBACK(DrawArrow), up ? spin : nullptr);
  gtk_container_add(GTK_CONTAINER(button), area);
  gtk_widget_set_vexpand(button, TRUE);
  // The swapped connection passes the spin box, not the button, as the lambdas' only argument. The
  // unary plus turns the captureless lambdas into plain function pointers that G_CALLBACK can
  // cast.
  g_signal_connect_swapped(button, "clicked",
                           up ? G_CALLBACK(+[](GtkWidget* s) { Step(s, 1); })
                              : G_CALLBACK(+[](GtkWidget* s) { Step(s, -1); }),
                           spin);
  return button;
}

gboolean EntryKeyPressed(GtkWidget*, GdkEventKey* event, GtkWidget* spin) {
  // Up and Down, on the main keys or the keypad, step the value and return TRUE so that the entry
  // does not act on them as well. All other keys go to the entry.
  if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_KP_Up) {
    Step(spin, 1);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Down || event->keyval == GDK_KEY_KP_Down) {
    Step(spin, -1);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

GtkWidget* CreateSpinEdit(TSpinEditValue& value) {
  GtkWidget* spin = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(spin), "vs-spin");
  GtkWidget* entry = gtk_entry_new();
  // A width of one character lets the entry shrink to the layout's box instead of asking for GTK's
  // default width.
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_DIGITS);
  // Pressing Enter in the entry activates the window's default button.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_box_pack_start(GTK_BOX(spin), entry, TRUE, TRUE, 0);
  // Only a pointer is stored and nothing here frees it, which is why the value must outlive the
  // widget.
  g_object_set_data(G_OBJECT(spin), ValueKey, &value);
  g_object_set_data(G_OBJECT(spin), EntryKey, entry);

  GtkWidget* arrows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(arrows), CreateArrowButton(spin, true), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(arrows), CreateArrowButton(spin, false), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(spin), arrows, FALSE, FALSE, 0);

  g_signal_connect(entry, "key-press-event", G_CALLBACK(EntryKeyPressed), spin);
  // Returning FALSE lets GTK carry on with its own focus-out handling.
  g_signal_connect_swapped(entry, "focus-out-event", G_CALLBACK(+[](GtkWidget* s) {
                             CommitSpinEdit(s);
                             return FALSE;
                           }),
                           spin);
  RefreshSpinEdit(spin);
  return spin;
}

void RefreshSpinEdit(GtkWidget* spin) {
  gtk_entry_set_text(EntryOf(spin), std::to_string(ValueOf(spin).Value()).c_str());
}

void CommitSpinEdit(GtkWidget* spin) {
  // Whatever text was typed, the entry ends up showing the value the model kept.
  ValueOf(spin).Commit(gtk_entry_get_text(EntryOf(spin)));
  RefreshSpinEdit(spin);
}
