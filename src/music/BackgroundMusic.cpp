#include "music/BackgroundMusic.h"

#include <cstdint>
#include <cstdio>

#include "base/Diagnostics.h"

namespace {

// True when this process may play: it holds the saver's lock, or there is no
// place for one (then every process plays, as before there was a lock).
bool TakeMusicLock(TMusicEnvironment& env) {
  if (env.MusicLock) return true;
  TLockResult lock = TryProcessLock(MusicLockName(SettingsFile));
  switch (lock.State) {
    case lsAcquired:
      env.MusicLock = std::move(lock.Lock);
      return true;
    case lsHeldElsewhere:
      ReportFailure("StartMusic",
                    "another process of this saver plays the music (" + lock.Where + ")");
      return false;
    case lsUnavailable:
      ReportFailure("StartMusic",
                    "no music lock (" +
                        (lock.Where.empty() ? "XDG_RUNTIME_DIR is not set" : lock.Where) +
                        "); playing anyway");
      return true;
  }
  return true;
}

}  // namespace

std::string MusicLockName(const std::string& settingsFile) {
  // FNV-1a of the settings file's path: the same saver, the same name.
  uint64_t hash = 14695981039346656037u;
  for (const unsigned char c : settingsFile) {
    hash = (hash ^ c) * 1099511628211u;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "vorelsaver-music-" + std::string(hex);
}

void StartBackgroundMusic(const TSaverSetting& settings, TMusicEnvironment& env) {
  if (!settings.PlayMusic || settings.MusicList.empty()) return;
  if (env.Output == moSoundDevice && !TakeMusicLock(env)) return;
  StopMusic();
  StartMusicList(settings.MusicList, settings.RandomMusic, settings.LoopMusic);
  PlayNextSong(env);
}

void StopBackgroundMusic() {
  ClearMusicList();
  StopMusic();
}
