// A saver's start-up state (paths and settings) as a test fixture holds it,
// with the start-up calls working on it.
#pragma once

#include <string>

#include "shell/Settings.h"

struct TSaverState {
  TSaverSetting Settings;
  std::string SaverDir;
  std::string SaverName;
  std::string SettingsFile;
  std::string BuilderDir;

  void LoadSaverSettings(const std::string& executablePath) {
    TSaverStart start = ::LoadSaverSettings(executablePath);
    TakePaths(start.Paths);
    Settings = std::move(start.Settings);
  }
  void ResolvePaths(const std::string& executablePath) {
    TakePaths(::ResolvePaths(executablePath));
  }
  void ReadSettings() { ::ReadSettings(SettingsFile, Settings); }
  void WriteSettings() { ::WriteSettings(SettingsFile, Settings); }
  [[nodiscard]] TSaverPaths Paths() const {
    return {SaverDir, SaverName, SettingsFile, BuilderDir};
  }

 private:
  void TakePaths(const TSaverPaths& p) {
    SaverDir = p.SaverDir;
    SaverName = p.SaverName;
    SettingsFile = p.SettingsFile;
    BuilderDir = p.BuilderDir;
  }
};
