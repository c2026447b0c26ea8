// A scratch folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "common/TestSupport.h"

// A UTF-8 name as a path, also where the system's own code page is another.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

class TTempDir {
 public:
  TTempDir() : FPath(MakeScratchFolder() + '/') {}
  ~TTempDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(Utf8Path(FPath), fs::perms::owner_all, ec);
    // Read-only files (the read-only mark on Windows) would stay behind.
    for (fs::recursive_directory_iterator it(Utf8Path(FPath), ec), end; !ec && it != end;
         it.increment(ec)) {
      if (!it->is_symlink(ec))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    fs::remove_all(Utf8Path(FPath), ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // Folder path ending with "/".
  [[nodiscard]] const std::string& Path() const { return FPath; }
  std::string Write(const std::string& name, const std::string& content) const {
    const std::string path = FPath + name;
    std::filesystem::create_directories(Utf8Path(path).parent_path());
    std::ofstream(Utf8Path(path), std::ios::binary) << content;
    return path;
  }
  [[nodiscard]] std::string Read(const std::string& name) const {
    std::ifstream in(Utf8Path(FPath + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string FPath;
};
