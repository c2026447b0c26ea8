/*
 * Checks how SoundFontCandidates orders the sound font paths it derives from a three-part
 * TSoundFontPlaces, and that FindSoundFont returns the first usable path. The cases show the
 * order: a given FluidSynth default comes first. Then come the soundfonts folder of the second
 * place and of each entry in the colon-separated third place, with .sf2 before .sf3. The fixed
 * Debian paths come after those.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/TempDir.h"
#include "platform/audio/SoundFont.h"

namespace fs = std::filesystem;

namespace {

// Only a prefix of the result is compared, so candidates added further down the list leave these
// cases valid.
struct TCandidatesCase {
  const char* Name;
  TSoundFontPlaces Places;
  std::vector<std::string> Head;  // the first candidates, in order
};

// Case three splits "::/c:" into blank, blank, "/c", blank. Only "/c" gives candidates. A list
// with any real entry keeps "/usr/local/share" and "/usr/share" out, so the Debian default follows
// directly.
TEST(SoundFont, CandidatesFollowFluidSynthThenFreedesktopThenDebian) {
  const TCandidatesCase cases[] = {
      {"fluid default first",
       {"/fluid/default.sf2", "/home/u/.local/share", "/a:/b"},
       {"/fluid/default.sf2", "/home/u/.local/share/soundfonts/default.sf2",
        "/home/u/.local/share/soundfonts/default.sf3", "/a/soundfonts/default.sf2",
        "/a/soundfonts/default.sf3", "/b/soundfonts/default.sf2"}},
      {"no XDG_DATA_DIRS: the freedesktop default folders",
       {"", "", ""},
       {"/usr/local/share/soundfonts/default.sf2", "/usr/local/share/soundfonts/default.sf3",
        "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/default.sf3",
        "/usr/share/sounds/sf2/default-GM.sf2"}},
      {"empty entries in the list are skipped",
       {"", "", "::/c:"},
       {"/c/soundfonts/default.sf2", "/c/soundfonts/default.sf3",
        "/usr/share/sounds/sf2/default-GM.sf2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto got = SoundFontCandidates(c.Places);
    // Stops the case before the slice below could read past the end of got.
    ASSERT_GE(got.size(), c.Head.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + c.Head.size()), c.Head);
  }
}

// The given FluidSynth default equals a Debian path, and "/usr/share" is the data folder. Each of
// the four Debian paths must still appear exactly once, and the given default stays first.
TEST(SoundFont, DebianFontsAreAlwaysTriedOnce) {
  // Debian's FluidSynth names its own default; it is not tried twice.
  const auto got = SoundFontCandidates({"/usr/share/sounds/sf2/default-GM.sf2", "", "/usr/share"});
  for (const char* f :
       {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    EXPECT_EQ(std::count(got.begin(), got.end(), f), 1) << f;
  }
  EXPECT_EQ(got.front(), "/usr/share/sounds/sf2/default-GM.sf2");
}

// Order decides, not the name: b wins over a because b is listed earlier. A missing path and a
// folder are passed over, and no usable entry (or no entry) gives "".
TEST(SoundFont, FindTakesTheFirstReadableFile) {
  const TTempDir dir;
  const std::string a = dir.Write("a.sf2", "x");
  const std::string b = dir.Write("b.sf2", "x");
  const std::string folder = dir.Path() + "folder.sf2";
  // A directory named like a sound font shows that existence alone does not qualify a path.
  fs::create_directories(folder);
  const std::string missing = dir.Path() + "missing.sf2";
  EXPECT_EQ(FindSoundFont({missing, folder, b, a}), b);
  EXPECT_EQ(FindSoundFont({missing, folder}), "");
  EXPECT_EQ(FindSoundFont({}), "");
}

}  // namespace
