// The settings dialog as the saver's main window (run modes 1 and 2).
#pragma once

// Shows the settings dialog over the loaded Settings and runs the toolkit's
// loop until the dialog closes. OK writes the settings file. `argc`/`argv`
// are the toolkit's own options (such as --display). Returns the process's
// exit code: 0, or 1 when no display can be opened.
int RunConfigDialog(int argc, char** argv);
