// Writing the list sections and "Transitions" as the settings dialog does:
// the file's own entry format, only the sections asked for, the rest of the
// file byte for byte, all in one replacement.
#include "shell/ListSections.h"

#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "common/TempDir.h"
#include "shell/MediaLists.h"

namespace {

// A file as the builder or a hand might leave it: CR LF, comments, blanks,
// odd spacing, a section given twice.
constexpr const char* Original =
    "[Set]\r\n"
    "Author=Ann\r\n"
    "Website = http://ann.example \r\n"
    "\r\n"
    "[Pictures]\r\n"
    "; holiday\r\n"
    "C:\\Pics\\a**b.jpg = 1\r\n"
    "/p/folder/=0\r\n"
    "\r\n"
    "[Music]\r\n"
    "/m/one.mp3=1\r\n"
    "\r\n"
    "[Transitions]\r\n"
    "3=0\r\n"
    "\r\n"
    "[Caption]\r\n"
    "Position=2\r\n"
    "[Music]\r\n"
    "/m/two.mp3=1\r\n";

// The lines of `section` as the file holds them, headers included.
std::string SectionText(const std::string& file, const std::string& section) {
  std::string out;
  bool inside = false;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    end = end == std::string::npos ? file.size() : end + 1;
    const std::string line = file.substr(start, end - start);
    if (!line.empty() && line[0] == '[') inside = line.rfind("[" + section + "]", 0) == 0;
    if (inside) out += line;
    start = end;
  }
  return out;
}

TEST(ListSections, ReadingKeepsFileOrderTicksAndEquals) {
  TTempDir dir;
  const std::string file = dir.Write("s.002", Original);
  const TListEntries pictures = ReadListSection(file, "Pictures");
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].Path, "C:\\Pics\\a=b.jpg");
  EXPECT_TRUE(pictures[0].Enabled);
  EXPECT_EQ(pictures[1].Path, "/p/folder/");
  EXPECT_FALSE(pictures[1].Enabled);
  // Both sections of that name, as the saver reads them.
  EXPECT_EQ(ReadListSection(file, "Music").size(), 2u);
}

TEST(ListSections, EntryFormat) {
  const auto entries = ListSectionEntries({{"/a=b/c==d.jpg", true}, {"/x/", false}});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Key, "/a**b/c****d.jpg");
  EXPECT_EQ(entries[0].Value, "1");
  EXPECT_EQ(entries[1].Key, "/x/");
  EXPECT_EQ(entries[1].Value, "0");
}

TEST(ListSections, TransitionsAreWrittenAsDisabledStyles) {
  TTransitionSet set;
  for (int n = 2; n <= 126; ++n) set.set(static_cast<size_t>(n));
  const auto entries = TransitionEntries(set);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Key, "3");
  EXPECT_EQ(entries[0].Value, "0");
  EXPECT_EQ(entries[1].Key, "381");
  // Nothing names the swings, which no entry could enable.
  TTransitionSet none;
  EXPECT_EQ(TransitionEntries(none).size(), 123u);
}

TEST(ListSections, UntouchedSectionsStayByteForByte) {
  TTempDir dir;
  const std::string file = dir.Write("s.002", Original);
  TSaverSetting settings;
  ReadSettings(file, settings);
  const std::string song = dir.Write("m/new=song.mp3", "x");
  TListSections lists;
  lists.Music = TListEntries{{song, true}, {"/m/off.wav", false}};
  WriteSettings(file, settings, lists);
  const std::string after = dir.Read("s.002");

  for (const char* section : {"Pictures", "Transitions"})
    EXPECT_EQ(SectionText(after, section), SectionText(Original, section)) << section;
  // Author and Website stay as they were, spacing included.
  EXPECT_NE(after.find("Author=Ann\r\nWebsite = http://ann.example \r\n"), std::string::npos);
  // The first [Music] holds the new list, the second none of its old keys.
  EXPECT_NE(after.find("[Music]\r\n" + dir.Path() +
                       "m/new**song.mp3=1\r\n/m/off.wav=0\r\n\r\n[Transitions]"),
            std::string::npos);
  EXPECT_EQ(after.find("one.mp3"), std::string::npos);
  EXPECT_EQ(after.find("two.mp3"), std::string::npos);
  // The saver reads back what was written.
  TSaverPaths paths{dir.Path(), "s", file, dir.Path()};
  TStringList music;
  LoadMediaList(paths, TIniFile::ReadOnce(file), "Music", music, false);
  EXPECT_EQ(music, (TStringList{song}));
}

TEST(ListSections, WrittenTransitionsReadBackAsTheSameSet) {
  TTempDir dir;
  const std::string file = dir.Write("s.002", Original);
  TSaverSetting settings;
  ReadSettings(file, settings);
  TTransitionSet set = settings.TransitionSet;
  set.reset(1);
  set.reset(118);
  set.set(2, false);
  TListSections lists;
  lists.Transitions = set;
  lists.PictureSubfolders = true;
  WriteSettings(file, settings, lists);
  TSaverSetting again;
  ReadSettings(file, again);
  EXPECT_EQ(again.TransitionSet, set);
  EXPECT_TRUE(again.PictureSubfolders);
  EXPECT_EQ(SectionText(dir.Read("s.002"), "Pictures"), SectionText(Original, "Pictures"));
}

TEST(ListSections, NewSectionsGoAtTheEndAndEmptyOnesAreNotAdded) {
  TTempDir dir;
  const std::string file = dir.Write("s.002", "[Set]\nImageInterval=3\n");
  TListSections lists;
  lists.Pictures = TListEntries{{"/p/a.jpg", true}};
  lists.Music = TListEntries{};
  WriteSettings(file, TSaverSetting{}, lists);
  const std::string after = dir.Read("s.002");
  EXPECT_NE(after.find("\n\n[Pictures]\n/p/a.jpg=1\n"), std::string::npos);
  EXPECT_EQ(after.find("[Music]"), std::string::npos);
}

TEST(ListSections, ARefusedWriteChangesNothing) {
  TTempDir dir;
  const std::string file = dir.Write("s.002", Original);
  std::filesystem::permissions(Utf8Path(file), std::filesystem::perms::owner_read);
  TListSections lists;
  lists.Pictures = TListEntries{};
  EXPECT_THROW(WriteSettings(file, TSaverSetting{}, lists), TSettingsWriteError);
  EXPECT_EQ(dir.Read("s.002"), Original);
}

TEST(ListSections, SubfoldersDepthFirstInNameOrder) {
  TTempDir dir;
  for (const char* name : {"p/b.jpg", "p/A/z.png", "p/A/deep/y.gif", "p/c/x.bmp", "p/a.jpg"})
    dir.Write(name, "x");
  TStringList flat, deep;
  ExpandPictureFolder(dir.Path() + "p", flat);
  ExpandPictureFolder(dir.Path() + "p", deep, true);
  const std::string p = dir.Path() + "p/";
  EXPECT_EQ(flat, (TStringList{p + "a.jpg", p + "b.jpg"}));
  EXPECT_EQ(deep, (TStringList{p + "a.jpg", p + "b.jpg", p + "A/z.png", p + "A/deep/y.gif",
                               p + "c/x.bmp"}));
}

}  // namespace
