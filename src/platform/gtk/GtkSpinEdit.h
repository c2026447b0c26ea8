// A compact integer spin edit (a number field with small up and down arrows)
// that fits the layout's 20-pixel boxes and shows four digits; GTK's own spin
// button needs more room for its buttons.
#pragma once

#include <gtk/gtk.h>

#include "config/DistributeConfigForm.h"

// The edit writes every change straight into `value`, which keeps it in range
// and must outlive the widget.
[[nodiscard]] GtkWidget* CreateSpinEdit(TSpinEditValue& value);
// Shows the number `value` holds now.
void RefreshSpinEdit(GtkWidget* spin);
// Takes text typed but not yet confirmed into `value` by the model's one
// rule (TSpinEditValue::Commit) and shows the result.
void CommitSpinEdit(GtkWidget* spin);
