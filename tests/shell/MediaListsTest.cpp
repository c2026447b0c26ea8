#include "shell/MediaLists.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Paths.h"
#include "common/TempDir.h"

namespace {

class MediaListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", (FBuilder.Path() + "config").c_str(), 1);
    FBuilder.Write("config/vorelsaver/registry.ini",
                   "[Software\\Brontal\\VorelPro]\n@=" + FBuilder.Path() + "builder\n");
    Settings = TSaverSetting{};
  }
  void Load(const std::string& content) {
    FSaver.Write("S.002", content);
    LoadSaverSettings(FSaver.Path() + "S.scr");
  }

  TTempDir FSaver;
  TTempDir FBuilder;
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
      {"C:\\a\\photo.jpg", "photo"},        {"a.jpg.jpg", "a.jpg"},   {"readme", "readme"},
      {"/home/u/My Saver.scr", "My Saver"}, {"C:photo.jpg", "photo"}, {"dir.x/file", "file"},
  };
  for (const TCase& c : cases) EXPECT_EQ(NameWithoutExt(c.Path), c.Name) << c.Path;
}

}  // namespace
