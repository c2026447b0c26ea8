// The look of the settings dialog: a compact, flat dialog at 96 dpi whose
// controls fit the small boxes of the layout table.
#pragma once

#include <gtk/gtk.h>

#include "config/ConfigLayout.h"

// Style class on the dialog's window; every rule below is scoped to it.
constexpr const char* ConfigStyleClass = "vs-config";

// Installs the dialog's style sheet for the default screen (once).
void InstallConfigDialogStyle();
// Adds the style classes that give `widget` the text look `look`.
void ApplyTextLook(GtkWidget* widget, TTextLook look);
