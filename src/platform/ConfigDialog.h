// The settings dialog as the saver's main window (run modes 1 and 2).
#pragma once

class TDistributeConfigForm;

// Shows the dialog's view of `form` and runs the toolkit's loop until the
// dialog closes; OK writes through the form. The caller builds the form over
// the settings it loaded. `argc`/`argv` are the toolkit's own options (such
// as --display). Returns the process's exit code: 0, or 1 when no display can
// be opened.
int RunConfigDialog(TDistributeConfigForm& form, int argc, char** argv);
