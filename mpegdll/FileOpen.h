// Files named by the host. On Windows the name goes to the wide calls, so a
// name beyond the ANSI code page opens too.
#pragma once

#include <cstdio>
#include <string>

enum TFileMode { fmReadBinary, fmWriteBinary };

// std::fopen; on Windows the name is read as UTF-8 when it is valid UTF-8
// (the saver's own player), else in the ANSI code page (older hosts), and
// opened by its wide form.
[[nodiscard]] std::FILE* OpenNamedFile(const std::string& path, TFileMode mode);
