// settings SAVER_PATH [--write]: what a saver at SAVER_PATH would load.
#include <cstdio>
#include <type_traits>
#include <variant>

#include "app/tool/Commands.h"
#include "shell/Settings.h"

namespace {

// Field holds a pointer to one member of TSaverSetting. std::visit calls the lambda with whichever
// pointer it holds, and a string member prints as text while any other converts to long long.
void PrintKey(const TSaverSetting& settings, const TSettingKey& key) {
  std::visit(
      [&](auto member) {
        const auto& value = settings.*member;
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          std::printf("%.*s=%s\n", int(key.Name.size()), key.Name.data(), value.c_str());
        } else {
          std::printf("%.*s=%lld\n", int(key.Name.size()), key.Name.data(),
                      static_cast<long long>(value));
        }
      },
      key.Field);
}

// One line per entry with its index, such as PictureList[0]=...; an empty list prints nothing.
void PrintList(const char* name, const TStringList& list) {
  for (size_t i = 0; i < list.size(); ++i) std::printf("%s[%zu]=%s\n", name, i, list[i].c_str());
}

}  // namespace

int SettingsCommand(const TArgs& args) {
  constexpr std::string_view command = "settings";
  TOptions options;
  TArgs positional;
  std::string saverPath;
  // A missing SAVER_PATH or an unknown option gives status 2.
  if (!ParseOptions(args, command, {.Flags = {"write"}, .Repeatable = {}, .Positional = 1}, options,
                    positional) ||
      !TakePositional(positional, command, 0, "SAVER_PATH", saverPath)) {
    return 2;
  }
  const bool write = TakeFlag(options, "write");
  if (!NoOptionsLeft(options, command)) return 2;
  const TSaverStart start = LoadSaverSettings(saverPath);
  const TSaverPaths& paths = start.Paths;
  const TSaverSetting& settings = start.Settings;
  // The resolved paths come first, then every setting key, then the lists.
  std::printf("SaverDir=%s\nSaverName=%s\nSettingsFile=%s\nBuilderDir=%s\n", paths.SaverDir.c_str(),
              paths.SaverName.c_str(), paths.SettingsFile.c_str(), paths.BuilderDir.c_str());
  for (const TSettingKey& key : SettingKeys) PrintKey(settings, key);
  std::string styles;
  // The indices of the set bits are joined with commas: bits 1, 3 and 5 give "1,3,5", and no set
  // bits leave "TransitionSet=" empty.
  for (size_t n = 0; n < settings.TransitionSet.size(); ++n) {
    if (!settings.TransitionSet.test(n)) continue;
    if (!styles.empty()) styles += ',';
    styles += std::to_string(n);
  }
  std::printf("TransitionSet=%s\n", styles.c_str());
  PrintList("PictureList", settings.PictureList);
  PrintList("MusicList", settings.MusicList);
  PrintList("FlashList", settings.FlashList);
  PrintList("VideoList", settings.VideoList);
  PrintList("WebList", settings.WebList);
  // With --write the settings just printed are written back to SettingsFile. A write error gives
  // status 1.
  if (!write) return 0;
  try {
    WriteSettings(paths.SettingsFile, settings);
  } catch (const TSettingsWriteError& e) {
    ReportError(command, e.what());
    return 1;
  }
  return 0;
}
