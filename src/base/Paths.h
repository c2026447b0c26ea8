// Path helpers. Settings files may come from Windows, so "\" and "/" both end
// a folder when the file-name part of a stored entry is taken, and so does
// the ":" of a drive prefix ("C:photo.jpg").
#pragma once

#include <string>
#include <string_view>

// The text after the last "\" or "/" (or after a drive prefix "C:").
[[nodiscard]] std::string ExtractFileName(std::string_view path);
// Everything up to and including the last "\" or "/" (or a drive prefix).
[[nodiscard]] std::string ExtractFilePath(std::string_view path);
// The extension of the file-name part from its last "." on ("" when none).
[[nodiscard]] std::string ExtractFileExt(std::string_view path);
// The file-name part without its final extension.
[[nodiscard]] std::string NameWithoutExt(std::string_view path);
// The saver's name: the file-name part without a ".scr" extension (any
// case); any other name is kept whole, dots included.
[[nodiscard]] std::string SaverNameOf(std::string_view path);
// A folder string ends with "/" (a folder written with "\" keeps its "\").
[[nodiscard]] std::string IncludeTrailingSlash(std::string_view folder);
[[nodiscard]] bool EndsWithSlash(std::string_view path);
