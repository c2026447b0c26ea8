/*
 * Exercises the distribution configuration dialog over an in-memory settings record. Show copies
 * the record into the controls and picks the start page, RunExitConditionRule re-derives the exit
 * page after clicks, Ok copies every control back into the record and then calls the writer, and
 * Cancel leaves both untouched. The writer is a callback the tests supply; a TSettingsWriteError
 * thrown from it makes Ok return the message and keep the dialog open. Each test calls Show before
 * reading or setting the controls.
 */
#include "config/DistributeConfigForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// A dialog over its own settings record, with a writer that records what the
// file would receive.
struct TDialogFixture {
  TSaverSetting Settings;
  int Writes = 0;
  TSaverSetting Written;
  std::function<void()> WriteHook;
  TListSections Lists;
  // The form holds a reference to Settings and the lambda captures this, so every member it
  // touches is declared above Form and is built first. The folders do not exist, so Show finds no
  // readme, no settings file and no pictures.
  TDistributeConfigForm Form{Settings,
                             {"My Saver", "/nonexistent-builder/", "/nonexistent-saver/",
                              "/nonexistent-saver/My Saver.002"},
                             [this](const TListSections& lists) {
                               Lists = lists;
                               ++Writes;
                               // The hook runs after the count and the list copy but before the
                               // snapshot, so a hook that throws leaves Writes raised and Written
                               // as it was.
                               if (WriteHook) WriteHook();
                               Written = Settings;
                             }};
};

TEST(DistributeConfigForm, ShowLoadsTheControls) {
  TDialogFixture f;
  f.Settings.Author = "Ann";
  f.Settings.Website = "http://ann.example";
  f.Settings.StetchImage = true;
  f.Settings.RandomImage = false;
  f.Settings.BackgroundColor = 0x123456;
  f.Settings.ImageInterval = 17;
  f.Settings.EffectSpeed = 2;
  // Show picks the start page itself and overrides this.
  f.Form.ActivePage = cpAbout;
  f.Form.Show();
  // No settings file, so no pictures: the dialog opens where they are chosen.
  EXPECT_EQ(f.Form.ActivePage, cpPictures);
  EXPECT_TRUE(f.Form.PicturesHintVisible);
  EXPECT_EQ(f.Form.TitlePanel, "My Saver");
  EXPECT_EQ(f.Form.AuthorLabel, "Ann");
  EXPECT_EQ(f.Form.WebsiteLabel, "http://ann.example");
  // StetchImage true checks StretchRadio over OriginalRadio; RandomImage false checks
  // NormalizeRadio over RandomizeRadio.
  EXPECT_FALSE(f.Form.OriginalRadio.Checked);
  EXPECT_TRUE(f.Form.StretchRadio.Checked);
  EXPECT_TRUE(f.Form.NormalizeRadio.Checked);
  EXPECT_FALSE(f.Form.RandomizeRadio.Checked);
  EXPECT_EQ(f.Form.BackcolorCb, 0x123456u);
  EXPECT_EQ(f.Form.IntervalEdit.Value(), 17);
  EXPECT_EQ(f.Form.SpeedEdit.Value(), 2);
  EXPECT_TRUE(f.Form.Memo1.empty());
  // Show only loads; nothing reaches the writer.
  EXPECT_EQ(f.Writes, 0);
}

// Music and caption boxes: enabled by the music list and the caption
// position; a disabled box stays unchecked, and OK stores that state.
struct TOptionCase {
  const char* Name;
  bool HasMusic;
  bool PlayMusic;
  uint8_t Position;
  bool ForceHide;
  // TCheckControl is filled Checked first, then Enabled: {false, true} reads as enabled but
  // unchecked.
  TCheckControl WantMusic;
  TCheckControl WantCaption;
  bool StoredPlayMusic;
  bool StoredForceHide;
};

TEST(DistributeConfigForm, MusicAndCaptionBoxes) {
  const TOptionCase cases[] = {
      {"no music, no caption", false, true, 0, false, {false, false}, {false, false}, false, true},
      {"music and caption on", true, true, 3, false, {true, true}, {true, true}, true, false},
      {"music off, caption hidden",
       true,
       false,
       5,
       true,
       {false, true},
       {false, true},
       false,
       true},
      {"position 1 counts as a caption",
       false,
       false,
       1,
       false,
       {false, false},
       {true, true},
       false,
       false},
  };
  for (const TOptionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDialogFixture f;
    // Only a non-empty music list enables the music box; with no music it shows unchecked whatever
    // PlayMusic holds, and OK then stores false, as the first case does with PlayMusic loaded
    // true.
    if (c.HasMusic) f.Settings.MusicList = {"/music/a.mp3"};
    f.Settings.PlayMusic = c.PlayMusic;
    f.Settings.Position = c.Position;
    // The caption box is enabled by any non-zero Position and checked when ForceHide is false;
    // with Position 0 it is disabled and unchecked, so OK stores ForceHide true even though false
    // was loaded.
    f.Settings.ForceHide = c.ForceHide;
    f.Form.Show();
    EXPECT_EQ(f.Form.PlayMusicCheck.Enabled, c.WantMusic.Enabled);
    EXPECT_EQ(f.Form.PlayMusicCheck.Checked, c.WantMusic.Checked);
    EXPECT_EQ(f.Form.CaptionCheck.Enabled, c.WantCaption.Enabled);
    EXPECT_EQ(f.Form.CaptionCheck.Checked, c.WantCaption.Checked);
    EXPECT_TRUE(f.Form.Ok().Closed);
    EXPECT_EQ(f.Written.PlayMusic, c.StoredPlayMusic);
    EXPECT_EQ(f.Written.ForceHide, c.StoredForceHide);
  }
}

// The exit page: which boxes are enabled and whether the alert shows.
struct TExitCase {
  // As the cases set out, a ticked ShowCursor disables both mouse boxes, and the alert shows when
  // no enabled exit box is ticked: "cursor shown with both mouse boxes" has ticks only on disabled
  // boxes, so the alert shows.
  const char* Name;
  bool MouseMove, MousePress, Keyboard, ShowCursor;
  bool MouseEnabled;
  bool Alert;
};

TEST(DistributeConfigForm, ExitConditionRule) {
  const TExitCase cases[] = {
      {"nothing checked", false, false, false, false, true, true},
      {"only mouse press", false, true, false, false, true, false},
      {"only mouse move", true, false, false, false, true, false},
      {"only keyboard", false, false, true, false, true, false},
      {"cursor shown with both mouse boxes", true, true, false, true, false, true},
      {"cursor shown with keyboard", true, true, true, true, false, false},
      {"cursor shown alone", false, false, false, true, false, true},
  };
  for (const TExitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDialogFixture f;
    f.Settings.MouseMove = c.MouseMove;
    f.Settings.MousePress = c.MousePress;
    f.Settings.KeyboardPress = c.Keyboard;
    f.Settings.ShowCursor = c.ShowCursor;
    f.Form.Show();
    EXPECT_EQ(f.Form.MouseMoveCheck.Enabled, c.MouseEnabled);
    EXPECT_EQ(f.Form.MousePressCheck.Enabled, c.MouseEnabled);
    EXPECT_EQ(f.Form.KeyboardCheck.Enabled, true);
    EXPECT_EQ(f.Form.ShowCursorCheck.Enabled, true);
    // Disabled mouse boxes keep their ticks.
    EXPECT_EQ(f.Form.MouseMoveCheck.Checked, c.MouseMove);
    EXPECT_EQ(f.Form.MousePressCheck.Checked, c.MousePress);
    EXPECT_EQ(f.Form.AlertLabelVisible, c.Alert);
  }
}

// Changing a box does not rerun the rule by itself; each change here is followed by
// RunExitConditionRule.
TEST(DistributeConfigForm, ClicksRerunTheExitRule) {
  TDialogFixture f;
  f.Settings.MouseMove = true;
  f.Settings.MousePress = true;
  f.Settings.KeyboardPress = false;
  f.Settings.ShowCursor = true;
  f.Form.Show();
  ASSERT_TRUE(f.Form.AlertLabelVisible);
  f.Form.KeyboardCheck.Checked = true;
  f.Form.RunExitConditionRule();
  EXPECT_FALSE(f.Form.AlertLabelVisible);
  f.Form.KeyboardCheck.Checked = false;
  f.Form.ShowCursorCheck.Checked = false;
  // With ShowCursor off the mouse boxes come back enabled, and their ticks, kept while disabled,
  // count again as exit conditions, so the alert stays hidden.
  f.Form.RunExitConditionRule();
  EXPECT_TRUE(f.Form.MouseMoveCheck.Enabled);
  EXPECT_TRUE(f.Form.MousePressCheck.Enabled);
  EXPECT_FALSE(f.Form.AlertLabelVisible);
}

// Position 2 with a song enables both option boxes, so unticking them is a real choice that OK
// stores.
TEST(DistributeConfigForm, OkStoresDisabledControlsAndTheRest) {
  TDialogFixture f;
  f.Settings.MusicList = {"/music/a.mp3"};
  f.Settings.Position = 2;
  f.Settings.AddtionalText = "kept";
  f.Settings.WebInterval = 77;
  f.Form.Show();
  f.Form.MouseMoveCheck.Checked = true;
  f.Form.MousePressCheck.Checked = true;
  f.Form.KeyboardCheck.Checked = false;
  f.Form.ShowCursorCheck.Checked = true;
  // ShowCursor disables the mouse boxes; their ticks must still reach the record.
  f.Form.RunExitConditionRule();
  ASSERT_FALSE(f.Form.MouseMoveCheck.Enabled);
  f.Form.CheckRadio(f.Form.StretchRadio);
  f.Form.CheckRadio(f.Form.NormalizeRadio);
  f.Form.BackcolorCb = 0x00FF00;
  f.Form.IntervalEdit.SetValue(42);
  f.Form.SpeedEdit.SetValue(5);
  f.Form.PlayMusicCheck.Checked = false;
  f.Form.CaptionCheck.Checked = false;

  const auto result = f.Form.Ok();
  EXPECT_TRUE(result.Closed);
  EXPECT_TRUE(f.Form.Closed());
  EXPECT_EQ(f.Writes, 1);
  const TSaverSetting& w = f.Written;
  EXPECT_TRUE(w.MouseMove);
  EXPECT_TRUE(w.MousePress);
  EXPECT_FALSE(w.KeyboardPress);
  EXPECT_TRUE(w.ShowCursor);
  EXPECT_TRUE(w.StetchImage);
  EXPECT_FALSE(w.RandomImage);
  EXPECT_EQ(w.BackgroundColor, 0x00FF00u);
  EXPECT_EQ(w.ImageInterval, 42);
  EXPECT_EQ(w.EffectSpeed, 5);
  EXPECT_FALSE(w.PlayMusic);
  // The caption box was unticked, so ForceHide is stored as its inverse.
  EXPECT_TRUE(w.ForceHide);
  // Settings the dialog does not edit go back as loaded.
  EXPECT_EQ(w.AddtionalText, "kept");
  EXPECT_EQ(w.WebInterval, 77);
}

TEST(DistributeConfigForm, RadioButtonsOfAGroupExcludeEachOther) {
  TDialogFixture f;
  // With a default record, Show leaves RandomizeRadio checked in the second group.
  f.Form.Show();
  // CheckRadio clears only the other buttons of the button's own group.
  f.Form.CheckRadio(f.Form.StretchRadio);
  EXPECT_TRUE(f.Form.StretchRadio.Checked);
  EXPECT_FALSE(f.Form.OriginalRadio.Checked);
  // The other group is untouched.
  EXPECT_FALSE(f.Form.NormalizeRadio.Checked);
  EXPECT_TRUE(f.Form.RandomizeRadio.Checked);
  f.Form.CheckRadio(f.Form.NormalizeRadio);
  EXPECT_TRUE(f.Form.NormalizeRadio.Checked);
  EXPECT_FALSE(f.Form.RandomizeRadio.Checked);
  EXPECT_TRUE(f.Form.StretchRadio.Checked);
}

TEST(DistributeConfigForm, RefusedWriteKeepsTheDialogOpen) {
  TDialogFixture f;
  // Ok catches the error thrown from the writer and hands its message back instead of closing.
  f.WriteHook = [] { throw TSettingsWriteError("Unable to write to /ro/My Saver.002"); };
  f.Form.Show();
  f.Form.IntervalEdit.SetValue(9);
  const auto result = f.Form.Ok();
  EXPECT_FALSE(result.Closed);
  EXPECT_FALSE(f.Form.Closed());
  EXPECT_EQ(result.Error, "Unable to write to /ro/My Saver.002");
  // The controls are stored before the write, and stay as the user left them.
  EXPECT_EQ(f.Settings.ImageInterval, 9);
  EXPECT_EQ(f.Form.IntervalEdit.Value(), 9);
  // A second try that succeeds closes.
  f.WriteHook = nullptr;
  // The retry writes the record as it now stands; Writes counts both calls, the failed one
  // included.
  EXPECT_TRUE(f.Form.Ok().Closed);
  EXPECT_EQ(f.Writes, 2);
}

TEST(DistributeConfigForm, CancelWritesNothing) {
  TDialogFixture f;
  f.Form.Show();
  f.Form.IntervalEdit.SetValue(99);
  f.Form.Cancel();
  EXPECT_TRUE(f.Form.Closed());
  EXPECT_EQ(f.Writes, 0);
  // 3 is the record's own ImageInterval; the spin edit's 99 is dropped because only Ok copies
  // controls back.
  EXPECT_EQ(f.Settings.ImageInterval, 3);
}

TEST(DistributeConfigForm, SpinEditsKeepTheirRanges) {
  struct TCase {
    int32_t Interval, Speed, WantInterval, WantSpeed;
  };
  // Show keeps the interval within 1..1000 and the speed within 1..5: 0 and -7 rise to 1, 1001
  // falls to 1000, 6 falls to 5.
  const TCase cases[] = {
      {0, 0, 1, 1}, {1, 1, 1, 1}, {1000, 5, 1000, 5}, {1001, 6, 1000, 5}, {-7, -1, 1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Interval);
    TDialogFixture f;
    f.Settings.ImageInterval = c.Interval;
    f.Settings.EffectSpeed = c.Speed;
    f.Form.Show();
    EXPECT_EQ(f.Form.IntervalEdit.Value(), c.WantInterval);
    EXPECT_EQ(f.Form.SpeedEdit.Value(), c.WantSpeed);
  }
}

TEST(DistributeConfigForm, ReadmeComesFromTheBuilderFolder) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "vs_config_readme";
  std::filesystem::create_directories(dir);
  {
    // Binary mode keeps the CRLF bytes as written, so the reader has to split the lines itself.
    std::ofstream out(dir / "readme.txt", std::ios::binary);
    out << "First line\r\n\r\nThird & last\r\n";
  }
  TSaverSetting settings;
  // The builder folder is given with its trailing slash; readme.txt is looked up inside it.
  TDistributeConfigForm form(settings, {"S", dir.string() + "/", "", ""},
                             [](const TListSections&) {});
  form.Show();
  // Each CRLF ends a line: the blank middle line stays as an empty string, and the final CRLF adds
  // no empty item.
  EXPECT_EQ(form.Memo1, (TStringList{"First line", "", "Third & last"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
