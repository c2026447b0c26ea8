/*
 * Opens a host-named file with std::fopen, in binary mode for reading or writing.
 */
#include "FileOpen.h"

std::FILE* OpenNamedFile(const std::string& path, TFileMode mode) {
  return std::fopen(path.c_str(), mode == fmWriteBinary ? "wb" : "rb");
}
