/*
 * Describes every control of the settings dialog in one constant table: each row gives its id,
 * name, kind, parent, rect, caption and, on some rows, a text style. Views build the dialog by
 * walking ConfigLayout(), and ControlLayout finds one row by indexing with its id, which the
 * compile-time check below makes valid. The table is read-only; nothing here changes at run time.
 */
#include "config/ConfigLayout.h"

#include <array>
#include <cassert>

namespace {

// Passes x, y, w and h on to TRect::FromSize. w and h default to 0, which rows use when they give
// only a position, as the labels do, or nothing at all, as the pages and the memo do.
constexpr TRect R(int x, int y, int w = 0, int h = 0) {
  return TRect::FromSize(x, y, w, h);
}

// Rows must follow TControlId order, and more than ciControlCount of them fails to compile. In the
// shown rows each parent comes earlier in the table (the window row is its own parent), so walking
// in order meets a parent before its children. The two radio pairs each share a group box:
// OriginalRadio with StretchRadio, NormalizeRadio with RandomizeRadio. Captions follow the Windows
// accelerator convention: "&" marks the key letter and "&&" stands for one ampersand.
constexpr std::array<TControlLayout, ciControlCount> Layout = {{
    {ciDistributeConfigForm, "DistributeConfigForm", ckWindow, ciDistributeConfigForm,
     R(0, 0, ConfigClientWidth, ConfigClientHeight), "Setting"},
    {ciTitlePanel, "TitlePanel", ckPanel, ciDistributeConfigForm, R(8, 8, 397, 45), "", tlTitle},
    {ciPageControl1, "PageControl1", ckPageControl, ciDistributeConfigForm, R(8, 62, 397, 201), ""},
    {ci_BtnOK, "_BtnOK", ckButton, ciDistributeConfigForm, R(244, 272, 73, 25), "&OK"},
    // The form names its Cancel button Button1.
    {ciCancelButton, "Button1", ckButton, ciDistributeConfigForm, R(324, 272, 73, 25), "&Cancel"},

    {ciTabSheet1, "TabSheet1", ckPage, ciPageControl1, R(0, 0), "Options"},
    {ciFlatGroupBox5, "FlatGroupBox5", ckGroupBox, ciTabSheet1, R(10, 15, 191, 102),
     "Transition Setting"},
    {ciLabel5, "Label5", ckLabel, ciFlatGroupBox5, R(10, 23), "Background Color: "},
    {ciBackcolorCb, "BackcolorCb", ckColorCombo, ciFlatGroupBox5, R(112, 19, 69, 22), ""},
    {ciLabel6, "Label6", ckLabel, ciFlatGroupBox5, R(10, 50), "Image Interval (secs):"},
    {ciIntervalEdit, "IntervalEdit", ckSpinEdit, ciFlatGroupBox5, R(124, 46, 57, 20), ""},
    {ciLabel7, "Label7", ckLabel, ciFlatGroupBox5, R(10, 75), "Effect Speed:"},
    {ciSpeedEdit, "SpeedEdit", ckSpinEdit, ciFlatGroupBox5, R(124, 72, 57, 20), ""},
    {ciFlatGroupBox1, "FlatGroupBox1", ckGroupBox, ciTabSheet1, R(210, 15, 167, 50), "Image Size"},
    {ciOriginalRadio, "OriginalRadio", ckRadioButton, ciFlatGroupBox1, R(8, 24, 81, 17),
     "Original Size"},
    {ciStretchRadio, "StretchRadio", ckRadioButton, ciFlatGroupBox1, R(92, 24, 65, 17), "Stretch"},
    {ciFlatGroupBox2, "FlatGroupBox2", ckGroupBox, ciTabSheet1, R(210, 71, 167, 46),
     "Image Sequence"},
    {ciNormalizeRadio, "NormalizeRadio", ckRadioButton, ciFlatGroupBox2, R(8, 20, 93, 17),
     "Normalize"},
    {ciRandomizeRadio, "RandomizeRadio", ckRadioButton, ciFlatGroupBox2, R(92, 20, 65, 17),
     "Shuffle"},
    {ciPlayMusicCheck, "PlayMusicCheck", ckCheckBox, ciTabSheet1, R(20, 130, 141, 17),
     "Play background music"},
    {ciCaptionCheck, "CaptionCheck", ckCheckBox, ciTabSheet1, R(216, 130, 141, 17),
     "Show Image Caption"},

    {ciPicturesSheet, "PicturesSheet", ckPage, ciPageControl1, R(0, 0), "Pictures"},
    {ciPictureList, "PictureList", ckListView, ciPicturesSheet, R(8, 8, 250, 114), ""},
    {ciPicturesHint, "PicturesHint", ckLabel, ciPicturesSheet, R(8, 125),
     "No pictures yet: add pictures or a folder, then OK."},
    {ciSubfoldersCheck, "SubfoldersCheck", ckCheckBox, ciPicturesSheet, R(8, 142, 160, 17),
     "Include &sub-folders"},
    {ciPictureThumb, "PictureThumb", ckImage, ciPicturesSheet, R(264, 8, 117, 56), ""},
    {ciAddPicturesButton, "AddPicturesButton", ckButton, ciPicturesSheet, R(264, 68, 117, 21),
     "&Add pictures..."},
    {ciAddFolderButton, "AddFolderButton", ckButton, ciPicturesSheet, R(264, 91, 117, 21),
     "Add &folder..."},
    {ciRemovePictureButton, "RemovePictureButton", ckButton, ciPicturesSheet, R(264, 114, 117, 21),
     "&Remove"},
    {ciPictureUpButton, "PictureUpButton", ckButton, ciPicturesSheet, R(264, 137, 56, 21), "&Up"},
    {ciPictureDownButton, "PictureDownButton", ckButton, ciPicturesSheet, R(325, 137, 56, 21),
     "Do&wn"},

    {ciMusicSheet, "MusicSheet", ckPage, ciPageControl1, R(0, 0), "Music"},
    {ciMusicList, "MusicList", ckListView, ciMusicSheet, R(8, 8, 250, 150), ""},
    {ciAddSongsButton, "AddSongsButton", ckButton, ciMusicSheet, R(264, 8, 117, 21),
     "&Add songs..."},
    {ciRemoveSongButton, "RemoveSongButton", ckButton, ciMusicSheet, R(264, 32, 117, 21),
     "&Remove"},
    {ciSongUpButton, "SongUpButton", ckButton, ciMusicSheet, R(264, 56, 56, 21), "&Up"},
    {ciSongDownButton, "SongDownButton", ckButton, ciMusicSheet, R(325, 56, 56, 21), "Do&wn"},
    {ciRandomMusicCheck, "RandomMusicCheck", ckCheckBox, ciMusicSheet, R(264, 90, 117, 17),
     "S&huffle songs"},
    {ciLoopMusicCheck, "LoopMusicCheck", ckCheckBox, ciMusicSheet, R(264, 110, 117, 17),
     "R&epeat the list"},

    {ciTransitionsSheet, "TransitionsSheet", ckPage, ciPageControl1, R(0, 0), "Transitions"},
    {ciTransitionList, "TransitionList", ckListView, ciTransitionsSheet, R(8, 8, 250, 150), ""},
    {ciTransitionPreview, "TransitionPreview", ckImage, ciTransitionsSheet, R(264, 8, 117, 88), ""},
    {ciAllStylesButton, "AllStylesButton", ckButton, ciTransitionsSheet, R(264, 102, 56, 21),
     "A&ll"},
    {ciNoStylesButton, "NoStylesButton", ckButton, ciTransitionsSheet, R(325, 102, 56, 21),
     "&None"},
    {ciDefaultStylesButton, "DefaultStylesButton", ckButton, ciTransitionsSheet,
     R(264, 126, 117, 21), "&Default"},

    {ciTabSheet4, "TabSheet4", ckPage, ciPageControl1, R(0, 0), "Exit Conditions"},
    {ciFlatGroupBox6, "FlatGroupBox6", ckGroupBox, ciTabSheet4, R(18, 11, 255, 96),
     "Saver Exit Conditions"},
    {ciMouseMoveCheck, "MouseMoveCheck", ckCheckBox, ciFlatGroupBox6, R(20, 21, 181, 17),
     "Mouse Move Event"},
    {ciMousePressCheck, "MousePressCheck", ckCheckBox, ciFlatGroupBox6, R(20, 45, 173, 17),
     "Mouse Button Press"},
    {ciKeyboardCheck, "KeyboardCheck", ckCheckBox, ciFlatGroupBox6, R(20, 69, 173, 17),
     "Keyboard Button Press"},
    {ciShowCursorCheck, "ShowCursorCheck", ckCheckBox, ciTabSheet4, R(30, 115, 257, 17),
     "Show mouse cursor && Ignore mouse events"},
    {ciAlertLabel, "AlertLabel", ckLabel, ciTabSheet4, R(283, 16, 94, 133),
     "Alert: Screensaver will never exit if you didn't select any Exit Condition.", tlAlert},

    {ciTabSheet2, "TabSheet2", ckPage, ciPageControl1, R(0, 0), "Readme"},
    // Fills the whole page: the view gives it the page's size.
    {ciMemo1, "Memo1", ckMemo, ciTabSheet2, R(0, 0), ""},

    {ciTabSheet3, "TabSheet3", ckPage, ciPageControl1, R(0, 0), "About"},
    {ciGroupBox1, "GroupBox1", ckGroupBox, ciTabSheet3, R(12, 12, 365, 77), ""},
    {ciLabel2, "Label2", ckLabel, ciGroupBox1, R(24, 24), "Author: ", tlBold},
    {ciAuthorLabel, "AuthorLabel", ckLabel, ciGroupBox1, R(87, 24), ""},
    {ciLabel1, "Label1", ckLabel, ciGroupBox1, R(24, 48), "Website:", tlBold},
    {ciWebsiteLabel, "WebsiteLabel", ckLabel, ciGroupBox1, R(88, 48), "", tlLink},
    // The blank stretch holds the maker's address, drawn over it by _TextWebsite.
    {ciLabel4, "Label4", ckLabel, ciTabSheet3, R(62, 152),
     "Make your own screensavers with Kestrio (                                    )", tlDarkGrey},
    {ci_TextWebsite, "_TextWebsite", ckLabel, ciTabSheet3, R(261, 152), MakerWebsite, tlMakerLink},
}};

// Each row's Id must equal its index: row 3 must hold ci_BtnOK and row 4 ciCancelButton. Adding a
// control means adding its enumerator and its row at the same position. The loop runs in the
// compiler and costs nothing at run time.
constexpr bool IdsInOrder() {
  for (size_t i = 0; i < Layout.size(); ++i)
    if (Layout[i].Id != static_cast<TControlId>(i)) return false;
  return true;
}
// Checked at compile time, so a misordered table never builds.
static_assert(IdsInOrder(), "the layout table is indexed by TControlId");

}  // namespace

// All rows, in id order; the span refers to the static table, so it stays valid for the whole run.
std::span<const TControlLayout> ConfigLayout() {
  return Layout;
}

// assert is compiled out under NDEBUG, so callers must pass an id in [0, ciControlCount); there is
// no other check.
const TControlLayout& ControlLayout(TControlId id) {
  assert(id >= 0 && id < ciControlCount);
  return Layout[id];
}
