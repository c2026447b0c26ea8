#include "music/BackgroundMusic.h"

void StartBackgroundMusic(const TSaverSetting& settings) {
  if (!settings.PlayMusic || settings.MusicList.empty()) return;
  StopMusic();
  StartMusicList(settings.MusicList, settings.RandomMusic, settings.LoopMusic);
  PlayNextSong();
}

void StopBackgroundMusic() {
  ClearMusicList();
  StopMusic();
}
