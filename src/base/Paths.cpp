/*
 * Splits stored paths into folder, file-name and extension parts. Every split goes through
 * LastSeparator, and the extension helpers search only the file-name part, so a dot in a folder
 * name such as "a.b/photo" is never taken for an extension.
 */
#include "base/Paths.h"

#include "base/StrUtil.h"

namespace {

// The last "\" or "/"; else the ":" of a drive prefix such as "C:". A ":"
// anywhere else is part of a name ("Shot 10:22:33.jpg").
size_t LastSeparator(std::string_view path) {
  // A slash wins over a drive prefix: "C:dir\a.jpg" splits at the "\" (index 5), not at the ":".
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) return slash;
  // Only a ":" at index 1 after an ASCII letter counts, so "Shot 10:22:33.jpg" has no separator
  // and stays whole.
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive ? 1 : std::string_view::npos;
}

}  // namespace

std::string ExtractFileName(std::string_view path) {
  const size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const size_t sep = LastSeparator(path);
  // With no separator the folder part is empty; "C:photo.jpg" gives "C:", the separator included.
  return std::string(sep == std::string_view::npos ? std::string_view() : path.substr(0, sep + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string NameWithoutExt(std::string_view path) {
  std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string SaverNameOf(std::string_view path) {
  std::string name = ExtractFileName(path);
  constexpr std::string_view Extension = ".scr";
  // The strict ">" keeps a name that is only ".scr" whole instead of leaving an empty name.
  if (name.size() > Extension.size() &&
      SameText(std::string_view(name).substr(name.size() - Extension.size()), Extension)) {
    name.erase(name.size() - Extension.size());
  }
  return name;
}

bool EndsWithSlash(std::string_view path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

std::string IncludeTrailingSlash(std::string_view folder) {
  std::string r(folder);
  if (!EndsWithSlash(r)) r += '/';
  return r;
}
