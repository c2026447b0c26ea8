#include "system/Files.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "base/IniFile.h"
#include "common/TempDir.h"
#include "common/TestSupport.h"
#if defined(_WIN32)
#include "system/win32/FileReplace.h"
#endif

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Utf8Path(folder))) {
    const std::u8string name = e.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, OpenForReadTakesPlainFilesOnly) {
  TTempDir dir;
  dir.Write("plain.txt", "abc");
  dir.Write("Été 🌅 photo.jpg", "utf8");
  dir.Write("empty", "");
  fs::create_directory(dir.Path() + "folder.jpg");
  struct TCase {
    std::string Path;
    bool Opens;
    const char* Content;
    const char* WhyNot;  // the reason given for a refusal; null: not checked
  };
  std::vector<TCase> cases = {
      {dir.Path() + "plain.txt", true, "abc", ""},
      {dir.Path() + "Été 🌅 photo.jpg", true, "utf8", ""},
      {dir.Path() + "empty", true, "", ""},
      {dir.Path() + "folder.jpg", false, "", "not a file"},
      {dir.Path() + "missing.jpg", false, "", "no such file"},
  };
  // Pipes must not wait for a writer, and devices are no picture files.
#if defined(_WIN32)
  const std::string pipe = "\\\\.\\pipe\\vs-test-" + std::to_string(::GetCurrentProcessId());
  const HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  cases.push_back({pipe, false, "", nullptr});
  cases.push_back({"NUL", false, "", nullptr});
  cases.push_back({dir.Path() + "CON", false, "", nullptr});
#else
  ASSERT_EQ(::mkfifo((dir.Path() + "pipe.jpg").c_str(), 0600), 0);
  fs::create_symlink("plain.txt", dir.Path() + "link.txt");
  fs::create_symlink("loop2.jpg", dir.Path() + "loop1.jpg");
  fs::create_symlink("loop1.jpg", dir.Path() + "loop2.jpg");
  cases.push_back({dir.Path() + "pipe.jpg", false, "", "not a file"});
  cases.push_back({"/dev/null", false, "", "not a file"});
  cases.push_back({dir.Path() + "link.txt", true, "abc", ""});
  cases.push_back({dir.Path() + "loop1.jpg", false, "", "a loop of symbolic links"});
  cases.push_back({dir.Path() + std::string(5000, 'x') + ".jpg", false, "", "path too long"});
#endif
  for (const TCase& c : cases) {
    const std::string& path = c.Path;
    std::string whyNot;
    EXPECT_EQ(OpenFileForRead(path, &whyNot) != nullptr, c.Opens) << path;
    std::string content = "stale";
    EXPECT_EQ(ReadWholeFile(path, content), c.Opens) << path;
    EXPECT_EQ(content, c.Content) << path;
    if (c.WhyNot) {
      EXPECT_EQ(whyNot, c.WhyNot) << path;
      EXPECT_EQ(FileReadProblem(path), c.WhyNot) << path;
    }
  }
#if defined(_WIN32)
  ::CloseHandle(server);
#endif
}

// A settings file may be a link to a file elsewhere (a shared settings file,
// a dotfiles folder). The write goes to the file the link names; the link
// stays a link and the file keeps its permissions.
TEST(Files, ReplaceWritesThroughLinks) {
#if defined(_WIN32)
  GTEST_SKIP() << "symbolic links need a privilege on Windows; settings files there are plain";
#else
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
#endif
}

TEST(Files, ReplaceRefusesWhatCannotBeWritten) {
  TTempDir dir;
  MarkReadOnly(dir.Write("ro.002", "old"));
  fs::create_directory(dir.Path() + "folder.002");
  std::vector<std::string> refused = {"ro.002", "folder.002", "missing-folder/new.002"};
#if !defined(_WIN32)
  fs::create_symlink("ro.002", dir.Path() + "link-to-ro.002");
  fs::create_symlink("loop-b.002", dir.Path() + "loop-a.002");
  fs::create_symlink("loop-a.002", dir.Path() + "loop-b.002");
  refused.insert(refused.end(), {"link-to-ro.002", "loop-a.002"});
#endif
  const std::vector<std::string> before = FolderNames(dir.Path());
  for (const std::string& name : refused) {
    EXPECT_FALSE(ReplaceFileContent(dir.Path() + name, "new")) << name;
  }
  EXPECT_EQ(dir.Read("ro.002"), "old");
  EXPECT_TRUE(fs::is_directory(dir.Path() + "folder.002"));
#if !defined(_WIN32)
  EXPECT_TRUE(fs::is_symlink(dir.Path() + "loop-a.002"));
#endif
  // Nothing of the refused writes is left behind.
  EXPECT_EQ(FolderNames(dir.Path()), before);
}

// Readers that have the file open go on reading the old content; readers that
// open it afterwards read the new one. The file keeps its line endings and,
// on Windows, its attributes.
TEST(Files, ReplaceIsAtomicForReaders) {
  struct TCase {
    const char* Name;
    std::string Before, After;
  } cases[] = {
      {"crlf", "[Set]\r\nA=1\r\n", "[Set]\r\nA=1\r\nB=9\r\n"},
      {"lf", "[Set]\nA=1\n", "[Set]\nA=1\nB=9\n"},
      {"large", "[Set]\r\nA=" + std::string(1 << 20, 'x') + "\r\n",
       "[Set]\r\nA=" + std::string(1 << 20, 'x') + "\r\nB=9\r\n"},
  };
  // Wine refuses to replace a file that anyone holds open, which Windows
  // allows when the holder shares deletion (as our readers do).
  const bool readerDuringWrite = !RunsUnderWine();
  for (const TCase& c : cases) {
    TTempDir dir;
    const std::string path = dir.Write("Ünïcode S.002", c.Before);
    TFileHandle reader = readerDuringWrite ? OpenFileForRead(path) : nullptr;
    ASSERT_EQ(reader != nullptr, readerDuringWrite) << c.Name;
    ASSERT_TRUE(TIniFile(path).WriteString("Set", "B", "9")) << c.Name;
    if (reader) {
      std::string old(c.Before.size() + 10, '\0');
      old.resize(std::fread(old.data(), 1, old.size(), reader.get()));
      EXPECT_EQ(old, c.Before) << c.Name;
      reader.reset();
    }
    std::string now;
    ASSERT_TRUE(ReadWholeFile(path, now)) << c.Name;
    EXPECT_EQ(now, c.After) << c.Name;
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"Ünïcode S.002"}) << c.Name;
  }
}

#if defined(_WIN32)
// What Explorer shows of a file (hidden, system, archive) survives a write.
TEST(Files, ReplaceKeepsAttributes) {
  for (const DWORD attributes :
       {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        DWORD{FILE_ATTRIBUTE_ARCHIVE}}) {
    TTempDir dir;
    const std::string path = dir.Write("S.002", "[Set]\r\n");
    const std::wstring wide = Utf8Path(path).wstring();
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), attributes)) << attributes;
    ASSERT_TRUE(ReplaceFileContent(path, "[Set]\r\nA=1\r\n")) << attributes;
    EXPECT_EQ(::GetFileAttributesW(wide.c_str()) & ~DWORD{FILE_ATTRIBUTE_ARCHIVE},
              attributes & ~DWORD{FILE_ATTRIBUTE_ARCHIVE})
        << attributes;
    EXPECT_EQ(dir.Read("S.002"), "[Set]\r\nA=1\r\n") << attributes;
  }
}
#endif

#if defined(_WIN32)
// Holds a file open without sharing its deletion, as some readers do: no
// move or replacement can take it away meanwhile.
class TPinnedFile {
 public:
  explicit TPinnedFile(const std::string& path)
      : FHandle(::CreateFileW(Utf8Path(path).wstring().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~TPinnedFile() {
    if (Pinned()) ::CloseHandle(FHandle);
  }
  TPinnedFile(const TPinnedFile&) = delete;
  TPinnedFile& operator=(const TPinnedFile&) = delete;
  [[nodiscard]] bool Pinned() const { return FHandle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE FHandle;
};

// A replacement that the system refuses (here a reader that does not share
// deletion) leaves the file as it was and nothing beside it.
TEST(Files, RefusedReplaceLeavesTheFileAlone) {
  TTempDir dir;
  const std::string path = dir.Write("S.002", "old");
  {
    const TPinnedFile reader(path);
    ASSERT_TRUE(reader.Pinned());
    EXPECT_FALSE(ReplaceFileContent(path, "new"));
  }
  EXPECT_EQ(dir.Read("S.002"), "old");
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"S.002"});
  EXPECT_TRUE(ReplaceFileContent(path, "new"));
  EXPECT_EQ(dir.Read("S.002"), "new");
}

// What each failure of ReplaceFileW leaves as Windows documents it (wine
// fails only before anything has moved, so the states are laid out by hand),
// and the moves the writer then cannot make either: one whole copy always
// stays where the next load finds it, and the next writes clear the rest.
TEST(Files, FailedReplaceKeepsOneWholeCopy) {
  const std::string file = "S.002", temp = "S.002.tmp-1-00000000000000ab",
                    backup = "S.002.tmp-1-00000000000000ab.old";
  struct TCase {
    const char* Name;
    bool File, Backup;                // left after the failure, both old; the temporary file is new
    std::vector<std::string> Pinned;  // what the writer cannot move meanwhile
    TReplaceEnd End;
    std::vector<std::string> Left;  // the folder right after
    const char* Loaded;             // the file once loaded ("": none)
  };
  const TCase cases[] = {
      {"nothing moved: _UNABLE_TO_REMOVE_REPLACED, _UNABLE_TO_MOVE_REPLACEMENT, sharing",
       true,
       false,
       {},
       reReplaced,
       {file},
       "new"},
      {"nothing moved, the file pinned", true, false, {file}, reOldKept, {file, temp}, "old"},
      {"old file under the backup name: _UNABLE_TO_MOVE_REPLACEMENT_2",
       false,
       true,
       {},
       reReplaced,
       {file},
       "new"},
      {"_2, the new file pinned", false, true, {temp}, reOldKept, {file, temp}, "old"},
      {"_2, new file and backup pinned",
       false,
       true,
       {temp, backup},
       reStranded,
       {temp, backup},
       "new"},
      {"old file gone: _UNABLE_TO_MOVE_REPLACEMENT without a backup",
       false,
       false,
       {},
       reReplaced,
       {file},
       "new"},
      {"the same, the new file pinned", false, false, {temp}, reStranded, {temp}, ""},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    if (c.File) dir.Write(file, "old");
    if (c.Backup) dir.Write(backup, "old");
    dir.Write(temp, "new");
    {
      std::vector<std::unique_ptr<TPinnedFile>> pins;
      for (const std::string& name : c.Pinned) {
        pins.push_back(std::make_unique<TPinnedFile>(dir.Path() + name));
        ASSERT_TRUE(pins.back()->Pinned()) << c.Name;
      }
      const auto wide = [&dir](const std::string& name) {
        return Utf8Path(dir.Path() + name).wstring();
      };
      EXPECT_EQ(FinishFailedReplace(wide(file), wide(temp), wide(backup)), c.End) << c.Name;
    }
    std::vector<std::string> left = c.Left;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FolderNames(dir.Path()), left) << c.Name;
    // Loading: a stranded copy is put back under the file's name first.
    EXPECT_EQ(RestoreInterruptedReplace(dir.Path() + file), *c.Loaded != '\0') << c.Name;
    if (*c.Loaded != '\0') {
      EXPECT_EQ(dir.Read(file), c.Loaded) << c.Name;
    }
    // A temporary file alone may be cut short: it is never loaded, and goes
    // once the file exists again.
    for (const char* content : {"newer", "newest"})
      ASSERT_TRUE(ReplaceFileContent(dir.Path() + file, content)) << c.Name;
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{file}) << c.Name;
  }
}

// What interrupted replacements left beside a missing file: the load puts
// the newest whole copy in its place; with the file there, nothing moves.
TEST(Files, LoadRestoresWhatAnInterruptedReplaceLeft) {
  struct TEntry {
    std::string Name, Content;
    int AgeS;          // how long ago it was written
    bool Ours = true;  // of the writers' naming (or the file itself)
  };
  struct TCase {
    const char* Name;
    std::vector<TEntry> Entries;
    const char* Loaded;  // the file's content after the load; "": still none
  };
  const std::vector<TCase> cases = {
      {"new file with its backup",
       {{"S.002.tmp-7-0a", "new", 1}, {"S.002.tmp-7-0a.old", "old", 1}},
       "new"},
      {"a backup alone", {{"S.002.tmp-7-0a.old", "old", 1}}, "old"},
      {"a temporary file alone, perhaps cut short", {{"S.002.tmp-7-0a", "half", 1}}, ""},
      {"two replacements, the newer wins",
       {{"S.002.tmp-7-0a", "new 1", 60},
        {"S.002.tmp-7-0a.old", "old 1", 60},
        {"S.002.tmp-8-0b", "new 2", 5},
        {"S.002.tmp-8-0b.old", "old 2", 5}},
       "new 2"},
      {"the file is there",
       {{"S.002", "current", 1}, {"S.002.tmp-7-0a", "new", 1}, {"S.002.tmp-7-0a.old", "old", 1}},
       "current"},
      {"other names are not ours",
       {{"S.002.tmp-7-0a.bak", "x", 1, false},
        {"S.002.old", "x", 1, false},
        {"S.002.tmp-note.old", "x", 1, false}},
       ""},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    std::vector<std::string> others;
    for (const TEntry& e : c.Entries) {
      const std::string path = dir.Write(e.Name, e.Content);
      fs::last_write_time(Utf8Path(path),
                          fs::file_time_type::clock::now() - std::chrono::seconds(e.AgeS));
      if (!e.Ours) others.push_back(e.Name);
    }
    const std::string path = dir.Path() + "S.002";
    EXPECT_EQ(RestoreInterruptedReplace(path), *c.Loaded != '\0') << c.Name;
    if (*c.Loaded != '\0') {
      EXPECT_EQ(dir.Read("S.002"), c.Loaded) << c.Name;
    }
    for (const char* content : {"newer", "newest"})
      ASSERT_TRUE(ReplaceFileContent(path, content)) << c.Name;
    others.push_back("S.002");
    std::sort(others.begin(), others.end());
    EXPECT_EQ(FolderNames(dir.Path()), others) << c.Name;
  }
}
#endif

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
  // A writer that is still at work holds its file. The hold is per open
  // file: this process's own hold stops its own clean-up, as another
  // writer's would.
  auto held = std::make_unique<THeldFile>(dir.Write("S.002.tmp-78-00000000", "busy"));
  ASSERT_TRUE(held->Held());
  ASSERT_TRUE(ReplaceFileContent(dir.Path() + "S.002", "new"));
  // The writer's file is still its own once the clean-up is over (not
  // merely waiting to be deleted when its writer lets go).
  held.reset();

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
  auto write = [&version](const std::string& target) {
    for (int n = 1;; ++n) {
      if (!ReplaceFileContent(target, version(n))) std::exit(1);
    }
  };
  // At work once a temporary file shows; the file itself is not opened,
  // since wine cannot replace a file that a reader holds.
  auto atWork = [&] { return FolderNames(dir.Path()).size() > 1; };
  std::mt19937 random(12345);
  int killedMidway = 0;
  for (int run = 0; run < 40; ++run) {
    ASSERT_TRUE(KillChildAtWork(path, write, atWork, 20, random))
        << "the writer failed on its own in run " << run;

    // Read as the saver loads it: on Windows a writer killed inside
    // ReplaceFileW may leave the file under the names it was moving.
    ASSERT_TRUE(RestoreInterruptedReplace(path)) << "run " << run;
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

#if !defined(_WIN32)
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
#else
// Runs the path printer `file` from the folder `folder`; returns what it printed.
std::string StartedAs(const std::string& file, const std::string& folder) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!::CreatePipe(&read, &write, &inherit, 0)) return "pipe failed";
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = write;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + Utf8Path(file).wstring() + L"\"";
  const bool started =
      ::CreateProcessW(Utf8Path(file).wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       0, nullptr, Utf8Path(folder).wstring().c_str(), &start, &process);
  ::CloseHandle(write);
  std::string printed;
  char buf[4096];
  DWORD n = 0;
  while (started && ::ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) printed.append(buf, n);
  ::CloseHandle(read);
  if (!started) return "failed to start";
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return printed;
}

// A saver is a copy of the program under a name of the user's choosing, in
// any folder: it is named by that copy, in UTF-8, however it was started.
TEST(Files, ExecutablePathNamesTheCopyStarted) {
  TTempDir dir;
  fs::create_directories(Utf8Path(dir.Path() + "Économiseurs/other"));
  struct TCase {
    const char* Name;
    std::string File, Folder;
  } cases[] = {
      {"copy with a long name", dir.Path() + "Économiseurs/Été 2.5 🌅.scr", dir.Path()},
      {"started from another folder", dir.Path() + "Économiseurs/Plage.scr",
       dir.Path() + "Économiseurs/other"},
  };
  for (const TCase& c : cases) {
    fs::copy_file(PRINT_EXECUTABLE_PATH, Utf8Path(c.File));
    const std::string printed = StartedAs(c.File, c.Folder);
    EXPECT_EQ(Utf8Path(printed), Utf8Path(c.File)) << c.Name << ": " << printed;
  }
}
#endif

}  // namespace
