#include "shell/MediaLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/Diagnostics.h"
#include "base/Paths.h"
#include "common/SaverState.h"
#include "common/TempDir.h"
#include "common/TestSupport.h"
#include "system/Files.h"

namespace {

class MediaListsTest : public ::testing::Test, protected TSaverState {
 protected:
  void SetUp() override {
    FRegistry.Set("[Software\\Brontal\\VorelPro]\n@=" + FBuilder.Path() + "builder\n");
  }
  void Load(const std::string& content) {
    FSaver.Write("S.002", content);
    LoadSaverSettings(FSaver.Path() + "S.scr");
  }

  TTempDir FSaver;
  TTempDir FBuilder;
  TScratchRegistry FRegistry{FBuilder.Path()};
};

TEST_F(MediaListsTest, EntriesResolveToTheirFolders) {
  const std::string here = FSaver.Write("here.jpg", "x");
  FSaver.Write("moved.jpg", "x");
  const std::string sample = FBuilder.Write("builder/sample/sample.jpg", "x");
  Load("[Pictures]\n" + here +
       "=1\nC:\\Old\\moved.jpg=1\nD:\\x\\sample.jpg=1\n/gone/lost.jpg=1\n"
       "http://example.com/a.jpg=1\n");
  EXPECT_EQ(Settings.PictureList,
            (TStringList{here, FSaver.Path() + "moved.jpg", sample, "http://example.com/a.jpg"}));
}

TEST_F(MediaListsTest, EnabledValuesAndEscapedEquals) {
  const std::string eq = FSaver.Write("pic=s/a.jpg", "x");
  const std::string b = FSaver.Write("b.jpg", "x");
  const std::string c = FSaver.Write("c.jpg", "x");
  const std::string d = FSaver.Write("d.jpg", "x");
  Load("[Music]\n" + FSaver.Path() + "pic**s/a.jpg=1\n" + b + "=0\n" + c + "=\n" + d + "=junk\n");
  EXPECT_EQ(Settings.MusicList, (TStringList{eq, c, d}));
}

TEST_F(MediaListsTest, FoldersExpandOnlyForPictures) {
  const std::string pics = FSaver.Path() + "pics/";
  FSaver.Write("pics/b.bmp", "x");
  FSaver.Write("pics/a.gif", "x");
  FSaver.Write("pics/c.jpg", "x");
  FSaver.Write("pics/d.PNG", "x");
  FSaver.Write("pics/e.webp", "x");
  FSaver.Write("pics/f.HeIc", "x");
  FSaver.Write("pics/g.heif", "x");
  FSaver.Write("pics/h.tif", "x");
  FSaver.Write("pics/sub/e.jpg", "x");
  Load("[Pictures]\n" + pics + "c.jpg=1\n" + pics + "e.webp=1\n" + pics + "=1\n" + pics +
       "c.jpg=1\n/missing/=1\n" + "[Music]\n" + pics + "=1\n");
  // The folder adds what the list lacks, JPEG, GIF and bitmaps first.
  EXPECT_EQ(Settings.PictureList, (TStringList{pics + "c.jpg", pics + "e.webp", pics + "a.gif",
                                               pics + "b.bmp", pics + "d.PNG", pics + "f.HeIc",
                                               pics + "g.heif", pics + "c.jpg", "/missing/"}));
  EXPECT_EQ(Settings.MusicList, TStringList{pics});
}

// JPEG's other extensions come with the JPEG pass; a folder named twice, or a
// picture named before its folder, is in the list once.
TEST_F(MediaListsTest, FolderJpegPassAndDuplicates) {
  const std::string pics = FSaver.Path() + "pics/";
  for (const char* f : {"a.gif", "b.JFIF", "c.jpe", "d.jpg", "e.JPEG", "f.jpeg.txt", "g.jp"}) {
    FSaver.Write(std::string("pics/") + f, "x");
  }
  Load("[Pictures]\n" + pics + "e.JPEG=1\n" + pics + "=1\n" + pics + "=1\n");
  EXPECT_EQ(Settings.PictureList, (TStringList{pics + "e.JPEG", pics + "b.JFIF", pics + "c.jpe",
                                               pics + "d.jpg", pics + "a.gif"}));
}

// Files made on Windows name pictures in any case; beside the saver and in the
// sample folder they are found the way Windows finds them, an exact name first.
// A file system without regard to case (Windows) holds one name of each, and
// finds it under the entry's own spelling.
TEST_F(MediaListsTest, LookupsByNameIgnoreCase) {
  struct TCase {
    const char* Name;
    std::vector<std::string> SaverFiles, SampleFiles;
    std::string Entry;                // as stored in [Pictures]
    std::string Resolved;             // "" when dropped; "S/" and "B/" stand for the folders
    std::string ResolvedWithoutCase;  // where the file system ignores case
  } cases[] = {
      {"other case beside the saver",
       {"beach.jpg"},
       {},
       "C:\\Pics\\Beach.JPG",
       "S/beach.jpg",
       "S/Beach.JPG"},
      {"exact name wins",
       {"beach.jpg", "Beach.JPG"},
       {},
       "C:\\Pics\\Beach.JPG",
       "S/Beach.JPG",
       "S/Beach.JPG"},
      {"other case in the sample folder",
       {},
       {"BEACH.jpg"},
       "D:\\Beach.jpg",
       "B/BEACH.jpg",
       "B/Beach.jpg"},
      {"smallest of several other cases",
       {"beach.JPG", "BEACH.jpg", "Beach.jpg"},
       {},
       "C:\\Pics\\beach.jpg",
       "S/BEACH.jpg",
       "S/beach.jpg"},
      {"saver folder before sample folder",
       {"BEACH.JPG"},
       {"Beach.jpg"},
       "x\\Beach.jpg",
       "S/BEACH.JPG",
       "S/Beach.jpg"},
      {"no such name", {"beach2.jpg"}, {"each.jpg"}, "C:\\Beach.jpg", "", ""},
      {"wildcards are plain characters", {"a.jpg"}, {}, "C:\\*.JPG", "", ""},
      {"a folder of that name is no file", {"Beach.jpg/x"}, {}, "C:\\BEACH.JPG", "", ""},
  };
  for (const TCase& c : cases) {
    TTempDir saver;
    TTempDir sample;
    FRegistry.Set("[Software\\Brontal\\VorelPro]\n@=" + sample.Path() + "b\n");
    for (const std::string& f : c.SaverFiles) saver.Write(f, "x");
    for (const std::string& f : c.SampleFiles) sample.Write("b/sample/" + f, "x");
    saver.Write("S.002", "[Pictures]\n" + c.Entry + "=1\n");
    LoadSaverSettings(saver.Path() + "S.scr");
    const bool ignoresCase =
        FileExists(saver.Path() + "S.002") && FileExists(saver.Path() + "s.002");
    const std::string& resolved = ignoresCase ? c.ResolvedWithoutCase : c.Resolved;
    TStringList expected;
    if (resolved.starts_with("S/")) expected.push_back(saver.Path() + resolved.substr(2));
    if (resolved.starts_with("B/")) {
      expected.push_back(sample.Path() + "b/sample/" + resolved.substr(2));
    }
    EXPECT_EQ(Settings.PictureList, expected) << c.Name;
  }
}

// ":" is a name's own character except in a drive prefix.
TEST_F(MediaListsTest, ColonsBelongToNames) {
  const std::string moved = FSaver.Write("Shot 10:22:33.jpg", "x");
  FSaver.Write("photo.jpg", "x");
  Load("[Pictures]\n/old/place/Shot 10:22:33.jpg=1\nC:photo.jpg=1\n/old/a:b:photo.jpg=1\n");
  EXPECT_EQ(Settings.PictureList, (TStringList{moved, FSaver.Path() + "photo.jpg"}));
}

// Every entry of a long list is read, not only those whose names fit in 16 KB.
TEST_F(MediaListsTest, LongListsAreReadWhole) {
  std::string section = "[Pictures]\n";
  TStringList expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "picture number " + std::to_string(10000 + i) + ".jpg";
    section += "C:\\My Pictures\\Holidays\\" + name + "=1\n";
    expected.push_back(FSaver.Write(name, "x"));
  }
  Load(section);
  EXPECT_EQ(Settings.PictureList, expected);
}

// What cannot be a picture is left out of the list with its reason: a folder
// named like a picture, a loop of links, a path too long for the system; a
// file that has moved is said to be not found.
TEST_F(MediaListsTest, DroppedEntriesAreReported) {
  const std::string pics = FSaver.Path() + "pics";
  const std::string good = FSaver.Write("pics/good.jpg", "x");
  FSaver.Write("pics/album.jpg/inside.jpg", "x");
  const std::string lost =
      "LoadMediaList: [Pictures] /gone/lost.jpg: not found there, beside the saver or in the "
      "builder's sample folder; left out";
  std::vector<std::string> expected = {"LoadMediaList: " + pics + "/album.jpg: not a file", lost};
  std::string entries = pics + "/=1\n/gone/lost.jpg=1\n";
#if !defined(_WIN32)
  std::filesystem::create_symlink("loop2.jpg", pics + "/loop1.jpg");
  std::filesystem::create_symlink("loop1.jpg", pics + "/loop2.jpg");
  const std::string tooLong = FSaver.Path() + std::string(5000, 'x') + ".jpg";
  entries += pics + "/loop1.jpg=1\n" + tooLong + "=1\n";
  expected = {"LoadMediaList: " + pics + "/album.jpg: not a file",
              "LoadMediaList: " + pics + "/loop1.jpg: a loop of symbolic links",
              "LoadMediaList: " + pics + "/loop2.jpg: a loop of symbolic links",
              lost,
              "LoadMediaList: " + pics + "/loop1.jpg: a loop of symbolic links",
              "LoadMediaList: " + tooLong + ": path too long"};
#endif
  std::vector<std::string> reports;
  SetFailureSink([&](std::string_view where, std::string_view reason) {
    reports.push_back(std::string(where) + ": " + std::string(reason));
  });
  Load("[Pictures]\n" + entries);
  SetFailureSink(nullptr);
  EXPECT_EQ(Settings.PictureList, TStringList{good});
  EXPECT_EQ(reports, expected);
}

// Asked for (VORELSAVER_DEBUG=1, the tool's log), start-up says what it
// left out: the settings file itself, and each entry that was not found.
TEST_F(MediaListsTest, WhatStartUpLeavesOutIsReported) {
  std::vector<std::string> reports;
  SetFailureSink([&](std::string_view where, std::string_view reason) {
    reports.push_back(std::string(where) + ": " + std::string(reason));
  });
  LoadSaverSettings(FSaver.Path() + "Nothing");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "LoadSettings: " + FSaver.Path() + "Nothing.002: no settings file; the defaults apply");
  reports.clear();
  const std::string here = FSaver.Write("here.jpg", "x");
  Load("[Pictures]\n" + here +
       "=1\n/gone/lost.jpg=1\n/gone/off.jpg=0\n[Music]\nC:\\x\\song.mp3=1\n");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0].starts_with("LoadMediaList: [Pictures] /gone/lost.jpg: not found"))
      << reports[0];
  EXPECT_TRUE(reports[1].starts_with("LoadMediaList: [Music] C:\\x\\song.mp3: not found"))
      << reports[1];
  SetFailureSink(nullptr);
}

TEST_F(MediaListsTest, DisabledFolderAddsNothing) {
  FSaver.Write("pics/c.jpg", "x");
  Load("[Pictures]\n" + FSaver.Path() + "pics/=0\n");
  EXPECT_TRUE(Settings.PictureList.empty());
}

TEST(Paths, NamesWithoutExtensions) {
  struct TCase {
    const char* Path;
    const char* Name;
  } cases[] = {
      {"C:\\a\\photo.jpg", "photo"},
      {"a.jpg.jpg", "a.jpg"},
      {"readme", "readme"},
      {"/home/u/My Saver.scr", "My Saver"},
      {"C:photo.jpg", "photo"},
      {"dir.x/file", "file"},
      {"/p/Shot 10:22:33.jpg", "Shot 10:22:33"},
      {"C:\\p\\a:b.jpg", "a:b"},
  };
  for (const TCase& c : cases) EXPECT_EQ(NameWithoutExt(c.Path), c.Name) << c.Path;
}

TEST(Paths, OnlyADrivePrefixEndsAtAColon) {
  struct TCase {
    const char* Path;
    const char* Folder;
    const char* Name;
  } cases[] = {
      {"Shot 10:22:33.jpg", "", "Shot 10:22:33.jpg"},
      {"/pics/Shot 10:22:33.jpg", "/pics/", "Shot 10:22:33.jpg"},
      {"C:photo.jpg", "C:", "photo.jpg"},
      {"z:photo.jpg", "z:", "photo.jpg"},
      {"C:\\Pics\\a.jpg", "C:\\Pics\\", "a.jpg"},
      {"1:photo.jpg", "", "1:photo.jpg"},
      {"CD:photo.jpg", "", "CD:photo.jpg"},
      {":photo.jpg", "", ":photo.jpg"},
      {"C:", "C:", ""},
      {"http://host/a.jpg", "http://host/", "a.jpg"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.Path), c.Folder) << c.Path;
    EXPECT_EQ(ExtractFileName(c.Path), c.Name) << c.Path;
  }
}

}  // namespace
