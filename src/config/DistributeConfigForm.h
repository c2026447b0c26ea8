// The settings dialog without a toolkit: the controls' states and values as
// plain data, and the dialog's rules (show, exit conditions, OK, Cancel). A
// view copies user input in, calls the rules, and copies the states out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Color.h"
#include "config/ListPage.h"
#include "config/TransitionsPage.h"
#include "shell/ListSections.h"
#include "shell/Settings.h"

struct TCheckControl {
  bool Checked = false;
  bool Enabled = true;
};

// An integer spin edit keeps its value within its range, as the control does.
class TSpinEditValue {
 public:
  TSpinEditValue(int32_t minValue, int32_t maxValue, int32_t value);
  [[nodiscard]] int32_t Value() const { return FValue; }
  void SetValue(int32_t value);
  // Text typed into the edit: a whole number (blanks around it, a sign)
  // takes the nearest value in range, one too long for any integer the
  // range's end on its side; anything else leaves the value as it was.
  void Commit(std::string_view text);
  [[nodiscard]] int32_t MinValue() const { return FMinValue; }
  [[nodiscard]] int32_t MaxValue() const { return FMaxValue; }

 private:
  int32_t FMinValue;
  int32_t FMaxValue;
  int32_t FValue;
};

// The pages in the order the page control shows them.
enum TConfigPage {
  cpOptions,
  cpPictures,
  cpMusic,
  cpTransitions,
  cpExitConditions,
  cpReadme,
  cpAbout,
};

// What the dialog reads besides Settings.
struct TConfigSources {
  std::string SaverName;
  std::string BuilderDir;    // ends with "/"
  std::string SaverDir;      // ends with "/"; where list entries are also looked for
  std::string SettingsFile;  // the list sections are read from it
};

class TDistributeConfigForm {
 public:
  // Writes the settings file with the list sections the user changed;
  // throws TSettingsWriteError when refused.
  using TWriter = std::function<void(const TListSections&)>;

  TDistributeConfigForm(TSaverSetting& settings, TConfigSources sources, TWriter writer);

  // Loads the controls from the settings; runs when the dialog is shown.
  void Show();
  // Runs after the show steps and after every click on an exit check box.
  void RunExitConditionRule();
  // Checks one radio button of a group box and unchecks its partner.
  void CheckRadio(TCheckControl& radio);
  // Runs after every edit of the picture or music list: the music box and
  // the empty-list line follow the lists.
  void ListsEdited();

  struct TOkResult {
    bool Closed = false;
    std::string Error;  // the refused write's message; the dialog stays open
  };
  // Stores the controls into the settings, writes them and closes.
  TOkResult Ok();
  // Cancel and the close box: closes without writing anything.
  void Cancel();
  [[nodiscard]] bool Closed() const { return FClosed; }
  // The pictures the saver shows as it started: the transition preview's.
  [[nodiscard]] const TStringList& ShownPictures() const { return FSettings.PictureList; }

  std::string TitlePanel;
  TConfigPage ActivePage = cpOptions;
  std::string AuthorLabel;
  std::string WebsiteLabel;
  TStringList Memo1;

  TCheckControl OriginalRadio{true};
  TCheckControl StretchRadio;
  TCheckControl NormalizeRadio{true};
  TCheckControl RandomizeRadio;
  TColor BackcolorCb = clBlack;
  TSpinEditValue IntervalEdit{1, 1000, 3};
  TSpinEditValue SpeedEdit{1, 5, 4};
  TCheckControl PlayMusicCheck;
  TCheckControl CaptionCheck;

  TCheckControl MouseMoveCheck;
  TCheckControl MousePressCheck;
  TCheckControl KeyboardCheck;
  TCheckControl ShowCursorCheck;
  bool AlertLabelVisible = false;

  TListPage PicturesPage;
  TCheckControl SubfoldersCheck;
  bool PicturesHintVisible = false;
  TListPage MusicPage;
  TCheckControl RandomMusicCheck;
  TCheckControl LoopMusicCheck;
  TTransitionsPage TransitionsPage;

 private:
  void LoadReadme();
  void StoreControls();
  [[nodiscard]] TListSections ChangedLists() const;

  TSaverSetting& FSettings;
  TConfigSources FSources;
  TWriter FWriter;
  bool FClosed = false;
};
