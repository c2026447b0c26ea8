// How the controls of the layout table are bound to the dialog's model: one
// table that every view walks, so a control is bound once for all views.
#pragma once

#include <span>

#include "config/ConfigLayout.h"
#include "config/DistributeConfigForm.h"

// What a click on a check box or radio button runs after storing its state.
enum TCheckRule {
  crPlain,
  crExitCondition,  // reruns the exit-condition rule
  crRadio,          // checks this radio button of its group and unchecks the other
  crSubfolders,     // the picture list recounts its folders
};

struct TCheckBinding {
  TControlId Id;
  TCheckControl TDistributeConfigForm::*Control;
  TCheckRule Rule;
};
[[nodiscard]] std::span<const TCheckBinding> CheckBindings();
[[nodiscard]] const TCheckBinding* FindCheckBinding(TControlId id);

struct TSpinBinding {
  TControlId Id;
  TSpinEditValue TDistributeConfigForm::*Value;
};
[[nodiscard]] std::span<const TSpinBinding> SpinBindings();
[[nodiscard]] const TSpinBinding* FindSpinBinding(TControlId id);

// A click on a bound check box or radio button, `checked` being the state the
// control shows now: stores it and runs the binding's rule.
void ClickCheck(TDistributeConfigForm& form, const TCheckBinding& binding, bool checked);

// The picture and music lists: the list control, its buttons and the page
// model behind them. ciControlCount marks a button the list does not have.
struct TListBinding {
  TControlId List;
  TControlId AddFiles;
  TControlId AddFolder;
  TControlId Remove;
  TControlId MoveUp;
  TControlId MoveDown;
  TListPage TDistributeConfigForm::*Page;
  bool Pictures;
};
[[nodiscard]] std::span<const TListBinding> ListBindings();
