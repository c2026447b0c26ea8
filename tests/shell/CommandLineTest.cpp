#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, RunModes) {
  struct TCase {
    std::vector<std::string> Args;
    TRunMode Mode;
    uint32_t Parent;
  } cases[] = {
      {{}, rmConfigure, 0},
      {{"/s"}, rmFullScreen, 0},
      {{"/S"}, rmFullScreen, 0},
      {{"-s"}, rmFullScreen, 0},
      {{"/s:0"}, rmFullScreen, 0},
      {{"/x"}, rmFullScreen, 0},
      {{"/c"}, rmConfigureChild, 0},
      {{"/c:1234"}, rmConfigureChild, 0},
      {{"/p", "1234"}, rmPreview, 1234},
      {{"/P", "0x1F"}, rmPreview, 31},
      {{"/p", "$10"}, rmPreview, 16},
      {{"/p", " 77"}, rmPreview, 77},
      {{"/a", "1234"}, rmChangePassword, 1234},
      {{"/p"}, rmConfigure, 0},
      {{"/a"}, rmConfigure, 0},
      {{"/p", "abc"}, rmPreview, 0},
      {{"/"}, rmConfigure, 0},
  };
  for (const TCase& c : cases) {
    PreviewParent = 0;
    ParseCommandLine(c.Args);
    const std::string label = c.Args.empty() ? "(none)" : c.Args[0];
    EXPECT_EQ(RunMode, c.Mode) << label;
    EXPECT_EQ(PreviewParent, c.Parent) << label;
  }
}

TEST(CommandLine, HostedByAScreenSaverProgram) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Variable;  // the host's window variable
    TRunMode Mode;
    bool Hosted;
    uint64_t Window;
  } cases[] = {
      {{"-root"}, "", rmFullScreen, true, 0},
      {{"-root"}, "0x2a00007", rmFullScreen, true, 0x2a00007},
      {{"-root"}, "44040199", rmFullScreen, true, 44040199},
      {{"-window-id", "0x1A"}, "", rmFullScreen, true, 26},
      {{"-window-id", "4711"}, "0x99", rmFullScreen, true, 4711},
      {{"--window-id", "4711"}, "", rmFullScreen, true, 4711},
      {{"-window-id", "junk"}, "0x99", rmFullScreen, true, 0x99},
      {{"-window-id", "0x"}, "", rmFullScreen, true, 0},
      {{"-window-id", "-5"}, "", rmFullScreen, true, 0},
      {{"-window-id"}, "", rmFullScreen, true, 0},
      {{"-window-id", "0x100000000"}, "", rmFullScreen, true, 0},
      {{"-install", "-root"}, "", rmFullScreen, true, 0},
      {{}, "0x2a00007", rmFullScreen, true, 0x2a00007},
      {{}, "nonsense", rmFullScreen, true, 0},
      // A screen-saver switch wins over the variable alone.
      {{"/p", "77"}, "0x2a00007", rmPreview, false, 0},
      {{"/c"}, "0x2a00007", rmConfigureChild, false, 0},
      {{"/s"}, "0x2a00007", rmFullScreen, false, 0},
      {{"-s"}, "", rmFullScreen, false, 0},
      {{"-r"}, "", rmFullScreen, false, 0},
      {{}, "", rmConfigure, false, 0},
  };
  for (const TCase& c : cases) {
    ParseCommandLine(c.Args, c.Variable);
    const std::string label =
        (c.Args.empty() ? "(none)" : c.Args[0]) + " with '" + c.Variable + "'";
    EXPECT_EQ(RunMode, c.Mode) << label;
    EXPECT_EQ(Hosted, c.Hosted) << label;
    EXPECT_EQ(HostWindow, c.Window) << label;
  }
}

TEST(CommandLine, PasswordChangeIsMissingOnThisPlatform) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has the password library; the saver's /a test calls it";
#endif
  PreviewParent = 1234;
  EXPECT_EQ(ChangeSaverPassword(), -1);
}

}  // namespace
