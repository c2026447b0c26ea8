// What the full-screen window does with the music when it is shown and when
// it closes.
#pragma once

#include "music/MusicSet.h"
#include "shell/Settings.h"

// With PlayMusic on and a non-empty MusicList: stop whatever plays, start the
// list with RandomMusic and LoopMusic, play the first song. Otherwise nothing.
// The window passes the process-wide Settings and its music environment.
// On the sound device only one process of a saver plays (xscreensaver runs
// one per monitor): the first takes the saver's music lock and keeps it in
// `env`; the others play nothing.
void StartBackgroundMusic(const TSaverSetting& settings, TMusicEnvironment& env);
// The lock's name for the saver whose settings file is `settingsFile`.
[[nodiscard]] std::string MusicLockName(const std::string& settingsFile);
// The close order: the list is emptied before the players stop, so that an
// end-of-song report still pending, or one that stopping provokes, finds no
// song to start.
void StopBackgroundMusic();
