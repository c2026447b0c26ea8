#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, OpenForReadTakesPlainFilesOnly) {
  TTempDir dir;
  dir.Write("plain.txt", "abc");
  dir.Write("Été 🌅 photo.jpg", "utf8");
  dir.Write("empty", "");
  fs::create_directory(dir.Path() + "folder.jpg");
  ASSERT_EQ(::mkfifo((dir.Path() + "pipe.jpg").c_str(), 0600), 0);
  fs::create_symlink("plain.txt", dir.Path() + "link.txt");
  struct TCase {
    const char* Name;
    bool Opens;
    const char* Content;
  } cases[] = {
      {"plain.txt", true, "abc"}, {"Été 🌅 photo.jpg", true, "utf8"},
      {"empty", true, ""},        {"link.txt", true, "abc"},
      {"folder.jpg", false, ""},  {"pipe.jpg", false, ""},  // must not wait for a writer
      {"missing.jpg", false, ""},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.Path() + c.Name;
    EXPECT_EQ(OpenFileForRead(path) != nullptr, c.Opens) << c.Name;
    std::string content = "stale";
    EXPECT_EQ(ReadWholeFile(path, content), c.Opens) << c.Name;
    EXPECT_EQ(content, c.Content) << c.Name;
  }
}

// A settings file may be a link to a file elsewhere (a shared settings file,
// a dotfiles folder). The write goes to the file the link names; the link
// stays a link and the file keeps its permissions.
TEST(Files, ReplaceWritesThroughLinks) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Links;  // link name, what it points at
    const char* Target;                                      // file that gets the content
    bool TargetExists;
  } cases[] = {
      {"plain file", {}, "S.002", true},
      {"relative link", {{"S.002", "real/S.002"}}, "real/S.002", true},
      {"link to a link", {{"S.002", "mid.002"}, {"mid.002", "real/S.002"}}, "real/S.002", true},
      {"absolute link", {{"S.002", "@real/other.ini"}}, "real/other.ini", true},
      {"dangling link", {{"S.002", "real/new.ini"}}, "real/new.ini", false},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    fs::create_directory(dir.Path() + "real");
    const std::string target = dir.Path() + c.Target;
    if (c.TargetExists) {
      dir.Write(c.Target, "old");
      ::chmod(target.c_str(), 0640);
    }
    for (const auto& [link, to] : c.Links) {
      const std::string dest = to[0] == '@' ? dir.Path() + (to + 1) : std::string(to);
      fs::create_symlink(dest, dir.Path() + link);
    }
    ASSERT_TRUE(ReplaceFileContent(dir.Path() + "S.002", "new")) << c.Name;
    EXPECT_EQ(dir.Read(c.Target), "new") << c.Name;
    for (const auto& [link, to] : c.Links) {
      EXPECT_TRUE(fs::is_symlink(dir.Path() + link)) << c.Name << ": " << link;
    }
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0) << c.Name;
    if (c.TargetExists) {
      EXPECT_EQ(st.st_mode & 0777, 0640u) << c.Name;
    }
    EXPECT_EQ(FolderNames(dir.Path() + "real").size(), c.Links.empty() ? 0u : 1u) << c.Name;
  }
}

TEST(Files, ReplaceRefusesWhatCannotBeWritten) {
  TTempDir dir;
  const std::string readOnly = dir.Write("ro.002", "old");
  ::chmod(readOnly.c_str(), 0444);
  fs::create_symlink("ro.002", dir.Path() + "link-to-ro.002");
  fs::create_directory(dir.Path() + "folder.002");
  fs::create_symlink("loop-b.002", dir.Path() + "loop-a.002");
  fs::create_symlink("loop-a.002", dir.Path() + "loop-b.002");
  for (const char* name : {"ro.002", "link-to-ro.002", "folder.002", "loop-a.002"}) {
    EXPECT_FALSE(ReplaceFileContent(dir.Path() + name, "new")) << name;
  }
  EXPECT_EQ(dir.Read("ro.002"), "old");
  EXPECT_TRUE(fs::is_symlink(dir.Path() + "loop-a.002"));
}

// Temporary files of the writers' own naming that no live writer holds are
// removed by the next write; anything else stays.
TEST(Files, NextWriteRemovesStaleTemporaries) {
  TTempDir dir;
  dir.Write("S.002", "old");
  const std::vector<std::string> stale = {"S.002.tmp-123", "S.002.tmp-4711-0badcafe12345678"};
  const std::vector<std::string> kept = {"S.002.tmp-notes", "Other.002.tmp-123", "S.002.tmp-",
                                         "S.002.bak", "S.002.tmp-77-held"};
  for (const std::string& name : stale) dir.Write(name, "half");
  for (const std::string& name : kept) dir.Write(name, "keep");
  // A writer that is still at work holds its file locked.
  const std::string held = dir.Path() + "S.002.tmp-78-00000000";
  dir.Write("S.002.tmp-78-00000000", "busy");
  const int fd = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // The lock is per open file: this process's own lock stops its own clean-up,
  // as another writer's lock would.
  ASSERT_TRUE(ReplaceFileContent(dir.Path() + "S.002", "new"));
  ::close(fd);

  std::vector<std::string> expected = kept;
  expected.push_back("S.002");
  expected.push_back("S.002.tmp-78-00000000");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(dir.Path()), expected);
  EXPECT_EQ(dir.Read("S.002"), "new");
}

// Writers killed at random moments: the file is always the old or the new one,
// whole, and the next write leaves no temporary file behind.
TEST(Files, KilledWritersLeaveOldOrNewFile) {
  TTempDir dir;
  // Large enough that a kill often lands inside the write.
  auto version = [](int n) { return std::string(200000, static_cast<char>('a' + n % 26)) + "\n"; };
  const std::string path = dir.Path() + "S.002";
  ASSERT_TRUE(ReplaceFileContent(path, version(0)));
  std::mt19937 random(12345);
  int killedMidway = 0;
  for (int run = 0; run < 40; ++run) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int n = 1;; ++n) {
        if (!ReplaceFileContent(path, version(n))) ::_exit(1);
      }
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own in run " << run;

    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    ASSERT_EQ(content.size(), version(0).size()) << "run " << run;
    EXPECT_EQ(content, std::string(content.size() - 1, content[0]) + "\n") << "run " << run;
    killedMidway += FolderNames(dir.Path()).size() > 1;

    ASSERT_TRUE(ReplaceFileContent(path, version(0)));
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"S.002"}) << "run " << run;
  }
  // The kills must have caught writers with a temporary file, or the test
  // proved nothing about them.
  EXPECT_GT(killedMidway, 0);
}

// Runs the path printer as `file` with the first word `argv0`, in `folder`,
// with `searchPath` as PATH; returns what it printed.
std::string StartedAs(const std::string& file, const std::string& argv0, const std::string& folder,
                      const std::string& searchPath) {
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    if (::chdir(folder.c_str()) != 0) ::_exit(2);
    ::setenv("PATH", searchPath.c_str(), 1);
    char* const argv[] = {const_cast<char*>(argv0.c_str()), nullptr};
    ::execv(file.c_str(), argv);
    ::_exit(3);
  }
  ::close(out[1]);
  std::string printed;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) printed.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? printed : "failed to start";
}

// A saver may be a link to the installed program: it is named by the link,
// however it was started, and never by the program the link points at.
TEST(Files, ExecutablePathKeepsTheLinkItWasStartedThrough) {
  TTempDir dir;
  const std::string program = fs::canonical(PRINT_EXECUTABLE_PATH);
  fs::create_directories(dir.Path() + "bin");
  fs::create_directories(dir.Path() + "other");
  const std::string link = dir.Path() + "bin/Holiday 2.5";
  fs::create_symlink(program, link);
  const std::string copy = dir.Path() + "bin/Copy.scr";
  fs::copy_file(program, copy);
  fs::create_symlink("/bin/true", dir.Path() + "bin/Stranger");
  const std::string bin = dir.Path() + "bin";
  struct TCase {
    const char* Name;
    std::string File, Argv0, Folder, SearchPath, Expected;
  } cases[] = {
      {"link by full path", link, link, "/", "/usr/bin", link},
      {"link from its folder", link, "./Holiday 2.5", bin, "/usr/bin", link},
      {"link on the search path", link, "Holiday 2.5", "/", "/nonexistent:" + bin, link},
      {"link by a relative path", link, "../bin/Holiday 2.5", dir.Path() + "other", "/usr/bin",
       dir.Path() + "other/../bin/Holiday 2.5"},
      {"first word made up", link, "made-up name", "/", bin, program},
      {"first word names another program", link, "Stranger", "/", bin, program},
      {"the program itself", program, program, "/", "/usr/bin", program},
      {"a copy", copy, "Copy.scr", "/", bin, copy},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(StartedAs(c.File, c.Argv0, c.Folder, c.SearchPath), c.Expected) << c.Name;
  }
}

}  // namespace
