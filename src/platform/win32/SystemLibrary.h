// The system's own libraries, loaded by full path from the system folder so
// that no file of the same name elsewhere is taken instead.
#pragma once

#include <string>

// The system folder with "\" and `name` appended; empty when the system does
// not say where its folder is.
[[nodiscard]] std::string SystemLibraryPath(const char* name);
