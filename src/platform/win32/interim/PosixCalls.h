// INTERIM: lets the settings file's writer (src/base/IniFile.cpp, still
// written with POSIX calls) build with mingw-w64 until it goes through the
// platform layer. Forced into that one file by the interim target.
#pragma once

#include <fcntl.h>
#include <io.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

// The file's mode bits mean nothing to Windows; the commit is its fsync.
inline int fchmod(int, unsigned) {
  return 0;
}
inline int fsync(int fd) {
  return _commit(fd);
}
