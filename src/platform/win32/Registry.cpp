// The current user's registry itself.
#include "system/Registry.h"

#include <windows.h>

#include <vector>

#include "system/Utf16.h"

namespace {

class TKey {
 public:
  // Opens `keyPath` under HKEY_CURRENT_USER for reading, never creating it.
  explicit TKey(const std::string& keyPath) {
    std::string_view path = keyPath;
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(path).c_str(), 0, KEY_QUERY_VALUE, &FKey) !=
        ERROR_SUCCESS) {
      FKey = nullptr;
    }
  }
  ~TKey() {
    if (FKey != nullptr) ::RegCloseKey(FKey);
  }
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  [[nodiscard]] HKEY Get() const { return FKey; }

 private:
  HKEY FKey = nullptr;
};

}  // namespace

std::string RegistryFile() {
  return {};  // the system keeps the registry; there is no file of ours
}

bool RegistryKeyExists(const std::string& keyPath) {
  return TKey(keyPath).Get() != nullptr;
}

std::optional<std::string> ReadRegistryString(const std::string& keyPath, const std::string& name) {
  const TKey key(keyPath);
  if (key.Get() == nullptr) return std::nullopt;
  const std::wstring valueName = WideFromUtf8(name);
  // The value may change between asking for its size and reading it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD type = 0, bytes = 0;
    if (::RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &bytes) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // Only text counts; a value of another type reads as missing.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const LSTATUS status = ::RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type,
                                              reinterpret_cast<BYTE*>(text.data()), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // Stored text need not end with a terminator, or may hold several.
    std::wstring_view value(text.data(), got / sizeof(wchar_t));
    value = value.substr(0, value.find(L'\0'));
    return Utf8FromWide(value);
  }
  return std::nullopt;
}
