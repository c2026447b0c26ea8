#include "music/MusicSet.h"

#include "base/Diagnostics.h"
#include "base/Random.h"
#include "system/Files.h"

TMyMusicSet MusicSet;
std::unique_ptr<TMPEGPlayer> MpegPlayer;
std::unique_ptr<TMciPlayer> MciPlayer;

namespace {

void ReportStarted(const TMusicEnvironment& env, const std::string& file, const char* player) {
  if (env.OnSongStarted) env.OnSongStarted(file, player);
}

void StopMpegSong() {
  try {
    if (MpegPlayer && MpegPlayer->GetPlayerMode() == MPEGDLL_MODE_PLAYING) {
      MpegPlayer->Stop();
      MpegPlayer->Close();
    }
  } catch (...) {
    ReportCaughtFailure("StopSong");
  }
}

void StopMciSong() {
  try {
    if (MciPlayer && MciPlayer->Mode() == mpPlaying) {
      MciPlayer->Stop();
      MciPlayer->Close();
    }
  } catch (...) {
    ReportCaughtFailure("StopSong");
  }
}

}  // namespace

void StartMusicList(const TStringList& list, bool randomOrder, bool loop) {
  MusicSet.Songs = list;
  MusicSet.RandomOrder = randomOrder;
  MusicSet.LoopPlay = loop;
  Randomize();
  MusicSet.CurrentFile.clear();
  MusicSet.CurrentIndex = -1;
  MusicSet.PickCount = -1;
}

void ChooseNextSong() {
  TMyMusicSet& m = MusicSet;
  m.CurrentFile.clear();
  if (!m.Songs || m.Songs->empty()) return;
  const auto n = static_cast<int32_t>(m.Songs->size());
  if (m.RandomOrder) {
    ++m.PickCount;
    m.CurrentIndex = !m.LoopPlay && m.PickCount >= n ? -1 : Random(n);
  } else if (m.CurrentIndex == -1) {
    m.CurrentIndex = 0;
  } else if (++m.CurrentIndex >= n) {
    m.CurrentIndex = m.LoopPlay ? 0 : -1;
  }
  if (m.CurrentIndex != -1) {
    m.CurrentFile = (*m.Songs)[static_cast<size_t>(m.CurrentIndex)];
  } else {
    m.PickCount = -1;
  }
}

std::string SongExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t sep = path.find_last_of("\\/:");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return ext;
}

namespace {

// Starts `file` on the player its extension picks; false when it cannot.
bool StartSong(TMusicEnvironment& env, const std::string& file) {
  if (!FileExists(file)) {
    ReportFailure("PlaySong", file + ": no such file");
    return false;
  }
  const std::string ext = SongExtension(file);
  if (ext == ".MP3") return PlayMpegSong(env, file);
  if (ext == ".WAV" || ext == ".MID") return PlayMciSong(env, file);
  ReportFailure("PlaySong", file + ": not a song file (.mp3, .wav, .mid)");
  return false;
}

}  // namespace

void PlayNextSong(TMusicEnvironment& env) {
  // A song that cannot start is skipped for the next one. When every song of
  // the list has failed in a row, the music ends for the run, reported once:
  // a looping list of bad songs would otherwise spin.
  std::vector<bool> failed;
  size_t failures = 0;
  for (;;) {
    ChooseNextSong();
    const std::string file = MusicSet.CurrentFile;
    if (file.empty()) return;
    const size_t n = MusicSet.Songs->size();
    const auto index = static_cast<size_t>(MusicSet.CurrentIndex);
    if (failed.size() != n) failed.assign(n, false);
    // A random pick of a song that has just failed is not tried again.
    if (failed[index]) continue;
    if (StartSong(env, file)) return;
    failed[index] = true;
    if (++failures == n) {
      ReportFailure("PlaySong",
                    "none of the " + std::to_string(n) + " songs can be played; the music ends");
      ClearMusicList();
      return;
    }
  }
}

// Each player's end-of-song event starts the next song in the environment
// the player was made in.
bool PlayMpegSong(TMusicEnvironment& env, const std::string& file) {
  try {
    if (!MpegPlayer) {
      MpegPlayer = std::make_unique<TMPEGPlayer>(env.Loop);
      TMPEGPlayer& p = *MpegPlayer;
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
      p.OnPlayEnd = [&env](TMPEGPlayer&) { PlayNextSong(env); };
      if (env.Output == moLoopClock) p.Clock = &env.Loop;
      p.LoadDecoder();
    }
    MpegPlayer->SetStreamName(file);
    MpegPlayer->Open();
    MpegPlayer->Play();
    ReportStarted(env, file, "mpeg");
    return true;
  } catch (...) {
    ReportCaughtFailure("PlaySong", file);
    return false;
  }
}

bool PlayMciSong(TMusicEnvironment& env, const std::string& file) {
  try {
    if (!MciPlayer) {
      if (env.MciPlayerFactory) {
        MciPlayer = env.MciPlayerFactory();
      } else if (env.Output == moLoopClock) {
        MciPlayer = CreateClockMciPlayer(env.Loop);
      } else {
        MciPlayer = CreateDeviceMciPlayer(env.Loop);
      }
      MciPlayer->OnNotify = [&env](TMciPlayer&, TMciNotifyValue) { PlayNextSong(env); };
    }
    MciPlayer->Close();
    MciPlayer->FileName = file;
    MciPlayer->Open();
    MciPlayer->Play();
    ReportStarted(env, file, "mci");
    return true;
  } catch (...) {
    ReportCaughtFailure("PlaySong", file);
    return false;
  }
}

void StopMusic() {
  StopMpegSong();
  StopMciSong();
  MusicSet.CurrentFile.clear();
}

void ClearMusicList() {
  if (MusicSet.Songs) MusicSet.Songs->clear();
  MusicSet.CurrentFile.clear();
  MusicSet.CurrentIndex = -1;
  MusicSet.PickCount = -1;
}

void FinalizeMusic() {
  MpegPlayer.reset();
  MciPlayer.reset();
  MusicSet = TMyMusicSet{};
}
