/*
 * Tests TIniFile against real files. Each test writes an ini file into a TTempDir, opens it by
 * path, and checks either what the reads return or the exact bytes on disk after WriteString. The
 * reads are covered for case, quoting, defaults, integer forms and long key lists. The writes are
 * covered for what they leave unchanged, when they are refused, file mode, and the snapshot that
 * ReadOnce takes.
 */
#include "base/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "common/TempDir.h"
#include "common/TestSupport.h"

namespace {

TEST(IniFile, ReadsValuesWithoutRegardToCase) {
  TTempDir dir;
  // Section and key names match without regard to case. The spaces around a value are trimmed and
  // its surrounding quotes are dropped.
  const TIniFile ini(dir.Write("a.ini",
                               "; comment\n[Set]\n  Name = some value  \nQuoted=\"x y\"\n"
                               "[Other]\nname=other\n"));
  EXPECT_EQ(ini.ReadString("SET", "NAME", "def"), "some value");
  EXPECT_EQ(ini.ReadString("set", "quoted", "def"), "x y");
  EXPECT_EQ(ini.ReadString("Other", "Name", "def"), "other");
  EXPECT_EQ(ini.ReadString("Set", "Missing", "def"), "def");
  EXPECT_EQ(ini.ReadString("Nowhere", "Name", "def"), "def");
}

TEST(IniFile, MissingFileGivesDefaults) {
  // With no file at all, each read returns the caller's default and the key list is empty.
  const TIniFile ini("/nonexistent/folder/file.002");
  EXPECT_EQ(ini.ReadInteger("Set", "X", 7), 7);
  EXPECT_TRUE(ini.ReadBool("Set", "X", true));
  EXPECT_TRUE(ini.ReadSectionKeys("Set").empty());
}

TEST(IniFile, FolderInPlaceOfTheFileReadsAsEmpty) {
  TTempDir dir;
  // Writing "Locked.002/inside" makes Locked.002 a folder. The ini path therefore names a
  // directory, which reads like a missing file and refuses writes.
  dir.Write("Locked.002/inside", "x");
  TIniFile ini(dir.Path() + "Locked.002");
  EXPECT_EQ(ini.ReadInteger("Set", "X", 7), 7);
  EXPECT_TRUE(ini.ReadSectionKeys("Set").empty());
  EXPECT_FALSE(ini.WriteString("Set", "X", "1"));
}

TEST(IniFile, CutsLongValues) {
  TTempDir dir;
  // The stored value is 1 << 20 = 1048576 characters long. It reads back cut to MaxValueLength.
  const TIniFile ini(dir.Write("a.ini", "[S]\nk=" + std::string(1 << 20, 'v') + "\n"));
  EXPECT_EQ(ini.ReadString("S", "k", ""), std::string(TIniFile::MaxValueLength, 'v'));
}

TEST(IniFile, IntegerConversions) {
  struct TCase {
    const char* Value;
    int32_t Expected;
  } cases[] = {
      {"12", 12}, {"-5", -5}, {"0x1F", 31},       {"0XfF", 255},       {"$10", 16},
      {"0x", 99}, {"", 99},   {"yes", 99},        {"12abc", 99},       {" 7 ", 7},
      {"2", 2},   {"0", 0},   {"0xFFFFFFFF", -1}, {"99999999999", 99},
  };
  // Decimal, 0x or 0X hex and $ hex are accepted, with spaces around them allowed. "0xFFFFFFFF"
  // reads as int32_t -1. Malformed text, and 99999999999 (too big for 32 bits), give the default
  // 99.
  TTempDir dir;
  std::string content = "[S]\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    content += "k" + std::to_string(i) + "=" + cases[i].Value + "\n";
  }
  const TIniFile ini(dir.Write("a.ini", content));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each case sits under its own key k<i>, and a failure prints the raw value.
    EXPECT_EQ(ini.ReadInteger("S", "k" + std::to_string(i), 99), cases[i].Expected)
        << "value '" << cases[i].Value << "'";
  }
}

// Long lists are read whole: no key name is lost however much room the names
// take (2000 names of 199 characters take about 400 KB).
TEST(IniFile, KeyListHoldsEveryName) {
  TTempDir dir;
  std::string content = "[S]\n";
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    // The five-digit prefix keeps each name unique, and 5 + 194 gives 199 characters per name.
    names.push_back(std::to_string(10000 + i) + std::string(194, 'n'));
    content += names.back() + "=1\n";
  }
  const TIniFile ini(dir.Write("a.ini", content + "[T]\nx=1\n"));
  // "s" finds "[S]". The trailing [T] section checks that the list ends where the next section
  // begins.
  EXPECT_EQ(ini.ReadSectionKeys("s"), names);
  EXPECT_EQ(ini.ReadSection("s").size(), names.size());
}

TEST(IniFile, SectionReadsAsKeyByKey) {
  TTempDir dir;
  // Section S appears twice, as [S] and [s], with a/A and B/b given in both letter cases.
  // ReadSection is compared with ReadSectionKeys and ReadString key by key.
  const TIniFile ini(dir.Write("a.ini", "[S]\na=1\nB=\"two\"\nA=3\nnovalue\n[T]\nx=9\n[s]\nb=4\n"));
  const auto entries = ini.ReadSection("s");
  const auto keys = ini.ReadSectionKeys("s");
  ASSERT_EQ(entries.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(entries[i].Key, keys[i]);
    EXPECT_EQ(entries[i].Value, ini.ReadString("s", keys[i], "default")) << keys[i];
  }
  // A key stored twice reads as its first line wherever it stands.
  EXPECT_EQ(entries[2].Value, "1");
  // Index 4 is "b" from the second [s]. It shares its name with the earlier B, so it reads "two",
  // not "4".
  EXPECT_EQ(entries[4].Value, "two");
}

TEST(IniFile, WriteKeepsEverythingElse) {
  struct TCase {
    const char* Name;
    std::string Before;
    const char* Section;
    const char* Key;
    std::string After;
  } cases[] = {
      {"replace", "; top\n[Set]\nA=1\nb=2\n\n[Pictures]\nx=1\n", "set", "B",
       "; top\n[Set]\nA=1\nb=9\n\n[Pictures]\nx=1\n"},
      {"add key after last line", "[Set]\nA=1\n\n[Pictures]\nx=1\n", "Set", "New",
       "[Set]\nA=1\nNew=9\n\n[Pictures]\nx=1\n"},
      {"add section", "[Pictures]\nx=1\n", "Set", "New", "[Pictures]\nx=1\n\n[Set]\nNew=9\n"},
      {"empty file", "", "Set", "New", "[Set]\nNew=9\n"},
      {"crlf stays crlf", "[Set]\r\nA=1\r\n", "Set", "B", "[Set]\r\nA=1\r\nB=9\r\n"},
      {"empty section", "[Set]\n[Next]\n", "Set", "B", "[Set]\nB=9\n[Next]\n"},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    TIniFile ini(dir.Write("a.ini", c.Before));
    // In each case the only change is the one line. A new key goes after the section's last
    // non-blank line, a new section goes at the end after a blank line, and the file's own line
    // ending is reused.
    ASSERT_TRUE(ini.WriteString(c.Section, c.Key, "9")) << c.Name;
    EXPECT_EQ(dir.Read("a.ini"), c.After) << c.Name;
  }
}

TEST(IniFile, WriteKeepsValueOnOneLine) {
  TTempDir dir;
  TIniFile ini(dir.Write("a.ini", "[S]\n"));
  // The newline inside the value is written as a space, so the value cannot spill into a second
  // key.
  ASSERT_TRUE(ini.WriteString("S", "k", "two\nlines"));
  EXPECT_EQ(ini.ReadString("S", "k", ""), "two lines");
  EXPECT_EQ(ini.ReadSectionKeys("S").size(), 1u);
}

TEST(IniFile, RefusedWriteLeavesFileIntact) {
  TTempDir dir;
  const std::string path = dir.Write("a.ini", "[S]\nk=1\n");
  // The file is read-only, so the write must fail and the file must keep its bytes.
  MarkReadOnly(path);
  TIniFile ini(path);
  EXPECT_FALSE(ini.WriteString("S", "k", "2"));
  EXPECT_EQ(dir.Read("a.ini"), "[S]\nk=1\n");
#if !defined(_WIN32)  // a folder's read-only mark does not stop Windows from adding files
  if (RunsAsSuperUser()) return;  // root may write into a read-only folder
  // Mode 0555 on the folder stops new.ini from being created, so the fresh file's write fails too.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms(0555));
  TIniFile fresh(dir.Path() + "new.ini");
  EXPECT_FALSE(fresh.WriteString("S", "k", "2"));
#endif
}

// A file that can be written but not read (mode 0200) would lose its lists,
// comments and values to a write that starts from nothing: the write is
// refused and the file stays byte for byte. Root reads any file, so the
// write is tried without privileges; a readable file beside it, written in
// the same child, shows that the refusal is not a lack of write access.
TEST(IniFile, UnreadableFileIsNeverWrittenOver) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no write-only files";
#else
  namespace fs = std::filesystem;
  TTempDir dir;
  const std::string content = "; mine\r\n[Pictures]\r\n/pics/=1\r\n[Set]\r\nImageInterval=9\r\n";
  const std::string locked = dir.Write("locked.002", content);
  const std::string open = dir.Write("open.002", "[Set]\n");
  // Mode 0200 makes the file writable but not readable. Mode 0777 on the folder lets the child
  // process reach both files.
  fs::permissions(locked, fs::perms(0200));
  fs::permissions(dir.Path(), fs::perms(0777));
  if (RunsAsSuperUser()) {
    // Under root, both files change owner before the child runs, so that the child's access to
    // them does not come from root.
    ASSERT_EQ(::chown(locked.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(open.c_str(), 65534, 65534), 0);
  }
  const int result = RunWithoutPrivileges([&] {
    TIniFile control(open);
    TIniFile ini(locked);
    if (!control.WriteString("Set", "ImageInterval", "5")) return 1;
    return ini.WriteString("Set", "ImageInterval", "5") ? 2 : 0;
  });
  // The child returns 0 when only the unreadable file is refused, 1 when the control write fails,
  // and 2 when the unreadable file is written. The helper gives -1 when privileges could not be
  // dropped.
  ASSERT_NE(result, -1) << "could not drop privileges";
  EXPECT_NE(result, 1) << "the readable file could not be written: the test proves nothing";
  EXPECT_EQ(result, 0) << "the unreadable file was written over";
  // The owner's read bit is restored so the file's bytes can be compared.
  fs::permissions(locked, fs::perms(0600));
  EXPECT_EQ(dir.Read("locked.002"), content);
  EXPECT_EQ(dir.Read("open.002"), "[Set]\nImageInterval=5\n");
#endif
}

// A load reads the file once, so a file that cannot be read is reported
// once, not once per key.
TEST(IniFile, ReadOnceReadsTheFileOnce) {
  TTempDir dir;
  const std::string path = dir.Write("a.ini", "[S]\na=1\nb=2\n");
  // ReadOnce keeps the contents it loaded, so rewriting the file afterwards changes none of its
  // answers. A new TIniFile on the same path sees 7.
  const TIniFile once = TIniFile::ReadOnce(path);
  dir.Write("a.ini", "[S]\na=7\n");
  EXPECT_EQ(once.ReadInteger("S", "a", 0), 1);
  EXPECT_EQ(once.ReadInteger("S", "b", 0), 2);
  EXPECT_EQ(once.ReadSectionKeys("S").size(), 2u);
  EXPECT_EQ(TIniFile(path).ReadInteger("S", "a", 0), 7);
}

TEST(IniFile, WriteKeepsFileMode) {
#if defined(_WIN32)
  GTEST_SKIP() << "no file modes on Windows; Files.ReplaceKeepsAttributes checks the attributes";
#else
  namespace fs = std::filesystem;
  TTempDir dir;
  const std::string path = dir.Write("a.ini", "[S]\n");
  // After WriteString replaces the file, the mode must still be exactly 0640.
  fs::permissions(path, fs::perms(0640));
  TIniFile ini(path);
  ASSERT_TRUE(ini.WriteString("S", "k", "1"));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
#endif
}

}  // namespace
