// Option, size and picture reading shared by the tool's commands.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "app/tool/Commands.h"
#include "base/Paths.h"
#include "platform/PictureDecoder.h"
#include "system/Files.h"

namespace {

// A file shorter than the magic, empty included, never matches.
bool StartsWith(const std::string& bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.compare(0, magic.size(), magic) == 0;
}

// Chooses the decoder by the file's first bytes, not by its name.
TDecoded<TBitmap> DecodeAny(const std::string& path) {
  // Through the platform's files: a UTF-8 path on every system.
  const TFileHandle in = OpenFileForRead(path);
  if (!in) return TDecoded<TBitmap>::Fail("cannot open '" + path + "'");
  // At most eight bytes are read, and head is cut to what fread returned, so a short file fails
  // each signature test instead of matching padding.
  std::string head(8, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), in.get()));
  const TPictureSource source = TPictureSource::File(path);
  // PNG is read by path; JPEG goes through the picture source built from the same path.
  if (StartsWith(head, "\x89PNG")) return ReadPngFile(path);
  if (StartsWith(head, "\xFF\xD8")) return DecodeJpeg(source);
  return TDecoded<TBitmap>::Fail("'" + path + "' is not a PNG or JPEG picture");
}

}  // namespace

void ReportError(std::string_view command, const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n", int(command.size()), command.data(), message.c_str());
}

// Words without a leading "--" are positional, at most syntax.Positional of them. Any other word
// names an option: a name in syntax.Flags gets an empty value, and any other name takes the next
// word as its value, even one starting with "--". With Flags {"quiet"} and Positional 1, {"a.png",
// "--size", "10x10", "--quiet"} gives positional {"a.png"} and options size = "10x10", quiet = "".
bool ParseOptions(const TArgs& args, std::string_view command, const TOptionSyntax& syntax,
                  TOptions& options, TArgs& positional) {
  const auto listed = [](const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!word.starts_with("--")) {
      if (positional.size() >= syntax.Positional) {
        ReportError(command, "unexpected argument '" + word + "'");
        return false;
      }
      positional.push_back(word);
      continue;
    }
    const std::string name = word.substr(2);
    const bool flag = listed(syntax.Flags, name);
    // A valued option as the last word has no value to take.
    if (!flag && i + 1 >= args.size()) {
      ReportError(command, word + " needs a value");
      return false;
    }
    // Erasing first makes a later occurrence replace an earlier one, so "--w 1 --w 2" leaves w as
    // "2"; repeatable names keep every value.
    if (!listed(syntax.Repeatable, name)) options.erase(name);
    options.emplace(name, flag ? std::string() : args[++i]);
  }
  return true;
}

// Uses TOptionSyntax{} as the syntax; positional words go into a local list that is dropped.
bool ParseOptions(const TArgs& args, std::string_view command, TOptions& options) {
  TArgs positional;
  return ParseOptions(args, command, TOptionSyntax{}, options, positional);
}

// An absent key succeeds and leaves value as it was, so value must hold the default first. The
// whole text must be one decimal integer within low..high: "12x" stops early and "+5" is not
// accepted by from_chars, so both are refused. Parsing into long long lets a number beyond int be
// compared, not truncated. Once accepted, the key is erased, so NoOptionsLeft later sees only
// unknown options.
bool TakeNumber(TOptions& options, std::string_view command, const std::string& key, int low,
                int high, int& value) {
  const auto it = options.find(key);
  if (it == options.end()) return true;
  const std::string& text = it->second;
  long long parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
    ReportError(command, "--" + key + " must be a number from " + std::to_string(low) + " to " +
                             std::to_string(high) + ", not '" + text + "'");
    return false;
  }
  value = static_cast<int>(parsed);
  options.erase(it);
  return true;
}

// Required: an absent key is an error, but an empty value passes here, unlike in TakeOptionalText.
bool TakeText(TOptions& options, std::string_view command, const std::string& key,
              std::string& value) {
  const auto it = options.find(key);
  if (it == options.end()) {
    ReportError(command, "--" + key + " is missing");
    return false;
  }
  value = it->second;
  options.erase(it);
  return true;
}

// Absent is fine and leaves value unchanged; present with an empty value, as a flag-listed name
// gives, is refused.
bool TakeOptionalText(TOptions& options, std::string_view command, const std::string& key,
                      std::string& value) {
  const auto it = options.find(key);
  if (it == options.end()) return true;
  if (it->second.empty()) {
    ReportError(command, "--" + key + " needs a value");
    return false;
  }
  value = it->second;
  options.erase(it);
  return true;
}

// On an empty value it fails before the erase, so the key's entries stay and values may already
// hold earlier ones.
bool TakeAll(TOptions& options, std::string_view command, const std::string& key,
             std::vector<std::string>& values) {
  const auto [first, last] = options.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (it->second.empty()) {
      ReportError(command, "--" + key + " needs a value");
      return false;
    }
    values.push_back(it->second);
  }
  options.erase(first, last);
  return true;
}

// Consumes every entry of the key and reports whether any existed.
bool TakeFlag(TOptions& options, const std::string& key) {
  return options.erase(key) > 0;
}

// Reads without consuming; index counts from 0.
bool TakePositional(const TArgs& positional, std::string_view command, size_t index,
                    std::string_view name, std::string& value) {
  if (index >= positional.size()) {
    ReportError(command, "missing " + std::string(name));
    return false;
  }
  value = positional[index];
  return true;
}

// The saver counts as present if its own file or the ".002" file named after it in the same folder
// exists.
bool SaverExists(const std::string& saverPath, std::string_view command) {
  const std::string settings = ExtractFilePath(saverPath) + SaverNameOf(saverPath) + ".002";
  if (FileExists(saverPath) || FileExists(settings)) return true;
  ReportError(command, "no saver at " + saverPath + " (neither it nor " + settings + " exists)");
  return false;
}

// Meant to run after every Take call; only the first leftover in the map's order is reported.
bool NoOptionsLeft(const TOptions& options, std::string_view command) {
  if (options.empty()) return true;
  ReportError(command, "unknown option '--" + options.begin()->first + "'");
  return false;
}

// Old is decoded before new; on the first failure it stops, and oldBitmap may already hold its
// picture.
bool LoadPicturePair(const std::string& oldPath, const std::string& newPath,
                     std::string_view command, TBitmap& oldBitmap, TBitmap& newBitmap) {
  for (const auto& [path, target] : {std::pair{&oldPath, &oldBitmap}, {&newPath, &newBitmap}}) {
    TDecoded<TBitmap> picture = DecodeAny(*path);
    if (!picture.Ok()) {
      ReportError(command, picture.Error());
      return false;
    }
    *target = std::move(picture.Value());
  }
  if (oldBitmap.Size() != newBitmap.Size()) {
    // Four ints of at most 11 characters each, plus the fixed text, fit in 80.
    char sizes[80];
    std::snprintf(sizes, sizeof sizes, "(%dx%d and %dx%d)", oldBitmap.Width(), oldBitmap.Height(),
                  newBitmap.Width(), newBitmap.Height());
    ReportError(command, std::string("the pictures differ in size ") + sizes);
    return false;
  }
  return true;
}

// WritePngFile signals failure with a non-empty message.
bool SavePng(const std::string& path, const TBitmap& bitmap, std::string_view command) {
  const std::string error = WritePngFile(path, bitmap);
  if (error.empty()) return true;
  ReportError(command, error);
  return false;
}

// Reads "WxH" with a lowercase x, each side from 1 to maxSide: with maxSide 4096, "640x480" gives
// 640 and 480, while "640X480", "x480", "640x" and "0x5" fail. width and height may be written
// even when false is returned.
bool ParseSize(const std::string& text, int maxSide, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* end = text.data() + text.size();
  const auto w = std::from_chars(text.data(), text.data() + x, width);
  const auto h = std::from_chars(text.data() + x + 1, end, height);
  return w.ec == std::errc() && w.ptr == text.data() + x && h.ec == std::errc() && h.ptr == end &&
         width >= 1 && width <= maxSide && height >= 1 && height <= maxSide;
}
