#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <filesystem>
#include <random>

#include "base/Diagnostics.h"
#include "base/IniFile.h"
#include "common/SaverState.h"
#include "common/TempDir.h"
#include "common/TestSupport.h"

namespace {

// Each test gets its own saver folder and an empty emulated registry.
class SettingsTest : public ::testing::Test, protected TSaverState {
 protected:
  void Load(const std::string& name, const std::string& content) {
    FDir.Write(name + ".002", content);
    LoadSaverSettings(FDir.Path() + name + ".scr");
  }
  void SetRegistry(const std::string& content) { FRegistry.Set(content); }

  TTempDir FDir;
  TTempDir FConfig;
  TScratchRegistry FRegistry{FConfig.Path()};
};

TEST_F(SettingsTest, MissingFileGivesDefaults) {
  LoadSaverSettings(FDir.Path() + "Beach.scr");
  EXPECT_EQ(SaverDir, FDir.Path());
  EXPECT_EQ(SaverName, "Beach");
  EXPECT_EQ(SettingsFile, FDir.Path() + "Beach.002");
  EXPECT_EQ(Settings.ImageInterval, 3);
  EXPECT_EQ(Settings.FontName, "MS Sans Serif");
  EXPECT_EQ(Settings.FontColor, 16777215u);
  EXPECT_TRUE(Settings.RandomImage);
  EXPECT_TRUE(Settings.SmoothStretch);
  EXPECT_TRUE(Settings.PictureList.empty());
  EXPECT_EQ(Settings.TransitionSet.count(), 123u);
  EXPECT_FALSE(Settings.TransitionSet.test(0));
}

TEST_F(SettingsTest, ValuesReadAsTheirTypesSay) {
  Load("S",
       "[Caption]\nPosition=7\nFontColor=0xFF\nFontName=Arial\nX=-4\n"
       "[Set]\nMousePress=yes\nMouseMove=2\nImageInterval=$A\nEffectSpeed=\nKeyboardPress=0\n"
       "SmoothStretch=0\n");
  EXPECT_EQ(Settings.Position, 0);
  EXPECT_EQ(Settings.FontColor, 255u);
  EXPECT_EQ(Settings.FontName, "Arial");
  EXPECT_EQ(Settings.X, -4);
  EXPECT_TRUE(Settings.MousePress);
  EXPECT_TRUE(Settings.MouseMove);
  EXPECT_EQ(Settings.ImageInterval, 10);
  EXPECT_EQ(Settings.EffectSpeed, 3);
  EXPECT_FALSE(Settings.KeyboardPress);
  EXPECT_FALSE(Settings.SmoothStretch);
}

TEST_F(SettingsTest, CaptionPositions) {
  for (const auto& [stored, expected] : std::initializer_list<std::pair<const char*, int>>{
           {"0", 0}, {"1", 1}, {"5", 5}, {"6", 0}, {"-1", 0}, {"256", 0}, {"x", 0}}) {
    Load("S", std::string("[Caption]\nPosition=") + stored + "\n");
    EXPECT_EQ(Settings.Position, expected) << stored;
  }
}

TEST_F(SettingsTest, TransitionKeys) {
  struct TCase {
    const char* Section;
    std::vector<int> Disabled;
  } cases[] = {
      {"3=0\n", {1}},
      {"5=0\n", {1}},
      {"381=0\n", {127}},
      {"384=0\n", {}},
      {"30=1\n", {}},
      {"6=\n7=abc\n", {2}},
      {"0=0\n2=0\n", {}},  // style 0 is never enabled
                           // anyway
      {"x=0\n-3=0\n", {}},
      {"357=1\n360=1\n", {}},  // 119 and 120 cannot be enabled
  };
  for (const TCase& c : cases) {
    Load("S", std::string("[Transitions]\n") + c.Section);
    TTransitionSet expected;
    for (int n = 1; n <= 127; ++n) expected.set(n);
    for (int n = 119; n <= 122; ++n) expected.reset(n);
    for (int n : c.Disabled) expected.reset(n);
    EXPECT_EQ(Settings.TransitionSet, expected) << c.Section;
  }
}

TEST_F(SettingsTest, ShortNameFindsTheLongSettingsFile) {
  FDir.Write("MySaver Beach.002", "[Set]\nImageInterval=9\n");
  LoadSaverSettings(FDir.Path() + "MYSAVE~1.SCR");
  EXPECT_EQ(SaverName, "MySaver Beach");
  EXPECT_EQ(Settings.ImageInterval, 9);

  LoadSaverSettings(FDir.Path() + "OTHER~1.SCR");
  EXPECT_EQ(SaverName, "OTHER~1");
  EXPECT_EQ(Settings.ImageInterval, 3);
}

// Only ".scr" is an extension of a saver; any other dot is part of its name.
TEST_F(SettingsTest, SaverNameFromTheExecutablePath) {
  const std::string d = FDir.Path();
  struct TCase {
    std::string Path, Dir, Name;
  } cases[] = {
      {d + "Holiday 2.5", d, "Holiday 2.5"},
      {d + "Beach.scr", d, "Beach"},
      {d + "Beach.SCR", d, "Beach"},
      {d + "Beach.Scr", d, "Beach"},
      {d + "a.b.scr", d, "a.b"},
      {d + "Beach.scr.bak", d, "Beach.scr.bak"},
      {d + "photo.jpg", d, "photo.jpg"},
      {d + "vorelsaver", d, "vorelsaver"},
      {d + ".scr", d, ".scr"},
      {"C:\\Savers\\Beach.scr", "C:\\Savers\\", "Beach"},
      {"C:\\Savers/Mixed\\Beach 1.0", "C:\\Savers/Mixed\\", "Beach 1.0"},
      {"Beach.scr", "./", "Beach"},
  };
  for (const TCase& c : cases) {
    ResolvePaths(c.Path);
    EXPECT_EQ(SaverDir, c.Dir) << c.Path;
    EXPECT_EQ(SaverName, c.Name) << c.Path;
    EXPECT_EQ(SettingsFile, c.Dir + c.Name + ".002") << c.Path;
  }
  FDir.Write("Holiday 2.002", "[Set]\nImageInterval=9\n");
  FDir.Write("Holiday 2.5.002", "[Set]\nImageInterval=7\n");
  LoadSaverSettings(d + "Holiday 2.5");
  EXPECT_EQ(Settings.ImageInterval, 7);
}

// Colours are signed 32-bit numbers in the file; a colour with the top bit set
// (a system colour) survives a save, and files that hold it as an unsigned
// number read as the same colour.
TEST_F(SettingsTest, ColoursWithTheTopBitSurviveASave) {
  struct TCase {
    const char* Stored;
    TColor Read;
    const char* Written;
  } cases[] = {
      {"-16777201", 0xFF00000F, "-16777201"},
      {"4278190095", 0xFF00000F, "-16777201"},
      {"-2147483640", 0x80000008, "-2147483640"},
      {"0x80000008", 0x80000008, "-2147483640"},
      {"4294967295", 0xFFFFFFFF, "-1"},
      {" 2147483648 ", 0x80000000, "-2147483648"},
      {"16777215", 0xFFFFFF, "16777215"},
      {"0xFF", 0xFF, "255"},
      {"4294967296", 0x123456, "1193046"},
      {"-4278190095", 0x123456, "1193046"},
      {"+", 0x123456, "1193046"},
  };
  for (const TCase& c : cases) {
    Settings = TSaverSetting{};
    Settings.BackgroundColor = 0x123456;
    Settings.FontColor = 0x123456;
    FDir.Write("S.002", std::string("[Set]\nBackgroundColor=") + c.Stored +
                            "\n[Caption]\nFontColor=" + c.Stored + "\n");
    // Keys that do not read keep the default, so start from a known one.
    ResolvePaths(FDir.Path() + "S.scr");
    ReadSettings();
    if (c.Read == 0x123456) {
      EXPECT_EQ(Settings.BackgroundColor, 0u) << c.Stored;
      EXPECT_EQ(Settings.FontColor, 16777215u) << c.Stored;
      Settings.BackgroundColor = Settings.FontColor = 0x123456;
    } else {
      EXPECT_EQ(Settings.BackgroundColor, c.Read) << c.Stored;
      EXPECT_EQ(Settings.FontColor, c.Read) << c.Stored;
    }
    WriteSettings();
    const TIniFile ini(SettingsFile);
    EXPECT_EQ(ini.ReadString("Set", "BackgroundColor", ""), c.Written) << c.Stored;
    EXPECT_EQ(ini.ReadString("Caption", "FontColor", ""), c.Written) << c.Stored;
    const TSaverSetting written = Settings;
    ReadSettings();
    EXPECT_EQ(Settings.BackgroundColor, written.BackgroundColor) << c.Stored;
    EXPECT_EQ(Settings.FontColor, written.FontColor) << c.Stored;
  }
}

TEST_F(SettingsTest, BuilderFolderFromTheRegistry) {
  struct TCase {
    const char* Registry;
    const char* Expected;
  } cases[] = {
      {"[Software\\Brontal\\S]\n@=/opt/own\n[Software\\Brontal\\VorelPro]\n@=/opt/pro\n",
       "/opt/own/"},
      {"[Software\\Brontal\\VorelPro]\n@=/opt/pro\n", "/opt/pro/"},
      {"[Software\\Brontal\\VorelPro]\n@=/opt/pro/\n", "/opt/pro//"},
      {"[Software\\Brontal\\VorelPro]\n@=\n", "/opt/kestrio/Screensaver/"},
      {"", "/opt/kestrio/Screensaver/"},
  };
  for (const TCase& c : cases) {
    SetRegistry(c.Registry);
    LoadSaverSettings(FDir.Path() + "S.scr");
    EXPECT_EQ(BuilderDir, c.Expected) << c.Registry;
  }
}

TEST_F(SettingsTest, WriteAddsKeysAndLeavesListsAlone) {
  Load("S", "[Pictures]\r\n/a/b.jpg=1\r\n");
  Settings.ImageInterval = 42;
  Settings.AddtionalText = "Hello";
  Settings.Author = "never written";
  WriteSettings();
  const TIniFile ini(SettingsFile);
  EXPECT_EQ(ini.ReadSectionKeys("Pictures"), std::vector<std::string>{"/a/b.jpg"});
  EXPECT_EQ(ini.ReadInteger("Set", "ImageInterval", 0), 42);
  EXPECT_EQ(ini.ReadString("Caption", "AddtionalText", ""), "Hello");
  EXPECT_EQ(ini.ReadString("Set", "Author", "missing"), "missing");
  const auto set = ini.ReadSectionKeys("Set");
  ASSERT_EQ(set.size(), 42u);
  EXPECT_EQ(set.front(), "StetchImage");
  EXPECT_EQ(set.back(), "WebShowStatus");
  EXPECT_EQ(ini.ReadSectionKeys("Caption").size(), 16u);
  EXPECT_NE(FDir.Read("S.002").find("[Pictures]\r\n/a/b.jpg=1\r\n"), std::string::npos);

  // What was written reads back as the same record.
  const TSaverSetting written = Settings;
  ReadSettings();
  EXPECT_EQ(Settings.ImageInterval, written.ImageInterval);
  EXPECT_EQ(Settings.AddtionalText, written.AddtionalText);
}

TEST_F(SettingsTest, RefusedWriteNamesTheFile) {
  Load("S", "[Set]\n");
  MarkReadOnly(SettingsFile);
  try {
    WriteSettings();
    FAIL() << "the write should be refused";
  } catch (const TSettingsWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + SettingsFile);
  }
}

// The dialog's save of a settings file that cannot be read (mode 0200) is
// refused with the dialog's message, the file left as it was; tried without
// privileges, since root reads any file.
TEST_F(SettingsTest, SaveOverAnUnreadableFileIsRefused) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no write-only files";
#else
  namespace fs = std::filesystem;
  const std::string content = "[Pictures]\n/pics/=1\n[Set]\nImageInterval=9\n";
  Load("W", content);
  fs::permissions(SettingsFile, fs::perms(0200));
  fs::permissions(FDir.Path(), fs::perms(0777));
  if (RunsAsSuperUser()) {
    ASSERT_EQ(::chown(SettingsFile.c_str(), 65534, 65534), 0);
  }
  const int result = RunWithoutPrivileges([this] {
    try {
      WriteSettings();
      return 1;
    } catch (const TSettingsWriteError& e) {
      return std::string(e.what()) == "Unable to write to " + SettingsFile ? 0 : 2;
    }
  });
  ASSERT_NE(result, -1) << "could not drop privileges";
  EXPECT_EQ(result, 0) << (result == 1 ? "the save went through" : "another message");
  fs::permissions(SettingsFile, fs::perms(0600));
  EXPECT_EQ(FDir.Read("W.002"), content);
#endif
}

// A settings file that is a named pipe (or any other file that cannot be
// read) is reported once per load, as not a file, and the load goes on with
// the defaults without waiting for a writer.
TEST_F(SettingsTest, UnreadableFileIsReportedOncePerLoad) {
#if defined(_WIN32)
  GTEST_SKIP() << "no named pipes in the Windows file system";
#else
  ASSERT_EQ(::mkfifo((FDir.Path() + "P.002").c_str(), 0600), 0);
  std::vector<std::string> reports;
  SetFailureSink([&](std::string_view where, std::string_view reason) {
    reports.push_back(std::string(where) + ": " + std::string(reason));
  });
  LoadSaverSettings(FDir.Path() + "P.scr");
  SetFailureSink(nullptr);
  EXPECT_EQ(reports, std::vector<std::string>{"ReadSettings: " + SettingsFile + ": not a file"});
  EXPECT_EQ(Settings.ImageInterval, 3);
#endif
}

// A save is one replacement of the file: a writer killed at any moment leaves
// every written key from the same save, the lists untouched, and the next
// save leaves no temporary file behind.
TEST_F(SettingsTest, KilledSaveLeavesOneWholeVersion) {
  Load("S", "[Pictures]\n/a/b.jpg=1\n[Set]\nAuthor=me\n");
  // Save n holds n in keys from the start, the middle and the end of a save;
  // ImageInterval holds 100 + n. The file from Load has no ImageInterval: a
  // child killed before its first save (a loaded machine) leaves that one.
  auto apply = [this](int n) {
    Settings.StetchImage = n % 2 == 1;                // first key written
    Settings.ImageInterval = 100 + n;                 // "Set"
    Settings.FontName = "Font " + std::to_string(n);  // "Caption"
    Settings.WebInterval = n;                         // last key written
  };
  auto save = [this, &apply](const std::string& saver) {
    LoadSaverSettings(saver);
    for (int n = 1;; ++n) {
      apply(n);
      try {
        WriteSettings();
      } catch (...) {
        std::exit(1);
      }
    }
  };
  auto folderSize = [this] {
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(FDir.Path())) ++files;
    return files;
  };
  // At work once a temporary file shows.
  auto atWork = [&folderSize] { return folderSize() > 1; };
  std::mt19937 random(2024);
  for (int run = 0; run < 30; ++run) {
    ASSERT_TRUE(KillChildAtWork(FDir.Path() + "S.scr", save, atWork, 30, random)) << "run " << run;

    const TIniFile ini(SettingsFile);
    const int n = ini.ReadInteger("Set", "ImageInterval", -1) - 100;
    if (n == -1 - 100) {
      // Nothing written yet: the file from Load.
      EXPECT_EQ(ini.ReadSectionKeys("Set"), std::vector<std::string>{"Author"}) << "run " << run;
    } else {
      EXPECT_EQ(ini.ReadBool("Set", "StetchImage", false), n % 2 == 1) << "run " << run;
      EXPECT_EQ(ini.ReadString("Caption", "FontName", ""), "Font " + std::to_string(n))
          << "run " << run;
      EXPECT_EQ(ini.ReadInteger("Set", "WebInterval", -1), n) << "run " << run;
      EXPECT_EQ(ini.ReadSectionKeys("Set").size(), 43u) << "run " << run;
    }
    EXPECT_EQ(ini.ReadSectionKeys("Pictures"), std::vector<std::string>{"/a/b.jpg"});

    apply(0);
    WriteSettings();
    EXPECT_EQ(folderSize(), 1u) << "run " << run;
  }
}

TEST_F(SettingsTest, GarbageFileGivesDefaults) {
  std::string garbage;
  for (int i = 0; i < 200000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  Load("S", garbage);
  EXPECT_EQ(Settings.ImageInterval, 3);
  EXPECT_EQ(Settings.TransitionSet.count(), 123u);
}

}  // namespace
