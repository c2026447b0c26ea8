/*
 * Checks how ParseCommandLine turns an argument list, and optionally a host's window variable,
 * into a run mode, a parent window handle, a hosting record and an error text. Each test walks a
 * table of cases, parses each one afresh and compares the fields with the expected ones. Failures
 * are labelled with the first argument. The tests share no state.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// The window in front is saved for a full-screen run only.
TEST(CommandLine, RunModes) {
  // Front names the true value of Saved, so the table shows which runs save the window in front;
  // the other rows write 0.
  constexpr bool Front = true;
  struct TCase {
    std::vector<std::string> Args;
    TRunMode Mode;
    // Compared with PreviewParent: the handle after /c, /p or /a, and 0 when none reads. For
    // example, "4294967296" does not fit 32 bits and gives 0, while "-2" wraps to 4294967294.
    uint32_t Parent;
    bool Saved;
  } cases[] = {
      {{}, rmConfigure, 0, 0},
      {{"/s"}, rmFullScreen, 0, Front},
      {{"/S"}, rmFullScreen, 0, Front},
      {{"-s"}, rmFullScreen, 0, Front},
      {{"/s:0"}, rmFullScreen, 0, Front},
      {{"/x"}, rmFullScreen, 0, Front},
      {{"/c"}, rmConfigureChild, 0, 0},
      {{"/c:1234"}, rmConfigureChild, 1234, 0},
      {{"/c", "1234"}, rmConfigureChild, 1234, 0},
      {{"/c:"}, rmConfigureChild, 0, 0},
      {{"/c:4294967294"}, rmConfigureChild, 4294967294u, 0},
      {{"/p", "1234"}, rmPreview, 1234, 0},
      {{"/P", "0x1F"}, rmPreview, 31, 0},
      {{"/p", "$10"}, rmPreview, 16, 0},
      {{"/p", " 77"}, rmPreview, 77, 0},
      {{"/a", "1234"}, rmChangePassword, 1234, 0},
      // Handles above 2^31 - 1, written unsigned as the system does, or signed.
      {{"/p", "2147483648"}, rmPreview, 2147483648u, 0},
      {{"/p", "4294967295"}, rmPreview, 4294967295u, 0},
      {{"/p", "-2"}, rmPreview, 4294967294u, 0},
      {{"/p", "0xFFFFFFF0"}, rmPreview, 0xFFFFFFF0u, 0},
      {{"/p", "4294967296"}, rmPreview, 0, 0},
      {{"/p"}, rmConfigure, 0, 0},
      {{"/a"}, rmConfigure, 0, 0},
      {{"/p", "abc"}, rmPreview, 0, 0},
      {{"/"}, rmConfigure, 0, 0},
      {{"-root"}, rmFullScreen, 0, Front},  // no host's window: a run of its own, as /s
  };
  for (const TCase& c : cases) {
    // Only the arguments are passed here; the hosting test below adds the host's variable.
    const TCommandLine line = ParseCommandLine(c.Args);
    // The label is the first argument alone, so rows that differ only in later arguments, such as
    // "/p" with and without "1234", share a label.
    const std::string label = c.Args.empty() ? "(none)" : c.Args[0];
    EXPECT_EQ(line.Mode, c.Mode) << label;
    EXPECT_EQ(line.PreviewParent, c.Parent) << label;
    // In this table Saved is true for exactly the rows expected in rmFullScreen, -root included.
    EXPECT_EQ(line.SavesForegroundWindow(), c.Saved) << label;
  }
}

TEST(CommandLine, HostedByAScreenSaverProgram) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Variable;  // the host's window variable
    TRunMode Mode;
    bool Hosted;
    // Wider than the 32-bit Parent, so it holds the host's window ids as read from the variable or
    // from -window-id.
    uint64_t Window;
  } cases[] = {
      {{"-root"}, "0x2a00007", rmFullScreen, true, 0x2a00007},
      {{"-root"}, "44040199", rmFullScreen, true, 44040199},
      {{"-window-id", "0x1A"}, "", rmFullScreen, true, 26},
      {{"-window-id", "4711"}, "0x99", rmFullScreen, true, 4711},
      {{"--window-id", "4711"}, "", rmFullScreen, true, 4711},
      {{"-install", "-root"}, "0x99", rmFullScreen, true, 0x99},
      {{}, "0x2a00007", rmFullScreen, true, 0x2a00007},
      // Outside a host, -root is a full-screen run of its own that input ends.
      {{"-root"}, "", rmFullScreen, false, 0},
      {{"-root"}, "nonsense", rmFullScreen, false, 0},
      {{"-install", "-root"}, "", rmFullScreen, false, 0},
      {{"/c", "-root"}, "", rmFullScreen, false, 0},
      {{}, "nonsense", rmConfigure, false, 0},
      // A screen-saver switch wins over the variable alone.
      {{"/p", "77"}, "0x2a00007", rmPreview, false, 0},
      {{"/c"}, "0x2a00007", rmConfigureChild, false, 0},
      {{"/s"}, "0x2a00007", rmFullScreen, false, 0},
      {{"-s"}, "", rmFullScreen, false, 0},
      {{"-r"}, "", rmFullScreen, false, 0},
      {{}, "", rmConfigure, false, 0},
  };
  for (const TCase& c : cases) {
    const TCommandLine line = ParseCommandLine(c.Args, c.Variable);
    // The variable joins the label because several rows differ by it alone.
    const std::string label =
        (c.Args.empty() ? "(none)" : c.Args[0]) + " with '" + c.Variable + "'";
    EXPECT_EQ(line.Error, "") << label;
    EXPECT_EQ(line.Mode, c.Mode) << label;
    EXPECT_EQ(line.Hosting.Hosted, c.Hosted) << label;
    EXPECT_EQ(line.Hosting.Window, c.Window) << label;
    // ByWindowId is expected only when there are two or more arguments and the first ends with
    // "window-id", which covers both -window-id and --window-id.
    EXPECT_EQ(line.Hosting.ByWindowId, c.Args.size() > 1 && c.Args[0].ends_with("window-id"))
        << label;
  }
}

// A window id that does not read is an error that quotes it as given, also
// when the host's variable would name a window.
TEST(CommandLine, BadWindowIds) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Variable;
    std::string Error;
  } cases[] = {
      {{"-window-id", "junk"}, "0x99", "bad window id 'junk'"},
      {{"-window-id", "0x"}, "", "bad window id '0x'"},
      {{"-window-id", "-5"}, "", "bad window id '-5'"},
      {{"-window-id", "0"}, "", "bad window id '0'"},
      {{"-window-id", "0x100000000"}, "", "bad window id '0x100000000'"},
      {{"-root", "--window-id", " 12"}, "", "bad window id ' 12'"},
      {{"-window-id"}, "0x99", "-window-id needs a window id"},
      {{"-root", "--window-id"}, "", "--window-id needs a window id"},
  };
  for (const TCase& c : cases) {
    const TCommandLine line = ParseCommandLine(c.Args, c.Variable);
    // A prefix match lets the error carry more text after the quoted id.
    EXPECT_TRUE(line.Error.starts_with(c.Error)) << line.Error;
    // A bad or missing id must also leave the run unhosted, even when the variable, such as
    // "0x99", would name a window.
    EXPECT_FALSE(line.Hosting.Hosted) << c.Error;
  }
}

}  // namespace
