// INTERIM: reading the current user's registry for the Windows build until
// its own arrives; the build leaves this file out once a Win32 source defines
// ReadRegistryString. REG_SZ as it is, REG_DWORD in decimal.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/win32/WideText.h"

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
