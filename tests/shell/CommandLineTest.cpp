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

TEST(CommandLine, PasswordChangeIsMissingOnThisPlatform) {
  PreviewParent = 1234;
  EXPECT_EQ(ChangeSaverPassword(), -1);
}

}  // namespace
