// The file system as the shell needs it.
#pragma once

#include <string>
#include <vector>

// Full path of the running executable.
[[nodiscard]] std::string ExecutablePath();
// True for an existing file (never for a folder).
[[nodiscard]] bool FileExists(const std::string& path);
[[nodiscard]] bool DirectoryExists(const std::string& path);
// Names of the plain files in `folder` that match the wildcard `mask` ("*",
// "?"), compared without regard to case, sorted by name without regard to
// case (the order a Windows file system lists them in).
[[nodiscard]] std::vector<std::string> ListFiles(const std::string& folder,
                                                 const std::string& mask);
