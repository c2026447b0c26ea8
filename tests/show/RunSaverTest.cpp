// The run driver over a headless front-end: which mode each command line
// runs, what it gives the dialog, the window in front brought back after a
// full-screen run, and a front-end that cannot make windows.
#include "show/RunSaver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "config/DistributeConfigForm.h"
#include "platform/headless/HeadlessFormHost.h"
#include "platform/headless/HeadlessLoop.h"

namespace {

namespace fs = std::filesystem;

class TFixedDesktop final : public TDesktop {
 public:
  uint64_t ForegroundWindow() override { return 0x3c00011; }
  void SetForegroundWindow(uint64_t window) override { BroughtToFront.push_back(window); }
  std::vector<uint64_t> BroughtToFront;
};

// Makes a headless loop and host for each show; the loop's first call ends
// the show as the user would: a key for full screen, the parent going away
// for a preview.
class TRecordingFrontEnd final : public TFrontEnd {
 public:
  TDesktop& Desktop() override { return FDesktop; }
  TShowHost MakeShowHost(const THosting& hosting) override {
    ++ShowsMade;
    Hosted = hosting.Hosted;
    if (NoDisplay) throw std::runtime_error("cannot open the display");
    auto loop = std::make_unique<THeadlessLoop>();
    THeadlessLoop* raw = loop.get();
    loop->Post([raw] {
      raw->Inject({ikKeyDown, 0, 0, 32});
      raw->Quit();  // a preview takes no input: its parent went away
    });
    return {std::move(loop), std::make_unique<THeadlessFormHost>(64, 48)};
  }
  int RunDialog(TDistributeConfigForm& form, uint64_t owner) override {
    ++Dialogs;
    Owner = owner;
    form.Show();
    DialogTitle = form.TitlePanel;
    DialogInterval = form.IntervalEdit.Value();
    return 7;
  }
  void ReportError(const std::string& text) override { Errors.push_back(text); }

  bool NoDisplay = false;
  int ShowsMade = 0;
  bool Hosted = false;
  int Dialogs = 0;
  std::string DialogTitle;
  int DialogInterval = 0;
  uint64_t Owner = 0;
  std::vector<std::string> Errors;
  const std::vector<uint64_t>& BroughtToFront() const { return FDesktop.BroughtToFront; }

 private:
  TFixedDesktop FDesktop;
};

class RunSaverTest : public ::testing::Test {
 protected:
  RunSaverTest() : FDir(MakeScratchFolder()), FRegistry(FDir) {
    std::ofstream(fs::path(FDir) / "Beach.002") << "[Set]\nImageInterval=1\n";
  }
  ~RunSaverTest() override { fs::remove_all(FDir); }

  int Run(const std::vector<std::string>& args, TRecordingFrontEnd& frontEnd) {
    return RunSaver(args, {(fs::path(FDir) / "Beach.scr").string(), {}, {}}, frontEnd);
  }

 private:
  std::string FDir;
  TScratchRegistry FRegistry;
};

TEST_F(RunSaverTest, EachCommandLineRunsItsMode) {
  constexpr uint64_t Front = 0x3c00011;
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    int Shows;
    int Dialogs;
    std::vector<uint64_t> BroughtToFront;
  } cases[] = {
      {{}, 7, 0, 1, {}},
      {{"/c"}, 7, 0, 1, {}},
      {{"/c:1234"}, 7, 0, 1, {}},
      {{"/s"}, 0, 1, 0, {Front}},
      {{"/p", "1"}, 0, 1, 0, {}},
      // The parent is gone before the preview starts: nothing to preview in.
      {{"/p", "99"}, 0, 1, 0, {}},
      // No password library on Linux; Windows has one, which a window of 0
      // never reaches.
      {{"/a", "0"}, 0, 0, 0, {}},
      // Inside a host the host keeps its own window in front; -root without
      // one is a full-screen run of its own.
      {{"-window-id", "0x2a"}, 0, 1, 0, {}},
      {{"-root"}, 0, 1, 0, {Front}},
  };
  for (const TCase& c : cases) {
    const std::string label = c.Args.empty() ? "(none)" : c.Args[0];
    TRecordingFrontEnd frontEnd;
    EXPECT_EQ(Run(c.Args, frontEnd), c.Status) << label;
    EXPECT_EQ(frontEnd.ShowsMade, c.Shows) << label;
    EXPECT_EQ(frontEnd.Dialogs, c.Dialogs) << label;
    EXPECT_EQ(frontEnd.BroughtToFront(), c.BroughtToFront) << label;
    EXPECT_TRUE(frontEnd.Errors.empty()) << label << ": " << frontEnd.Errors.front();
  }
}

// The dialog gets the name and the settings that start-up loaded for this
// saver.
TEST_F(RunSaverTest, TheDialogShowsTheSaversSettings) {
  TRecordingFrontEnd frontEnd;
  Run({"/c"}, frontEnd);
  EXPECT_EQ(frontEnd.DialogTitle, "Beach");
  EXPECT_EQ(frontEnd.DialogInterval, 1);
}

// "/c:<window>" and "/c <window>" name the window that owns the dialog.
TEST_F(RunSaverTest, TheDialogsOwner) {
  const std::pair<std::vector<std::string>, uint64_t> cases[] = {{{}, 0},
                                                                 {{"/c"}, 0},
                                                                 {{"/c:1234"}, 1234},
                                                                 {{"/c", "77"}, 77},
                                                                 {{"/c:4294967295"}, 4294967295u}};
  for (const auto& [args, owner] : cases) {
    TRecordingFrontEnd frontEnd;
    Run(args, frontEnd);
    EXPECT_EQ(frontEnd.Owner, owner) << (args.empty() ? "(none)" : args.back());
  }
}

TEST_F(RunSaverTest, HostingReachesTheFrontEnd) {
  TRecordingFrontEnd frontEnd;
  Run({"-window-id", "0x2a"}, frontEnd);
  EXPECT_TRUE(frontEnd.Hosted);
}

// A window id that does not read is an error, before anything runs.
TEST_F(RunSaverTest, ABadWindowIdIsAnError) {
  TRecordingFrontEnd frontEnd;
  EXPECT_EQ(Run({"-window-id", "junk"}, frontEnd), 2);
  EXPECT_EQ(frontEnd.ShowsMade, 0);
  ASSERT_EQ(frontEnd.Errors.size(), 1u);
  EXPECT_NE(frontEnd.Errors.front().find("'junk'"), std::string::npos) << frontEnd.Errors.front();
}

// Without a display the run ends with status 1 and says why; the window in
// front is still given back.
TEST_F(RunSaverTest, NoDisplayIsReported) {
  for (const char* mode : {"/s", "/p"}) {
    TRecordingFrontEnd frontEnd;
    frontEnd.NoDisplay = true;
    std::vector<std::string> args{mode};
    if (std::string(mode) == "/p") args.push_back("1");
    EXPECT_EQ(Run(args, frontEnd), 1) << mode;
    ASSERT_EQ(frontEnd.Errors.size(), 1u) << mode;
    EXPECT_EQ(frontEnd.Errors.front(), "cannot open the display") << mode;
  }
}

}  // namespace
