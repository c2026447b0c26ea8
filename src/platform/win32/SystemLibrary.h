// The system's own libraries, loaded by full path from the system folder so
// that no file of the same name elsewhere is taken instead.
#pragma once

#include <string>

// Libraries loaded by name (and the libraries they need) come from the
// system folder only from now on: a DLL of a system name dropped beside a
// downloaded saver, or in the current folder, is not taken for the system's.
// Called first thing, before any such library loads.
void LoadLibrariesFromSystemFolderOnly();

// The system folder with "\" and `name` appended; empty when the system does
// not say where its folder is.
[[nodiscard]] std::string SystemLibraryPath(const char* name);
