// INTERIM, for the Windows build only until the real pieces arrive: the
// platform functions that vorelsaver.scr needs to link and that belong to
// other parts of the Windows port (files, registry, settings-file writing,
// picture decoding, text, sound, the settings dialog). Each is the smallest
// thing that keeps the saver running; this whole folder goes away when the
// real implementations are merged.
//
// Works: files and folders (wide API; the program's path with "/"), reading
// the registry, BMP and ICO pictures (our own readers, built from the Linux sources).
// Missing: JPEG, GIF and PNG pictures fail to load; captions are not drawn;
// WAV and MIDI songs fail to open; the settings dialog opens nothing.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/StrUtil.h"
#include "platform/ConfigDialog.h"
#include "platform/Files.h"
#include "platform/MciPlayer.h"
#include "platform/PictureDecoder.h"
#include "platform/Registry.h"
#include "platform/TextRenderer.h"
#include "platform/win32/WideText.h"

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      // With "/": the shell still derives the settings file's folder from
      // the last "/" only, and Windows takes either separator.
      std::string narrow = Narrow(std::wstring_view(path.data(), n));
      std::replace(narrow.begin(), narrow.end(), '\\', '/');
      return narrow;
    }
    path.resize(path.size() * 2);
  }
}

bool FileExists(const std::string& path) {
  const DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(Widen(prefix + mask).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      names.push_back(Narrow(found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
  return names;
}

namespace {

std::wstring KeyPath(const std::string& keyPath) {
  std::string_view s = keyPath;
  while (!s.empty() && s.front() == '\\') s.remove_prefix(1);
  return Widen(s);
}

}  // namespace

std::optional<std::string> ReadRegistryString(const std::string& keyPath, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(keyPath).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return std::nullopt;
  const std::wstring value = Widen(name);
  DWORD type = 0;
  DWORD size = 0;
  std::optional<std::string> result;
  if (RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<BYTE> data(size + sizeof(wchar_t));
    if (RegQueryValueExW(key, value.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
      if (type == REG_SZ || type == REG_EXPAND_SZ) {
        result = Narrow(reinterpret_cast<const wchar_t*>(data.data()));
      } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD n = 0;
        std::copy_n(data.data(), sizeof n, reinterpret_cast<BYTE*>(&n));
        result = std::to_string(static_cast<int32_t>(n));
      }
    }
  }
  RegCloseKey(key);
  return result;
}

bool RegistryKeyExists(const std::string& keyPath) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(keyPath).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

std::string RegistryFile() {
  return "HKEY_CURRENT_USER";
}

namespace {

constexpr const char* NotYet = "not decoded in this Windows build yet";

}  // namespace

TDecoded<TPictureSize> ReadJpegSize(const TPictureSource&) {
  return TDecoded<TPictureSize>::Fail(NotYet);
}
TDecoded<TBitmap> DecodeJpeg(const TPictureSource&, const TDecodeLimits&) {
  return TDecoded<TBitmap>::Fail(NotYet);
}
TDecoded<TBitmap> DecodeJpegScaled(const TPictureSource&, TPictureSize, const TDecodeLimits&) {
  return TDecoded<TBitmap>::Fail(NotYet);
}
TDecoded<TPictureSize> ReadGifSize(const TPictureSource&) {
  return TDecoded<TPictureSize>::Fail(NotYet);
}
TDecoded<TBitmap> DecodeGif(const TPictureSource&, const TDecodeLimits&) {
  return TDecoded<TBitmap>::Fail(NotYet);
}
TDecoded<TPictureSize> ReadPngSize(const TPictureSource&) {
  return TDecoded<TPictureSize>::Fail(NotYet);
}
TDecoded<TPicture> DecodePng(const TPictureSource&, const TDecodeLimits&) {
  return TDecoded<TPicture>::Fail(NotYet);
}

namespace {

// Measures nothing and draws nothing: captions stay away until the GDI text
// renderer comes.
class TNoText final : public TTextRenderer {
 public:
  TTextExtent Measure(const TFontSpec&, std::string_view) override { return {}; }
  TRect Draw(TBitmap&, const TRect&, int, int, const TFontSpec&, std::string_view) override {
    return {};
  }
};

// Every song fails to open, which the playlist treats as a song that ends.
class TNoSound final : public TMciPlayer {
 public:
  void Open() override { throw TMciError("no sound in this Windows build yet"); }
  void Play() override {}
  void Stop() override {}
  void Close() override {}
  [[nodiscard]] TMciMode Mode() const override { return mpNotReady; }
};

}  // namespace

std::unique_ptr<TTextRenderer> CreateTextRenderer() {
  return std::make_unique<TNoText>();
}

std::unique_ptr<TMciPlayer> CreateDeviceMciPlayer(TEventLoop&) {
  return std::make_unique<TNoSound>();
}
std::unique_ptr<TMciPlayer> CreateClockMciPlayer(TEventLoop&) {
  return std::make_unique<TNoSound>();
}

int RunConfigDialog(int, char**) {
  return 0;
}
