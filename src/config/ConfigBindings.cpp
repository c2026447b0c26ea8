/*
 * Tables that tie dialog control ids to members of TDistributeConfigForm, held as pointers to
 * members so one table serves any form, and the click handling that follows a check binding's
 * rule. The finders search linearly and return null for an id with no binding of that kind.
 */
#include "config/ConfigBindings.h"

namespace {

using F = TDistributeConfigForm;

constexpr TCheckBinding Checks[] = {
    {ciOriginalRadio, &F::OriginalRadio, crRadio},
    {ciStretchRadio, &F::StretchRadio, crRadio},
    {ciNormalizeRadio, &F::NormalizeRadio, crRadio},
    {ciRandomizeRadio, &F::RandomizeRadio, crRadio},
    {ciPlayMusicCheck, &F::PlayMusicCheck, crPlain},
    {ciCaptionCheck, &F::CaptionCheck, crPlain},
    {ciMouseMoveCheck, &F::MouseMoveCheck, crExitCondition},
    {ciMousePressCheck, &F::MousePressCheck, crExitCondition},
    {ciKeyboardCheck, &F::KeyboardCheck, crExitCondition},
    {ciShowCursorCheck, &F::ShowCursorCheck, crExitCondition},
    {ciSubfoldersCheck, &F::SubfoldersCheck, crSubfolders},
    {ciRandomMusicCheck, &F::RandomMusicCheck, crPlain},
    {ciLoopMusicCheck, &F::LoopMusicCheck, crPlain},
};

constexpr TSpinBinding Spins[] = {
    {ciIntervalEdit, &F::IntervalEdit},
    {ciSpeedEdit, &F::SpeedEdit},
};

// The music list marks its missing folder button with ciControlCount; the last field is true only
// for the picture list.
constexpr TListBinding Lists[] = {
    {ciPictureList, ciAddPicturesButton, ciAddFolderButton, ciRemovePictureButton,
     ciPictureUpButton, ciPictureDownButton, &F::PicturesPage, true},
    {ciMusicList, ciAddSongsButton, ciControlCount, ciRemoveSongButton, ciSongUpButton,
     ciSongDownButton, &F::MusicPage, false},
};

}  // namespace

std::span<const TListBinding> ListBindings() {
  return Lists;
}

std::span<const TCheckBinding> CheckBindings() {
  return Checks;
}

const TCheckBinding* FindCheckBinding(TControlId id) {
  for (const TCheckBinding& b : Checks)
    if (b.Id == id) return &b;
  return nullptr;
}

std::span<const TSpinBinding> SpinBindings() {
  return Spins;
}

const TSpinBinding* FindSpinBinding(TControlId id) {
  for (const TSpinBinding& b : Spins)
    if (b.Id == id) return &b;
  return nullptr;
}

void ClickCheck(TDistributeConfigForm& form, const TCheckBinding& binding, bool checked) {
  // Pointer-to-member access picks this form's own control out of the shared table.
  TCheckControl& control = form.*binding.Control;
  switch (binding.Rule) {
    case crPlain:
      control.Checked = checked;
      break;
    case crExitCondition:
      control.Checked = checked;
      // Runs after the new state is stored, so the rule sees it.
      form.RunExitConditionRule();
      break;
    case crRadio:
      // A radio button is only ever clicked on; its partner goes off.
      if (checked) form.CheckRadio(control);
      break;
    case crSubfolders:
      control.Checked = checked;
      // Both the control and the picture page get the new state, in that order.
      form.PicturesPage.SetSubfolders(checked);
      break;
  }
}
