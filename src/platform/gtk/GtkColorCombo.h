// The background-colour box: a colour swatch 12 pixels wide followed by the
// colour's name; a colour outside the named list shows as a custom entry.
#pragma once

#include <gtk/gtk.h>

#include "base/Color.h"

[[nodiscard]] GtkWidget* CreateColorCombo();
// Selects `color`, adding (or replacing) the custom entry when it has no name.
void SetComboColor(GtkWidget* combo, TColor color);
// The selected colour; black when nothing is selected.
[[nodiscard]] TColor ComboColor(GtkWidget* combo);
