#include "base/Paths.h"

namespace {
size_t LastSeparator(std::string_view path) {
  return path.find_last_of("\\/:");
}
}  // namespace

std::string ExtractFileName(std::string_view path) {
  const size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const size_t sep = LastSeparator(path);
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

bool EndsWithSlash(std::string_view path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

std::string IncludeTrailingSlash(std::string_view folder) {
  std::string r(folder);
  if (!EndsWithSlash(r)) r += '/';
  return r;
}
