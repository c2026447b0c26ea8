/*
 * Runs the settings dialog as plain data. The constructor gives each list page the saver's paths.
 * Show copies the settings and the file's list sections into the controls. The view then calls
 * RunExitConditionRule, CheckRadio and ListsEdited as the user edits. Ok copies the controls back
 * into the shared settings, passes only the changed lists to the writer, and closes unless the
 * writer throws. TSpinEditValue holds a number clamped to its range and parses typed text into it.
 */
#include "config/DistributeConfigForm.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "system/Files.h"

// The start value is clamped too, so a default outside the range never shows.
TSpinEditValue::TSpinEditValue(int32_t minValue, int32_t maxValue, int32_t value)
    : FMinValue(minValue), FMaxValue(maxValue), FValue(std::clamp(value, minValue, maxValue)) {}

void TSpinEditValue::SetValue(int32_t value) {
  FValue = std::clamp(value, FMinValue, FMaxValue);
}

// Example with the range 1..5: " +12 " becomes 5, "-3" becomes 1, and "4x" or "-" leaves the value
// as it was. Forty digits, too many for long long, give 5, or 1 with a minus.
void TSpinEditValue::Commit(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Only one leading sign is accepted: in "+-5" the second sign fails the digit test below.
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return;
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc::result_out_of_range) {
    SetValue(negative ? FMinValue : FMaxValue);
    return;
  }
  if (negative) number = -number;
  // Clamping in long long before the cast keeps a value beyond int32_t from wrapping.
  SetValue(static_cast<int32_t>(std::clamp<long long>(number, FMinValue, FMaxValue)));
}

TDistributeConfigForm::TDistributeConfigForm(TSaverSetting& settings, TConfigSources sources,
                                             TWriter writer)
    : PicturesPage({sources.SaverDir, sources.SaverName, sources.SettingsFile, sources.BuilderDir},
                   true),
      MusicPage({sources.SaverDir, sources.SaverName, sources.SettingsFile, sources.BuilderDir},
                false),
      FSettings(settings),
      FSources(std::move(sources)),
      FWriter(std::move(writer)) {}

void TDistributeConfigForm::Show() {
  const TSaverSetting& s = FSettings;
  ActivePage = cpOptions;
  // The sub-folder choice goes in before Load, whose probe counts folder pictures with it;
  // LoadSubfolders leaves the page unchanged.
  PicturesPage.LoadSubfolders(s.PictureSubfolders);
  PicturesPage.Load(ReadListSection(FSources.SettingsFile, "Pictures"));
  SubfoldersCheck.Checked = s.PictureSubfolders;
  MusicPage.Load(ReadListSection(FSources.SettingsFile, "Music"));
  RandomMusicCheck.Checked = s.RandomMusic;
  LoopMusicCheck.Checked = s.LoopMusic;
  TransitionsPage.Load(s.TransitionSet);
  // A saver with nothing to show opens where its pictures are chosen.
  PicturesHintVisible = PicturesPage.Rows().empty();
  if (PicturesHintVisible) ActivePage = cpPictures;
  AuthorLabel = s.Author;
  WebsiteLabel = s.Website;
  TitlePanel = FSources.SaverName;
  LoadReadme();
  OriginalRadio.Checked = !s.StetchImage;
  StretchRadio.Checked = s.StetchImage;
  NormalizeRadio.Checked = !s.RandomImage;
  RandomizeRadio.Checked = s.RandomImage;
  BackcolorCb = s.BackgroundColor;
  IntervalEdit.SetValue(s.ImageInterval);
  SpeedEdit.SetValue(s.EffectSpeed);
  PlayMusicCheck.Enabled = !s.MusicList.empty();
  CaptionCheck.Enabled = s.Position != 0;
  // A disabled box keeps the unchecked state it was created with.
  if (CaptionCheck.Enabled) CaptionCheck.Checked = !s.ForceHide;
  if (PlayMusicCheck.Enabled) PlayMusicCheck.Checked = s.PlayMusic;
  MouseMoveCheck.Checked = s.MouseMove;
  MousePressCheck.Checked = s.MousePress;
  KeyboardCheck.Checked = s.KeyboardPress;
  ShowCursorCheck.Checked = s.ShowCursor;
  // Runs last, so the rule sees the exit boxes just loaded.
  RunExitConditionRule();
}

// If the read-me cannot be read, the memo keeps the lines it held. Example: "a\r\nb\n" gives the
// lines "a" and "b"; a final newline adds no empty line.
void TDistributeConfigForm::LoadReadme() {
  std::string content;
  if (!ReadWholeFile(FSources.BuilderDir + "readme.txt", content)) return;
  Memo1.clear();
  std::string_view rest = content;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // The builder writes its read-me with CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Memo1.emplace_back(line);
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
}

void TDistributeConfigForm::RunExitConditionRule() {
  // A visible cursor means mouse input is ignored, so the mouse conditions
  // cannot apply; their ticks stay for when the cursor is hidden again.
  const bool mouseCounts = !ShowCursorCheck.Checked;
  MouseMoveCheck.Enabled = mouseCounts;
  MousePressCheck.Enabled = mouseCounts;
  // Example: keyboard unticked, mouse move ticked, cursor shown. mouseCounts is false, so canExit
  // is false and the alert shows.
  const bool canExit =
      KeyboardCheck.Checked || (mouseCounts && (MouseMoveCheck.Checked || MousePressCheck.Checked));
  AlertLabelVisible = !canExit;
}

// A control outside both groups changes nothing, and checking a button already checked leaves its
// pair as it was.
void TDistributeConfigForm::CheckRadio(TCheckControl& radio) {
  const std::pair<TCheckControl*, TCheckControl*> groups[] = {
      {&OriginalRadio, &StretchRadio},
      {&NormalizeRadio, &RandomizeRadio},
  };
  for (auto [a, b] : groups) {
    if (&radio == a || &radio == b) {
      a->Checked = &radio == a;
      b->Checked = &radio == b;
    }
  }
}

void TDistributeConfigForm::ListsEdited() {
  PicturesHintVisible = PicturesPage.Rows().empty();
  // Songs added here enable the box with the file's own choice; a list
  // emptied here disables and unchecks it, as on show.
  const bool hasMusic = MusicPage.ItemsTaken() > 0;
  // Acting only when the enabled state flips keeps the user's own tick while the list gains or
  // loses further songs.
  if (hasMusic != PlayMusicCheck.Enabled) {
    PlayMusicCheck.Enabled = hasMusic;
    PlayMusicCheck.Checked = hasMusic && FSettings.PlayMusic;
  }
}

// A list the user left alone stays default-constructed in the result.
TListSections TDistributeConfigForm::ChangedLists() const {
  TListSections lists;
  if (PicturesPage.Changed()) lists.Pictures = PicturesPage.Entries();
  if (PicturesPage.SubfoldersChanged()) lists.PictureSubfolders = PicturesPage.Subfolders();
  if (MusicPage.Changed()) lists.Music = MusicPage.Entries();
  if (TransitionsPage.Changed()) lists.Transitions = TransitionsPage.Set();
  return lists;
}

void TDistributeConfigForm::StoreControls() {
  // Disabled controls count too: their state is what the dialog stores.
  TSaverSetting& s = FSettings;
  s.MouseMove = MouseMoveCheck.Checked;
  s.MousePress = MousePressCheck.Checked;
  s.KeyboardPress = KeyboardCheck.Checked;
  s.ShowCursor = ShowCursorCheck.Checked;
  s.BackgroundColor = BackcolorCb;
  s.ImageInterval = IntervalEdit.Value();
  s.StetchImage = StretchRadio.Checked;
  s.RandomImage = RandomizeRadio.Checked;
  s.EffectSpeed = SpeedEdit.Value();
  s.PlayMusic = PlayMusicCheck.Checked;
  s.ForceHide = !CaptionCheck.Checked;
  s.RandomMusic = RandomMusicCheck.Checked;
  s.LoopMusic = LoopMusicCheck.Checked;
  s.PictureSubfolders = PicturesPage.Subfolders();
  // Only a changed set replaces the stored one. Load masked the set to the tickable styles, so
  // copying an unchanged set back would drop the other bits.
  if (TransitionsPage.Changed()) s.TransitionSet = TransitionsPage.Set();
}

TDistributeConfigForm::TOkResult TDistributeConfigForm::Ok() {
  // The settings are stored before the write, so they hold the user's choices even when the write
  // is refused.
  StoreControls();
  try {
    FWriter(ChangedLists());
  } catch (const TSettingsWriteError& e) {
    // The dialog stays open so that nothing the user set is lost.
    return {false, e.what()};
  }
  FClosed = true;
  return {true, {}};
}

void TDistributeConfigForm::Cancel() {
  // The settings stay as they were, since only Ok copies the controls back.
  FClosed = true;
}
