/*
 * Keeps the Transitions page's tick set, masked to the tickable styles, and turns style names into
 * labels. Every edit goes through Assign, which marks the page changed only when the set really
 * differs.
 */
#include "config/TransitionsPage.h"

#include <cctype>

#include "effects/StyleNames.h"

TTransitionSet DefaultTransitionSet() {
  TTransitionSet set;
  for (int n = TTransitionsPage::FirstStyle; n <= TTransitionsPage::LastStyle; ++n)
    if (TTransitionsPage::Tickable(n)) set.set(static_cast<size_t>(n));
  return set;
}

std::string StyleLabel(int style) {
  // "ssCrossFade" -> "Cross fade"
  const std::string_view name = StyleName(style);
  std::string words;
  const auto upper = [&](size_t i) {
    return i < name.size() && std::isupper(static_cast<unsigned char>(name[i])) != 0;
  };
  for (size_t i = 2; i < name.size(); ++i) {
    const char c = name[i];
    // A name such as "ssSlideVCenter" gives "Slide VCenter". V follows a lower-case letter and
    // comes before a capital, so it gets a space and stays upper case; C follows V and is copied
    // as it is.
    if (i == 2 || !upper(i) || upper(i - 1)) {
      words += c;
      continue;
    }
    // A capital before a capital begins a short form (VCenter) and stays.
    words += ' ';
    words += upper(i + 1) ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return std::to_string(style) + "  " + words;
}

bool TTransitionsPage::Tickable(int style) {
  return style >= FirstStyle && style <= LastStyle && (style < 119 || style > 122);
}

void TTransitionsPage::Load(const TTransitionSet& set) {
  // Masking drops the bits outside 1..127 and the swings, and the page counts as unchanged.
  FSet = set & DefaultTransitionSet();
  FChanged = false;
}

bool TTransitionsPage::Ticked(int style) const {
  return Tickable(style) && FSet.test(static_cast<size_t>(style));
}

void TTransitionsPage::SetTicked(int style, bool ticked) {
  if (!Tickable(style)) return;
  TTransitionSet set = FSet;
  set.set(static_cast<size_t>(style), ticked);
  Assign(set);
}

void TTransitionsPage::All() {
  Assign(DefaultTransitionSet());
}

void TTransitionsPage::None() {
  Assign({});
}

void TTransitionsPage::Default() {
  // This is the same set as All gives.
  Assign(DefaultTransitionSet());
}

void TTransitionsPage::Assign(const TTransitionSet& set) {
  if (set == FSet) return;
  FSet = set;
  FChanged = true;
}
