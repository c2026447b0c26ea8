/*
 * Opens the GTK settings dialog for the form and blocks in GTK's main loop until the dialog
 * closes; it returns 1 when no display opens, else 0.
 */
#include <gtk/gtk.h>

#include <cstdio>

#include "app/linux/ConfigDialogView.h"
#include "config/DistributeConfigForm.h"
#include "platform/ConfigDialog.h"
#include "platform/gtk/GtkDialogStyle.h"

int RunConfigDialog(TDistributeConfigForm& form, int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "vorelsaver: cannot open the display\n");
    return 1;
  }
  InstallConfigDialogStyle();
  TConfigDialogView view(form);
  // Quitting the loop on close is what lets gtk_main below return.
  view.OnClosed = [] { gtk_main_quit(); };
  view.Show();
  gtk_main();
  return 0;
}
