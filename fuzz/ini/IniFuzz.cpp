// Feeds arbitrary bytes to the INI engine as a settings file: reads of every
// kind, the key list, a write that must keep the other sections intact, and
// a write of several keys at once that must land every one of them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz-ini-" + std::to_string(::getpid()) + ".002";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  TIniFile ini(path);
  for (const char* section : {"Set", "Caption", "Transitions", "Pictures"}) {
    for (const std::string& key : ini.ReadSectionKeys(section)) {
      (void)ini.ReadString(section, key, "");
      (void)ini.ReadInteger(section, key, 0);
    }
  }
  const std::string before = ini.ReadString("Pictures", "a", "none");
  if (ini.WriteString("Set", "ImageInterval", "5")) {
    if (ini.ReadInteger("Set", "ImageInterval", 0) != 5) __builtin_trap();
    if (ini.ReadString("Pictures", "a", "none") != before) __builtin_trap();
  }
  if (ini.WriteStrings({{"Caption", "FontName", "Arial"}, {"Set", "X", "7"}, {"Set", "X", "8"}})) {
    if (ini.ReadString("Caption", "FontName", "") != "Arial") __builtin_trap();
    if (ini.ReadInteger("Set", "X", 0) != 8) __builtin_trap();
    if (ini.ReadString("Pictures", "a", "none") != before) __builtin_trap();
  }
  return 0;
}
