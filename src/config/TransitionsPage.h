// The Transitions page without a toolkit: the 127 styles by name, each with
// its tick. The swings 119..122 are listed but cannot be ticked: no entry of
// the settings file can enable them.
#pragma once

#include <string>

#include "shell/Settings.h"

class TTransitionsPage {
 public:
  static constexpr int FirstStyle = 1;
  static constexpr int LastStyle = 127;

  void Load(const TTransitionSet& set);
  [[nodiscard]] const TTransitionSet& Set() const { return FSet; }
  [[nodiscard]] bool Changed() const { return FChanged; }

  [[nodiscard]] static bool Tickable(int style);
  [[nodiscard]] bool Ticked(int style) const;
  // Ignored for a style that cannot be ticked.
  void SetTicked(int style, bool ticked);
  void All();
  void None();
  // The set a file without a "Transitions" section gives.
  void Default();

  // The style the preview plays.
  int Selected = FirstStyle;

 private:
  void Assign(const TTransitionSet& set);

  TTransitionSet FSet;
  bool FChanged = false;
};

// The set a file without a "Transitions" section gives: 1..127 without the swings.
[[nodiscard]] TTransitionSet DefaultTransitionSet();
// "118  Cross fade": the number and the style's name in words.
[[nodiscard]] std::string StyleLabel(int style);
