#include "music/BackgroundMusic.h"

void StartBackgroundMusic(const TSaverSetting& settings, TMusicEnvironment& env) {
  if (!settings.PlayMusic || settings.MusicList.empty()) return;
  StopMusic();
  StartMusicList(settings.MusicList, settings.RandomMusic, settings.LoopMusic);
  PlayNextSong(env);
}

void StopBackgroundMusic() {
  ClearMusicList();
  StopMusic();
}
