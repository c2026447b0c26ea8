/*
 * Settings subcommand: it ignores its arguments and always exits with status 2.
 */
#include "Commands.h"

int SettingsCommand(const TArgs&) { return 2; }
