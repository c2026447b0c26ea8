// Option, size and picture reading shared by the tool's commands.
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "app/tool/Commands.h"
#include "base/Paths.h"
#include "platform/PictureDecoder.h"
#include "system/Files.h"

namespace {

bool StartsWith(const std::string& bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.compare(0, magic.size(), magic) == 0;
}

// Chooses the decoder by the file's first bytes, not by its name.
TDecoded<TBitmap> DecodeAny(const std::string& path) {
  // Through the platform's files: a UTF-8 path on every system.
  const TFileHandle in = OpenFileForRead(path);
  if (!in) return TDecoded<TBitmap>::Fail("cannot open '" + path + "'");
  std::string head(8, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), in.get()));
  const TPictureSource source = TPictureSource::File(path);
  if (StartsWith(head, "\x89PNG")) return ReadPngFile(path);
  if (StartsWith(head, "\xFF\xD8")) return DecodeJpeg(source);
  return TDecoded<TBitmap>::Fail("'" + path + "' is not a PNG or JPEG picture");
}

}  // namespace

bool ParseOptions(const TArgs& args, std::string_view command, TOptions& options) {
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& key = args[i];
    if (!key.starts_with("--") || i + 1 >= args.size()) {
      std::fprintf(stderr, "%.*s: unexpected argument '%s'\n", int(command.size()), command.data(),
                   key.c_str());
      return false;
    }
    options[key.substr(2)] = args[i + 1];
  }
  return true;
}

bool TakeNumber(TOptions& options, std::string_view command, const std::string& key, int low,
                int high, int& value) {
  const auto it = options.find(key);
  if (it == options.end()) return true;
  const std::string& text = it->second;
  long long parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
    std::fprintf(stderr, "%.*s: --%s must be a number from %d to %d, not '%s'\n",
                 int(command.size()), command.data(), key.c_str(), low, high, text.c_str());
    return false;
  }
  value = static_cast<int>(parsed);
  options.erase(it);
  return true;
}

bool TakeText(TOptions& options, std::string_view command, const std::string& key,
              std::string& value) {
  const auto it = options.find(key);
  if (it == options.end()) {
    std::fprintf(stderr, "%.*s: --%s is missing\n", int(command.size()), command.data(),
                 key.c_str());
    return false;
  }
  value = it->second;
  options.erase(it);
  return true;
}

bool SaverExists(const std::string& saverPath, std::string_view command) {
  const std::string settings = ExtractFilePath(saverPath) + SaverNameOf(saverPath) + ".002";
  if (FileExists(saverPath) || FileExists(settings)) return true;
  std::fprintf(stderr, "%.*s: no saver at %s (neither it nor %s exists)\n", int(command.size()),
               command.data(), saverPath.c_str(), settings.c_str());
  return false;
}

bool NoOptionsLeft(const TOptions& options, std::string_view command) {
  if (options.empty()) return true;
  std::fprintf(stderr, "%.*s: unknown option '--%s'\n", int(command.size()), command.data(),
               options.begin()->first.c_str());
  return false;
}

bool LoadPicturePair(const std::string& oldPath, const std::string& newPath,
                     std::string_view command, TBitmap& oldBitmap, TBitmap& newBitmap) {
  for (const auto& [path, target] : {std::pair{&oldPath, &oldBitmap}, {&newPath, &newBitmap}}) {
    TDecoded<TBitmap> picture = DecodeAny(*path);
    if (!picture.Ok()) {
      std::fprintf(stderr, "%.*s: %s\n", int(command.size()), command.data(),
                   picture.Error().c_str());
      return false;
    }
    *target = std::move(picture.Value());
  }
  if (oldBitmap.Width() != newBitmap.Width() || oldBitmap.Height() != newBitmap.Height()) {
    std::fprintf(stderr, "%.*s: the pictures differ in size (%dx%d and %dx%d)\n",
                 int(command.size()), command.data(), oldBitmap.Width(), oldBitmap.Height(),
                 newBitmap.Width(), newBitmap.Height());
    return false;
  }
  return true;
}

bool SavePng(const std::string& path, const TBitmap& bitmap, std::string_view command) {
  const std::string error = WritePngFile(path, bitmap);
  if (error.empty()) return true;
  std::fprintf(stderr, "%.*s: %s\n", int(command.size()), command.data(), error.c_str());
  return false;
}

bool ParseSize(const std::string& text, int maxSide, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* end = text.data() + text.size();
  const auto w = std::from_chars(text.data(), text.data() + x, width);
  const auto h = std::from_chars(text.data() + x + 1, end, height);
  return w.ec == std::errc() && w.ptr == text.data() + x && h.ec == std::errc() && h.ptr == end &&
         width >= 1 && width <= maxSide && height >= 1 && height <= maxSide;
}
