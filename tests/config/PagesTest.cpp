// The Pictures, Music and Transitions pages: the model of each list, what OK
// hands the writer, and the one spin-edit rule both views use.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TempDir.h"
#include "config/ConfigBindings.h"
#include "config/DistributeConfigForm.h"
#include "config/ListPage.h"
#include "config/TransitionPreview.h"
#include "config/TransitionsPage.h"

namespace {

// A saver folder with pictures: pics/a.jpg, pics/b.png, pics/notes.txt,
// pics/sub/c.gif, pics/sub/deeper/d.bmp, and x.jpg beside the saver.
struct TPicturesFixture {
  // Dir.Path() ends with a slash, so names are appended to it directly.
  TTempDir Dir;
  TSaverPaths Paths;
  TPicturesFixture() {
    for (const char* name : {"pics/a.jpg", "pics/b.png", "pics/notes.txt", "pics/sub/c.gif",
                             "pics/sub/deeper/d.bmp", "x.jpg"})
      Dir.Write(name, "not really a picture");
    // Only a.jpg and b.png lie directly in pics/; c.gif and d.bmp sit one and two folders down,
    // and notes.txt is not a picture, which the counts below rely on.
    Paths = {Dir.Path(), "Saver", Dir.Path() + "Saver.002", Dir.Path() + "builder/"};
  }
  std::string Pics() const { return Dir.Path() + "pics/"; }
};

TEST(ListPage, RowsShowTicksFolderCountsAndMissingEntries) {
  TPicturesFixture f;
  TListPage page(f.Paths, true);
  // Each entry is a path and its tick. The folder shows 2 (a.jpg, b.png; notes.txt is not
  // counted), the unticked x.jpg shows no note, /gone/y.jpg is not found, and the Windows-style
  // path is found although its letter case differs from x.jpg on disk.
  page.Load({{f.Pics(), true},
             {f.Dir.Path() + "x.jpg", false},
             {"/gone/y.jpg", true},
             // Found beside the saver by its name, as the saver finds it.
             {"C:\\Old\\X.JPG", true}});
  ASSERT_EQ(page.Rows().size(), 4u);
  EXPECT_FALSE(page.Changed());
  EXPECT_EQ(RowNote(page.Rows()[0]), "(2 pictures)");
  EXPECT_EQ(RowNote(page.Rows()[1]), "");
  EXPECT_FALSE(page.Rows()[1].Entry.Enabled);
  EXPECT_EQ(RowNote(page.Rows()[2]), "(not found)");
  EXPECT_TRUE(page.Rows()[3].Status.Found);
  // ItemsTaken sums what ticked rows take: 2 from the folder, 0 from the missing file and 1 from
  // X.JPG give 3; the unticked x.jpg adds nothing.
  EXPECT_EQ(page.ItemsTaken(), 3u);

  // With subfolders the folder also counts sub/c.gif and sub/deeper/d.bmp, giving 4. The subfolder
  // choice has its own change flag, so the list itself stays unchanged.
  page.SetSubfolders(true);
  EXPECT_EQ(RowNote(page.Rows()[0]), "(4 pictures)");
  EXPECT_TRUE(page.SubfoldersChanged());
  EXPECT_FALSE(page.Changed());
}

TEST(ListPage, AFolderCountsOnlyThePicturesTheListDoesNotHoldYet) {
  TPicturesFixture f;
  TListPage page(f.Paths, true);
  // b.png is ticked first, so the ticked folder after it counts only a.jpg.
  page.Load({{f.Pics() + "b.png", true}, {f.Pics(), true}, {f.Pics(), false}});
  EXPECT_EQ(page.Rows()[1].Status.Pictures, 1u);
  // An unticked folder shows what it holds.
  EXPECT_EQ(page.Rows()[2].Status.Pictures, 2u);
  // 1 for b.png plus 1 from the ticked folder; the unticked folder takes nothing.
  EXPECT_EQ(page.ItemsTaken(), 2u);
}

TEST(ListPage, SubfoldersDoNotLoopThroughLinks) {
  TPicturesFixture f;
  std::error_code ec;
  // The link points from pics/sub back to pics, making a cycle once subfolders are walked.
  std::filesystem::create_directory_symlink(f.Pics(), f.Pics() + "sub/back", ec);
  // Creating folder links can fail for lack of rights; the test is then skipped rather than
  // failed.
  if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();
  TListPage page(f.Paths, true);
  page.LoadSubfolders(true);
  page.Load({{f.Pics(), true}});
  // Still four pictures: the walk neither loops nor counts pics again through the link.
  EXPECT_EQ(page.Rows()[0].Status.Pictures, 4u);
}

TEST(ListPage, EditingTheList) {
  TPicturesFixture f;
  TListPage page(f.Paths, true);
  page.Load({{f.Dir.Path() + "x.jpg", true}});
  // A folder gets its slash; a path already there is not added again.
  EXPECT_EQ(page.Add({f.Dir.Path() + "pics", f.Dir.Path() + "x.jpg", ""}), 1u);
  EXPECT_TRUE(page.Changed());
  ASSERT_EQ(page.Rows().size(), 2u);
  EXPECT_EQ(page.Rows()[1].Entry.Path, f.Pics());
  // x.jpg lies beside the saver, not in pics/, so the new folder counts both its pictures.
  EXPECT_EQ(page.Rows()[1].Status.Pictures, 2u);

  page.Add({f.Pics() + "a.jpg"});
  // Rows are x.jpg, pics/, a.jpg; moving index 2 up gives x.jpg, a.jpg, pics/. The first row
  // cannot rise, the last cannot fall, and an index past the end returns false.
  EXPECT_TRUE(page.MoveUp(2));
  EXPECT_FALSE(page.MoveUp(0));
  EXPECT_FALSE(page.MoveDown(2));
  EXPECT_FALSE(page.MoveDown(7));
  const auto paths = [&] {
    std::vector<std::string> out;
    for (const TListEntry& e : page.Entries()) out.push_back(e.Path);
    return out;
  };
  EXPECT_EQ(paths(),
            (std::vector<std::string>{f.Dir.Path() + "x.jpg", f.Pics() + "a.jpg", f.Pics()}));
  // a.jpg now comes before its folder, which gives one picture fewer.
  EXPECT_EQ(page.Rows()[2].Status.Pictures, 1u);

  // Indexes refer to the list before removal; the repeated 0 and the out-of-range 9 are ignored,
  // so rows 0 and 2 go and a.jpg remains.
  page.Remove({2, 0, 9, 0});
  EXPECT_EQ(paths(), (std::vector<std::string>{f.Pics() + "a.jpg"}));
}

// Space on a selection: each row flips, and the counts follow the new ticks.
TEST(ListPage, ToggleFlipsEachSelectedRow) {
  TPicturesFixture f;
  TListPage page(f.Paths, true);
  page.Load({{f.Pics() + "a.jpg", true}, {f.Pics() + "b.png", false}, {f.Pics(), true}});
  // a.jpg is ticked ahead of the folder, so the folder counts b.png only; b.png's own row is
  // unticked and takes nothing.
  EXPECT_EQ(page.Rows()[2].Status.Pictures, 1u);
  // Index 7 is past the end and is skipped; unticking a.jpg leaves both pictures to the folder.
  page.Toggle({0, 7});
  EXPECT_TRUE(page.Changed());
  EXPECT_FALSE(page.Rows()[0].Entry.Enabled);
  EXPECT_EQ(page.Rows()[2].Status.Pictures, 2u);
  page.Toggle({0, 1, 2});
  EXPECT_TRUE(page.Rows()[0].Entry.Enabled);
  EXPECT_TRUE(page.Rows()[1].Entry.Enabled);
  EXPECT_FALSE(page.Rows()[2].Entry.Enabled);
  // An unticked folder shows what it holds; ticked, only what the rows before leave.
  EXPECT_EQ(page.Rows()[2].Status.Pictures, 2u);
  page.Toggle({2});
  // Both rows before it are ticked now and take a.jpg and b.png, leaving the folder none.
  EXPECT_EQ(page.Rows()[2].Status.Pictures, 0u);
  // A path given twice in one call is added once.
  EXPECT_EQ(page.Add({f.Dir.Path() + "x.jpg", f.Dir.Path() + "x.jpg"}), 1u);
}

TEST(ListPage, UnchangedUntilSomethingChanges) {
  TPicturesFixture f;
  TListPage page(f.Paths, false);
  page.Load({{"/m/a.mp3", true}});
  // Re-ticking a ticked row, out-of-range indexes, a move with no room and an empty toggle all
  // leave the page unchanged.
  page.SetEnabled(0, true);
  page.SetEnabled(5, false);
  EXPECT_FALSE(page.MoveDown(0));
  page.Remove({3});
  page.Toggle({4, 9});
  page.Toggle({});
  EXPECT_FALSE(page.Changed());
  page.SetEnabled(0, false);
  // Unticking the row is the first real edit.
  EXPECT_TRUE(page.Changed());
}

TEST(TransitionsPage, SwingsCannotBeTicked) {
  TTransitionsPage page;
  TTransitionSet everything;
  // Every bit set, including ones no style may take.
  everything.set();
  page.Load(everything);
  EXPECT_FALSE(page.Changed());
  for (int n : {0, 119, 120, 121, 122, 128}) {
    SCOPED_TRACE(n);
    // Style 0, 119 through 122 and 128 cannot be ticked, neither through Load nor through
    // SetTicked.
    EXPECT_FALSE(TTransitionsPage::Tickable(n));
    EXPECT_FALSE(page.Ticked(n));
    page.SetTicked(n, true);
    EXPECT_FALSE(page.Ticked(n));
  }
  EXPECT_FALSE(page.Changed());
  // Loading every bit keeps only the tickable styles, which is the default set: 1..127 less
  // 119..122 makes 123.
  EXPECT_EQ(page.Set(), DefaultTransitionSet());
  EXPECT_EQ(DefaultTransitionSet().count(), 123u);
}

TEST(TransitionsPage, AllNoneDefaultAndTicks) {
  TTransitionsPage page;
  page.Load(DefaultTransitionSet());
  // The default already holds every tickable style, so All changes nothing.
  page.All();
  EXPECT_FALSE(page.Changed());
  page.None();
  EXPECT_TRUE(page.Changed());
  EXPECT_TRUE(page.Set().none());
  page.SetTicked(118, true);
  EXPECT_TRUE(page.Ticked(118));
  EXPECT_EQ(page.Set().count(), 1u);
  page.Default();
  EXPECT_EQ(page.Set(), DefaultTransitionSet());
}

TEST(TransitionsPage, StyleLabels) {
  const std::pair<int, const char*> cases[] = {
      {1, "1  Squeeze from right"},
      {11, "11  Wipe from VCenter"},
      {118, "118  Cross fade"},
      {127, "127  Random blocks"},
  };
  // A label is the style number, two spaces, then its name.
  for (const auto& [style, label] : cases) EXPECT_EQ(StyleLabel(style), label);
}

TEST(TransitionPreview, PlaysTheStyleBetweenThePicturesAndBack) {
  // Width, height and background colour of the preview.
  TTransitionPreview preview(40, 30, 0x123456);
  preview.SetPictures(TBitmap(40, 30, 0x000000), TBitmap(40, 30, 0xFFFFFF));
  preview.Start(5, 25);  // a wipe from the left
  const TBitmap& first = preview.NextFrame();
  // Each frame advances progress by the step given to Start: 25 after the first.
  EXPECT_EQ(preview.Progress(), 25);
  // A quarter of the way: the new picture on the left, the old one beyond.
  EXPECT_EQ(first.At(2, 15), 0xFFFFFFu);
  EXPECT_EQ(first.At(30, 15), 0x000000u);
  // Three more steps of 25 reach 100.
  for (int i = 0; i < 3; ++i) preview.NextFrame();
  EXPECT_EQ(preview.Progress(), 100);
  EXPECT_EQ(preview.NextFrame().At(30, 15), 0xFFFFFFu);
  // The first of the HoldFrames frames at 100 was drawn above; these finish the hold.
  for (int i = 1; i < TTransitionPreview::HoldFrames; ++i) preview.NextFrame();
  // And back the other way.
  EXPECT_EQ(preview.Progress(), 25);
  // The run now goes from the white picture back to the black one, so a quarter in, the left edge
  // is black again.
  EXPECT_EQ(preview.NextFrame().At(2, 15), 0x000000u);
}

TEST(TransitionPreview, PicturesSitInTheMiddleOnTheBackground) {
  TTransitionPreview preview(40, 30, 0x123456);
  preview.SetPictures(TBitmap(20, 30, 0xFFFFFF), TBitmap(20, 10, 0xFFFFFF));
  // Step 100 finishes style 118 in one frame, showing only the new picture.
  preview.Start(118, 100);
  const TBitmap& frame = preview.NextFrame();
  // The 20x10 picture is centred at x 10..29, y 10..19: (2, 15) is left of it, (20, 15) inside,
  // and (20, 2) above it, where the taller old picture no longer shows.
  EXPECT_EQ(frame.At(2, 15), 0x123456u);
  EXPECT_EQ(frame.At(20, 15), 0xFFFFFFu);
  EXPECT_EQ(frame.At(20, 2), 0x123456u);
}

TEST(SpinEdit, OneCommitRuleForTypedText) {
  struct TCase {
    const char* Text;
    int32_t Want;
  };
  const TCase cases[] = {
      {"42", 42},
      {" 7 ", 7},
      {"+9", 9},
      {"0", 1},
      {"-5", 1},
      {"5000", 1000},
      {"99999999999999999999", 1000},
      {"-99999999999999999999", 1},
      {"", 3},
      {"12a", 3},
      {"1 2", 3},
      {"-", 3},
      {"0x10", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Range 1..1000, starting at 3.
    TSpinEditValue value(1, 1000, 3);
    // Text is trimmed and may carry a sign; numbers out of range, even past 64 bits, are clamped,
    // while text that is not a plain decimal number leaves the value at 3.
    value.Commit(c.Text);
    EXPECT_EQ(value.Value(), c.Want);
  }
}

// A dialog over a real settings file.
struct TFormFixture {
  // Pictures is declared first so its folder and paths exist before Form is built from them.
  TPicturesFixture Pictures;
  TSaverSetting Settings;
  // Empty until the writer is called.
  std::optional<TListSections> Written;
  TDistributeConfigForm Form;
  explicit TFormFixture(const std::string& file)
      : Form(Settings,
             {"Saver", Pictures.Paths.BuilderDir, Pictures.Paths.SaverDir,
              Pictures.Paths.SettingsFile},
             [this](const TListSections& lists) { Written = lists; }) {
    // The settings file is written after Form is built, so it is read on Show.
    Pictures.Dir.Write("Saver.002", file);
  }
};

TEST(DistributeConfigForm, OpensOnOptionsWhenThereArePictures) {
  // A list with a picture makes Show open on the options page; x.jpg is a bare name, found beside
  // the saver.
  TFormFixture f("[Pictures]\nx.jpg=1\n");
  f.Form.Show();
  EXPECT_EQ(f.Form.ActivePage, cpOptions);
  EXPECT_FALSE(f.Form.PicturesHintVisible);
  ASSERT_EQ(f.Form.PicturesPage.Rows().size(), 1u);
  EXPECT_TRUE(f.Form.PicturesPage.Rows()[0].Status.Found);
}

TEST(DistributeConfigForm, OkHandsOnlyTheChangedListsToTheWriter) {
  TFormFixture f("[Pictures]\nx.jpg=1\n[Music]\n/m/a.mp3=1\n");
  f.Form.Show();
  ASSERT_TRUE(f.Form.Ok().Closed);
  ASSERT_TRUE(f.Written);
  // Nothing was edited, so every list section comes back empty.
  EXPECT_FALSE(f.Written->Pictures);
  EXPECT_FALSE(f.Written->PictureSubfolders);
  EXPECT_FALSE(f.Written->Music);
  EXPECT_FALSE(f.Written->Transitions);

  TFormFixture g("[Pictures]\nx.jpg=1\n[Music]\n/m/a.mp3=1\n");
  // The transitions start as the default so that unticking 5 is a change.
  g.Settings.TransitionSet = DefaultTransitionSet();
  g.Form.Show();
  g.Form.MusicPage.SetEnabled(0, false);
  g.Form.TransitionsPage.SetTicked(5, false);
  // ClickCheck goes through the subfolders box's binding, as a click would.
  ClickCheck(g.Form, *FindCheckBinding(ciSubfoldersCheck), true);
  ASSERT_TRUE(g.Form.Ok().Closed);
  // The pictures were not edited and are not handed on.
  EXPECT_FALSE(g.Written->Pictures);
  ASSERT_TRUE(g.Written->Music);
  EXPECT_FALSE((*g.Written->Music)[0].Enabled);
  ASSERT_TRUE(g.Written->Transitions);
  EXPECT_FALSE(g.Written->Transitions->test(5));
  // Ok also copies the edited transitions and subfolder choice into the record.
  EXPECT_FALSE(g.Settings.TransitionSet.test(5));
  EXPECT_EQ(g.Written->PictureSubfolders, std::optional<bool>(true));
  EXPECT_TRUE(g.Settings.PictureSubfolders);
}

TEST(DistributeConfigForm, SongsAddedOnTheMusicPageEnableTheMusicBox) {
  TFormFixture f("");
  f.Form.Show();
  ASSERT_FALSE(f.Form.PlayMusicCheck.Enabled);
  const std::string song = f.Pictures.Dir.Write("song.mp3", "x");
  f.Form.MusicPage.Add({song});
  // ListsEdited re-derives the boxes from the lists; page edits alone do not.
  f.Form.ListsEdited();
  EXPECT_TRUE(f.Form.PlayMusicCheck.Enabled);
  // The file's own choice (PlayMusic defaults to 1) comes back.
  EXPECT_TRUE(f.Form.PlayMusicCheck.Checked);
  f.Form.MusicPage.Remove({0});
  f.Form.ListsEdited();
  // With the only song gone, the music box is disabled and shows unchecked.
  EXPECT_FALSE(f.Form.PlayMusicCheck.Enabled);
  EXPECT_FALSE(f.Form.PlayMusicCheck.Checked);

  f.Form.PicturesPage.Add({f.Pictures.Pics()});
  f.Form.ListsEdited();
  // A picture folder in the list hides the hint that pictures are missing.
  EXPECT_FALSE(f.Form.PicturesHintVisible);
}

TEST(ConfigBindings, EveryBoundControlIsOfItsKind) {
  for (const TCheckBinding& b : CheckBindings()) {
    const TControlKind kind = ControlLayout(b.Id).Kind;
    // A binding with the crRadio rule must name a radio button, any other a check box; the
    // control's name is printed on failure.
    EXPECT_EQ(kind, b.Rule == crRadio ? ckRadioButton : ckCheckBox) << ControlLayout(b.Id).Name;
  }
  for (const TSpinBinding& b : SpinBindings()) EXPECT_EQ(ControlLayout(b.Id).Kind, ckSpinEdit);
  for (const TListBinding& b : ListBindings()) {
    // Each list binding needs a list view and four buttons, for adding files, removing and the two
    // moves.
    EXPECT_EQ(ControlLayout(b.List).Kind, ckListView);
    for (TControlId id : {b.AddFiles, b.Remove, b.MoveUp, b.MoveDown})
      EXPECT_EQ(ControlLayout(id).Kind, ckButton);
  }
  // Every check box and radio button of the table is bound.
  for (const TControlLayout& c : ConfigLayout()) {
    // The reverse direction: no check box, radio button or spin edit in the layout may lack a
    // binding.
    if (c.Kind == ckCheckBox || c.Kind == ckRadioButton) {
      EXPECT_NE(FindCheckBinding(c.Id), nullptr) << c.Name;
    }
    if (c.Kind == ckSpinEdit) {
      EXPECT_NE(FindSpinBinding(c.Id), nullptr) << c.Name;
    }
  }
}

}  // namespace
