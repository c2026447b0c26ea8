/*
 * Runs the saver's background music. StartBackgroundMusic takes the per-saver lock when needed,
 * loads the playlist and starts a song. StartSong checks each song and sends it by extension to
 * the MPEG or MCI player, whose end event calls PlayNextSong. FMusicSet holds the list position
 * these calls share, and ClearMusicList empties it so later end events find nothing to play.
 */
#include "music/MusicSet.h"

#include <cstdint>
#include <cstdio>

#include "base/Diagnostics.h"
#include "system/Files.h"

// Explicit resets fix the order; left to the members' reverse declaration order, the MCI player
// would be destroyed first.
TBackgroundMusic::~TBackgroundMusic() {
  // The MPEG player goes first, as it always has.
  FMpegPlayer.reset();
  FMciPlayer.reset();
}

void TBackgroundMusic::StartBackgroundMusic(const TSaverSetting& settings) {
  if (!settings.PlayMusic || settings.MusicList.empty()) return;
  // Only the sound device needs the lock. A process that does not get it returns before StopMusic,
  // leaving its players as they are.
  if (Env.Output == moSoundDevice && !TakeMusicLock()) return;
  StopMusic();
  StartMusicList(settings.MusicList, settings.RandomMusic, settings.LoopMusic);
  PlayNextSong();
}

void TBackgroundMusic::StopBackgroundMusic() {
  ClearMusicList();
  StopMusic();
}

// True when this process may play: it holds the saver's lock, or there is no
// place for one (then every process plays, as before there was a lock).
bool TBackgroundMusic::TakeMusicLock() {
  // A lock this process already holds counts as taken, so later starts do not try again.
  if (Env.MusicLock || Env.MusicLockName.empty()) return true;
  TLockResult lock = TryProcessLock(Env.MusicLockName);
  switch (lock.State) {
    case lsAcquired:
      Env.MusicLock = std::move(lock.Lock);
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

void TBackgroundMusic::ReportStarted(const std::string& file, const char* player) {
  if (Env.OnSongStarted) Env.OnSongStarted(file, player);
}

void TBackgroundMusic::StopMpegSong() {
  try {
    // Stop and Close run only in the playing mode. A failure is reported, not thrown, so StopMusic
    // always goes on to the MCI player.
    if (FMpegPlayer && FMpegPlayer->GetPlayerMode() == MPEGDLL_MODE_PLAYING) {
      FMpegPlayer->Stop();
      FMpegPlayer->Close();
    }
  } catch (...) {
    ReportCaughtFailure("StopSong");
  }
}

void TBackgroundMusic::StopMciSong() {
  try {
    if (FMciPlayer && FMciPlayer->Mode() == mpPlaying) {
      FMciPlayer->Stop();
      FMciPlayer->Close();
    }
  } catch (...) {
    ReportCaughtFailure("StopSong");
  }
}

void TBackgroundMusic::StartMusicList(const TStringList& list, bool randomOrder, bool loop) {
  FMusicSet.Songs = list;
  FMusicSet.RandomOrder = randomOrder;
  FMusicSet.LoopPlay = loop;
  FRandom.Randomize();
  FMusicSet.CurrentFile.clear();
  FMusicSet.CurrentIndex = -1;
  FMusicSet.PickCount = -1;
}

void TBackgroundMusic::ChooseNextSong() {
  TMyMusicSet& m = FMusicSet;
  m.CurrentFile.clear();
  if (!m.Songs || m.Songs->empty()) return;
  const auto n = static_cast<int32_t>(m.Songs->size());
  // Random order counts picks in PickCount. With n = 3 and no loop, the calls that raise it to 0,
  // 1 and 2 draw an index, and repeats are possible. The call that raises it to 3 gives -1. A
  // looping list draws without end.
  if (m.RandomOrder) {
    ++m.PickCount;
    m.CurrentIndex = !m.LoopPlay && m.PickCount >= n ? -1 : FRandom.Next(n);
  } else if (m.CurrentIndex == -1) {
    m.CurrentIndex = 0;
  } else if (++m.CurrentIndex >= n) {
    m.CurrentIndex = m.LoopPlay ? 0 : -1;
  }
  if (m.CurrentIndex != -1) {
    m.CurrentFile = (*m.Songs)[static_cast<size_t>(m.CurrentIndex)];
  } else {
    // The next call then starts a new round: PickCount begins again at 0, and list order restarts
    // at index 0.
    m.PickCount = -1;
  }
}

std::string SongExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t sep = path.find_last_of("\\/:");
  // For "music.d/song", the last dot (5) comes before the last separator (7), so there is no
  // extension. For "a/b.mp3", the result is ".MP3". A drive colon counts as a separator.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return ext;
}

bool IsSongFileName(const std::string& path) {
  const std::string ext = SongExtension(path);
  for (const char* song : SongExtensions)
    if (ext == song) return true;
  return false;
}

bool TBackgroundMusic::StartSong(const std::string& file) {
  // Only plain files reach the players: a named pipe would stall them for good.
  if (const std::string problem = FileReadProblem(file); !problem.empty()) {
    ReportFailure("PlaySong", file + ": " + problem);
    return false;
  }
  const std::string ext = SongExtension(file);
  if (ext == ".MP3") return PlayMpegSong(file);
  if (ext == ".WAV" || ext == ".MID") return PlayMciSong(file);
  ReportFailure("PlaySong", file + ": not a song file (.mp3, .wav, .mid)");
  return false;
}

void TBackgroundMusic::PlayNextSong() {
  // A looping list of bad songs would otherwise spin.
  std::vector<bool> failed;
  size_t failures = 0;
  for (;;) {
    ChooseNextSong();
    const std::string file = FMusicSet.CurrentFile;
    // An empty file means the list has ended or is empty or missing, and the music stops without a
    // report. This also keeps the Songs dereference below from running on a missing list.
    if (file.empty()) return;
    const size_t n = FMusicSet.Songs->size();
    const auto index = static_cast<size_t>(FMusicSet.CurrentIndex);
    // Each failing song is marked and never retried, so failures counts distinct songs. failures
    // == n therefore means every song failed within this call.
    if (failed.size() != n) failed.assign(n, false);
    // A random pick of a song that has just failed is not tried again.
    if (failed[index]) continue;
    if (StartSong(file)) return;
    failed[index] = true;
    if (++failures == n) {
      ReportFailure("PlaySong",
                    "none of the " + std::to_string(n) + " songs can be played; the music ends");
      ClearMusicList();
      return;
    }
  }
}

// Each player's end-of-song event starts the next song.
bool TBackgroundMusic::PlayMpegSong(const std::string& file) {
  try {
    if (!FMpegPlayer) {
      FMpegPlayer = std::make_unique<TMPEGPlayer>(Env.Loop);
      TMPEGPlayer& p = *FMpegPlayer;
      p.Seekable = false;
      p.FromStream = false;
      p.SetPlayerPriority(TPlayPriority::Normal);
      p.UseTimer = true;
      p.SetTimerFreq(1000);
      p.AutoPlay = false;
      p.SetOutputDevice(TOutputDevice::wavemapper);
      p.StartPos = 0;
      p.EndPos = 0;
      p.PathToDLL.clear();
      // The end event starts the next song on this object, which owns the player and destroys it.
      p.OnPlayEnd = [this](TMPEGPlayer&) { PlayNextSong(); };
      // Clock must be set before LoadDecoder for the clock-paced output to take effect.
      if (Env.Output == moLoopClock) p.Clock = &Env.Loop;
      p.LoadDecoder();
    }
    FMpegPlayer->SetStreamName(file);
    FMpegPlayer->Open();
    FMpegPlayer->Play();
    ReportStarted(file, "mpeg");
    return true;
  } catch (...) {
    ReportCaughtFailure("PlaySong", file);
    return false;
  }
}

bool TBackgroundMusic::PlayMciSong(const std::string& file) {
  try {
    if (!FMciPlayer) {
      if (Env.MciPlayerFactory) {
        FMciPlayer = Env.MciPlayerFactory();
      } else if (Env.Output == moLoopClock) {
        FMciPlayer = CreateClockMediaPlayer(Env.Loop);
      } else {
        FMciPlayer = CreateDeviceMediaPlayer(Env.Loop);
      }
      FMciPlayer->OnNotify = [this](TMediaPlayer&, TMPNotifyValues) { PlayNextSong(); };
    }
    FMciPlayer->Close();
    FMciPlayer->FileName = file;
    FMciPlayer->Open();
    FMciPlayer->Play();
    ReportStarted(file, "mci");
    return true;
  } catch (...) {
    ReportCaughtFailure("PlaySong", file);
    return false;
  }
}

void TBackgroundMusic::StopMusic() {
  StopMpegSong();
  StopMciSong();
  FMusicSet.CurrentFile.clear();
}

void TBackgroundMusic::ClearMusicList() {
  // Songs stays engaged but empty, so ChooseNextSong returns no file and pending end events start
  // nothing.
  if (FMusicSet.Songs) FMusicSet.Songs->clear();
  FMusicSet.CurrentFile.clear();
  FMusicSet.CurrentIndex = -1;
  FMusicSet.PickCount = -1;
}

std::string MusicLockName(const std::string& settingsFile) {
  // FNV-1a of the settings file's path: the same saver, the same name.
  uint64_t hash = 14695981039346656037u;
  for (const unsigned char c : settingsFile) hash = (hash ^ c) * 1099511628211u;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "vorelsaver-music-" + std::string(hex);
}
