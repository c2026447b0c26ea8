// Where every control of the settings dialog sits, as data: a view walks this
// table and builds its own widgets from it, so all views share one layout.
// Pixels at 96 dpi; positions are relative to the parent's top-left corner
// (for a group box, its outer corner, caption included).
#pragma once

#include <span>

#include "base/Geometry.h"

enum TControlKind {
  ckWindow,
  ckPanel,
  ckPageControl,
  ckPage,
  ckButton,
  ckGroupBox,
  ckLabel,
  ckColorCombo,
  ckSpinEdit,
  ckRadioButton,
  ckCheckBox,
  ckMemo,
  ckListView,  // rows with a tick each, several selectable
  ckImage,     // a picture the view draws: a thumbnail or the transition preview
};

enum TControlId {
  ciDistributeConfigForm,
  ciTitlePanel,
  ciPageControl1,
  ci_BtnOK,
  ciCancelButton,
  ciTabSheet1,
  ciFlatGroupBox5,
  ciLabel5,
  ciBackcolorCb,
  ciLabel6,
  ciIntervalEdit,
  ciLabel7,
  ciSpeedEdit,
  ciFlatGroupBox1,
  ciOriginalRadio,
  ciStretchRadio,
  ciFlatGroupBox2,
  ciNormalizeRadio,
  ciRandomizeRadio,
  ciPlayMusicCheck,
  ciCaptionCheck,
  ciPicturesSheet,
  ciPictureList,
  ciPicturesHint,
  ciSubfoldersCheck,
  ciPictureThumb,
  ciAddPicturesButton,
  ciAddFolderButton,
  ciRemovePictureButton,
  ciPictureUpButton,
  ciPictureDownButton,
  ciMusicSheet,
  ciMusicList,
  ciAddSongsButton,
  ciRemoveSongButton,
  ciSongUpButton,
  ciSongDownButton,
  ciRandomMusicCheck,
  ciLoopMusicCheck,
  ciTransitionsSheet,
  ciTransitionList,
  ciTransitionPreview,
  ciAllStylesButton,
  ciNoStylesButton,
  ciDefaultStylesButton,
  ciTabSheet4,
  ciFlatGroupBox6,
  ciMouseMoveCheck,
  ciMousePressCheck,
  ciKeyboardCheck,
  ciShowCursorCheck,
  ciAlertLabel,
  ciTabSheet2,
  ciMemo1,
  ciTabSheet3,
  ciGroupBox1,
  ciLabel2,
  ciAuthorLabel,
  ciLabel1,
  ciWebsiteLabel,
  ciLabel4,
  ci_TextWebsite,
  ciControlCount,
};

// Text looks a label (or caption) can take beyond the dialog's plain font.
enum TTextLook {
  tlPlain,
  tlBold,
  tlTitle,  // "Courier New", 20 pixels, bold, black
  tlAlert,  // red, bold, word-wrapped in its box
  tlLink,   // blue, underlined, hand cursor, 9 points
  tlMakerLink,
  tlDarkGrey,
};

struct TControlLayout {
  TControlId Id;
  const char* Name;
  TControlKind Kind;
  TControlId Parent;
  // A zero width or height means the control takes the size of its text.
  TRect Bounds;
  const char* Caption;  // "&" marks the mnemonic, "&&" shows one "&"
  TTextLook Look = tlPlain;
};

// Every control, parents before their children, in the order they stack.
[[nodiscard]] std::span<const TControlLayout> ConfigLayout();
[[nodiscard]] const TControlLayout& ControlLayout(TControlId id);

// The dialog's client size.
constexpr int ConfigClientWidth = 412;
constexpr int ConfigClientHeight = 304;

// The maker's address, shown on the "About" page.
constexpr const char* MakerWebsite = "https://kestrio.com";
