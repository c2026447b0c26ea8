/*
 * Builds the background-colour combo box on a list store with four columns: swatch, name, colour
 * value and custom flag. CreateColorCombo adds the named colours in order, so a named colour's row
 * index equals its index in NamedColors. SetComboColor first removes any custom row, then either
 * selects a named row or appends a single custom row after the named ones. ComboColor reads the
 * colour column of the active row.
 */
#include "platform/gtk/GtkColorCombo.h"

#include <string>

#include "config/NamedColors.h"
#include "platform/gtk/GObjectPtr.h"

namespace {

// These are the store's column indices, and colCount is the column count given to
// gtk_list_store_new, so the column types listed there must follow this order.
enum { colSwatch, colName, colColor, colCustom, colCount };

constexpr int SwatchWidth = 12;
constexpr int SwatchHeight = 10;

// A filled box with a dark outline, so that white and the page's grey still
// show as boxes.
TGObjectPtr<GdkPixbuf> MakeSwatch(TColor color) {
  TGObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, SwatchWidth, SwatchHeight));
  // The whole pixbuf is filled black, then a subpixbuf that shares its pixels is filled with the
  // colour. This leaves a one-pixel border, so a 12x10 swatch gets a 10x8 coloured inside.
  gdk_pixbuf_fill(pixbuf.get(), 0x000000FFu);
  TGObjectPtr<GdkPixbuf> inner(
      gdk_pixbuf_new_subpixbuf(pixbuf.get(), 1, 1, SwatchWidth - 2, SwatchHeight - 2));
  // The colour's pixel value is shifted above an opaque alpha byte, giving the RGBA word that
  // gdk_pixbuf_fill takes.
  gdk_pixbuf_fill(inner.get(), (ColorToPixel(color) << 8) | 0xFFu);
  return pixbuf;
}

void AppendColor(GtkListStore* store, const std::string& name, TColor color, bool custom) {
  GtkTreeIter iter;
  gtk_list_store_append(store, &iter);
  const auto swatch = MakeSwatch(color);
  // The store takes its own reference to the pixbuf and copies the name, so the local swatch can
  // be released on return.
  gtk_list_store_set(store, &iter, colSwatch, swatch.get(), colName, name.c_str(), colColor,
                     static_cast<guint>(color), colCustom, static_cast<gboolean>(custom), -1);
}

GtkListStore* Store(GtkWidget* combo) {
  return GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
}

void RemoveCustomEntries(GtkListStore* store) {
  GtkTreeIter iter;
  gboolean valid = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &iter);
  while (valid) {
    gboolean custom = FALSE;
    gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, colCustom, &custom, -1);
    // gtk_list_store_remove moves iter to the following row itself and returns FALSE after the
    // last row, so the iterator is only advanced past rows that are kept.
    valid = custom ? gtk_list_store_remove(store, &iter)
                   : gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &iter);
  }
}

}  // namespace

GtkWidget* CreateColorCombo() {
  // The combo keeps its own reference to the model. The local pointer drops the creation reference
  // on return, which leaves the widget as the owner.
  TGObjectPtr<GtkListStore> store(
      gtk_list_store_new(colCount, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_UINT, G_TYPE_BOOLEAN));
  for (const TNamedColor& c : NamedColors()) AppendColor(store.get(), c.Name, c.Color, false);
  GtkWidget* combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store.get()));

  GtkCellRenderer* swatch = gtk_cell_renderer_pixbuf_new();
  // The fixed size keeps every row's swatch cell at the pixbuf's 12x10.
  gtk_cell_renderer_set_fixed_size(swatch, SwatchWidth, SwatchHeight);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), swatch, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), swatch, "pixbuf", colSwatch);

  GtkCellRenderer* name = gtk_cell_renderer_text_new();
  // Long names end in an ellipsis instead of widening the box.
  g_object_set(name, "ellipsize", PANGO_ELLIPSIZE_END, "xpad", 2, "ypad", 0, nullptr);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), name, TRUE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), name, "text", colName);
  return combo;
}

void SetComboColor(GtkWidget* combo, TColor color) {
  GtkListStore* store = Store(combo);
  // Removing first keeps at most one custom row in the store, with the named rows at indices 0 to
  // size-1.
  RemoveCustomEntries(store);
  if (const auto index = NamedColorIndex(color)) {
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), static_cast<gint>(*index));
    return;
  }
  AppendColor(store, CustomColorName(color), color, true);
  // The custom row was just appended after the named rows, so its index equals the named count;
  // with 16 named colours it would be row 16.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), static_cast<gint>(NamedColors().size()));
}

TColor ComboColor(GtkWidget* combo) {
  GtkTreeIter iter;
  // With no active row, for instance before any SetComboColor, the result is clBlack.
  if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), &iter)) return clBlack;
  guint color = 0;
  gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &iter, colColor, &color, -1);
  return color;
}
