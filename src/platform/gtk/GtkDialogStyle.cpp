/*
 * Gives the settings dialog its compact look through a single CSS provider for the default screen.
 * Every rule is scoped to windows carrying the vs-config class, so other GTK windows in the
 * process keep their theme even though the provider is screen-wide. InstallConfigDialogStyle adds
 * the provider once per process. ApplyTextLook adds to a single widget the class that the sheet's
 * label rules select for that look.
 */
#include "platform/gtk/GtkDialogStyle.h"

#include "platform/gtk/GObjectPtr.h"

namespace {

// Sizes are in pixels so that the dialog does not grow with the desktop's
// font setting: 8 points at 96 dpi are 10.667 pixels, 9 points are 12.
constexpr const char* StyleSheet = R"css(
window.vs-config, window.vs-config * {
  font-family: "MS Sans Serif", "Microsoft Sans Serif", Tahoma, Arial, "Liberation Sans",
    "Nimbus Sans", sans-serif;
  font-size: 10.667px;
  font-weight: normal;
}
window.vs-config notebook > stack { background-color: @theme_bg_color; }
window.vs-config notebook > header tab { min-height: 0; min-width: 0; padding: 2px 2px; }
window.vs-config notebook > header.top > tabs { margin: 0; }
window.vs-config button { min-height: 0; min-width: 0; padding: 0 4px; }
window.vs-config checkbutton, window.vs-config radiobutton { min-height: 0; padding: 0; }
window.vs-config check, window.vs-config radio {
  min-width: 11px; min-height: 11px; margin: 0 4px 0 0; padding: 0;
  border: 1px solid rgb(143, 143, 143); box-shadow: none;
}
window.vs-config frame > border {
  border: 1px solid rgb(143, 143, 143); border-radius: 0;
}
window.vs-config frame > label { margin: 0 2px; }
/* Spin edits take the page's colour, as flat controls do. */
window.vs-config box.vs-spin { border: 1px solid rgb(143, 143, 143); background-color: @theme_bg_color; }
window.vs-config box.vs-spin entry {
  min-height: 0; min-width: 0; padding: 0 2px; border: none; border-radius: 0;
  background-color: @theme_bg_color; box-shadow: none;
}
window.vs-config box.vs-spin button {
  min-height: 0; min-width: 0; padding: 0; border-radius: 0; box-shadow: none;
  border-width: 0 0 0 1px; border-color: rgb(143, 143, 143);
}
window.vs-config combobox button {
  padding: 0 2px; border: 1px solid rgb(143, 143, 143); border-radius: 0; box-shadow: none;
  background-image: none; background-color: white;
}
window.vs-config combobox arrow { min-width: 10px; min-height: 10px; }
window.vs-config textview, window.vs-config textview text { background-color: @theme_bg_color; }
/* Lowered outer bevel, raised inner bevel. */
window.vs-config frame.vs-title > border {
  border-width: 1px; border-style: solid;
  border-color: rgb(128, 128, 128) white white rgb(128, 128, 128);
  box-shadow: inset 1px 1px white, inset -1px -1px rgb(128, 128, 128);
}
window.vs-config label.vs-title {
  font-family: "Courier New", "Liberation Mono", "Nimbus Mono PS", monospace;
  font-size: 20px; font-weight: bold; color: black;
}
window.vs-config label.vs-bold { font-weight: bold; }
window.vs-config label.vs-alert { font-weight: bold; color: rgb(255, 0, 0); }
window.vs-config label.vs-dark-grey { color: rgb(38, 38, 38); }
window.vs-config label.vs-link, window.vs-config label.vs-maker-link { font-size: 12px; }
window.vs-config label.vs-link link, window.vs-config label.vs-link link:visited {
  color: rgb(0, 0, 255);
}
window.vs-config label.vs-maker-link link, window.vs-config label.vs-maker-link link:visited {
  color: rgb(47, 47, 255);
}
)css";

}  // namespace

void InstallConfigDialogStyle() {
  // The static flag makes every later call return at once, even if the default screen has changed
  // since. The flag is set before the provider is built, so a sheet that fails to load is not
  // retried either.
  static bool installed = false;
  if (installed) return;
  installed = true;
  TGObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  // A length of -1 means the sheet is read up to its terminating NUL. The null error pointer means
  // any parse problem is not reported here.
  gtk_css_provider_load_from_data(provider.get(), StyleSheet, -1, nullptr);
  // Application priority ranks these rules above the theme's, so the zero minimum sizes and small
  // paddings win over the theme's larger ones. The screen keeps its own reference to the provider,
  // so the local one can be dropped on return.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                            GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void ApplyTextLook(GtkWidget* widget, TTextLook look) {
  // This list is indexed by TTextLook, so it must follow that enum's order. The first entry is
  // null, so that look adds no class and keeps the dialog's plain text.
  static constexpr const char* Classes[] = {
      nullptr, "vs-bold", "vs-title", "vs-alert", "vs-link", "vs-maker-link", "vs-dark-grey",
  };
  if (Classes[look] != nullptr)
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), Classes[look]);
}
