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

bool IsSongFileName(const std::string& path) {
  const std::string ext = SongExtension(path);
  for (const char* song : SongExtensions)
    if (ext == song) return true;
  return false;
}

void PlayNextSong(TMusicEnvironment& env) {
  ChooseNextSong();
  const std::string file = MusicSet.CurrentFile;
  if (file.empty()) return;
  // A song that cannot start ends the music; the saver runs on.
  if (!FileExists(file)) {
    ReportFailure("PlaySong", file + ": no such file");
    return;
  }
  const std::string ext = SongExtension(file);
  if (ext == ".MP3") {
    PlayMpegSong(env, file);
  } else if (ext == ".WAV" || ext == ".MID") {
    PlayMciSong(env, file);
  } else {
    ReportFailure("PlaySong", file + ": not a song file (.mp3, .wav, .mid)");
  }
}

// Each player's end-of-song event starts the next song in the environment
// the player was made in.
void PlayMpegSong(TMusicEnvironment& env, const std::string& file) {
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
  } catch (...) {
    ReportCaughtFailure("PlaySong", file);
  }
}

void PlayMciSong(TMusicEnvironment& env, const std::string& file) {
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
  } catch (...) {
    ReportCaughtFailure("PlaySong", file);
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
