#include "system/Registry.h"

#include <cstdlib>

#include "base/IniFile.h"
#include "base/StrUtil.h"

namespace {

// Key paths are written without a leading "\" so that "\Software\X" and
// "Software\X" name the same key.
std::string SectionName(const std::string& keyPath) {
  std::string_view s = keyPath;
  while (!s.empty() && s.front() == '\\') s.remove_prefix(1);
  return std::string(s);
}

// The default (unnamed) value is stored under the name "@", as .reg files do.
std::string ValueName(const std::string& name) {
  return name.empty() ? "@" : name;
}

}  // namespace

std::string RegistryFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.config";
  }
  return base + "/vorelsaver/registry.ini";
}

bool RegistryKeyExists(const std::string& keyPath) {
  const TIniFile ini(RegistryFile());
  return !ini.ReadSectionKeys(SectionName(keyPath)).empty();
}

std::optional<std::string> ReadRegistryString(const std::string& keyPath, const std::string& name) {
  const TIniFile ini(RegistryFile());
  const std::string section = SectionName(keyPath);
  for (const std::string& key : ini.ReadSectionKeys(section)) {
    if (SameText(key, ValueName(name))) return ini.ReadString(section, key, "");
  }
  return std::nullopt;
}
