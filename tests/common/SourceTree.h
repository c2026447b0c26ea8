// Files of the source tree that tests read: fixtures, fuzz corpora, goldens.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// `relative` ("tests/platform/fixtures/a.jpg") in the source tree: the one
// ctest names in VS_SOURCE_DIR, or, run by hand, the one this file lies in.
inline std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("VS_SOURCE_DIR");
  const std::filesystem::path tree =
      root ? std::filesystem::path(root)
           : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  return (tree / relative).string();
}
