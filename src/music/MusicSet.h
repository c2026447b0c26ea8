// The playlist: a private copy of the music list, played in list order or at
// random, once or looping, each song on the player its extension picks. Every
// later song starts from the end-of-song event of the player that finished.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Random.h"
#include "music/MPEGPlayer.h"
#include "platform/EventLoop.h"
#include "platform/MediaPlayer.h"
#include "shell/Settings.h"
#include "system/ProcessLock.h"

struct TMyMusicSet {
  std::optional<TStringList> Songs;  // made by the first StartMusicList
  bool RandomOrder = false;
  bool LoopPlay = false;
  std::string CurrentFile;
  int32_t CurrentIndex = 0;
  int32_t PickCount = 0;
};

// Where the players send their sound: the sound device, or silent outputs
// paced by the event loop's clock (headless runs: tests, the companion tool).
enum TMusicOutput { moSoundDevice, moLoopClock };

// What the playlist needs from whoever plays the music (the full-screen
// form, tests): the loop its players run on and where they send their sound.
struct TMusicEnvironment {
  explicit TMusicEnvironment(TEventLoop& loop, TMusicOutput output = moSoundDevice)
      : Loop(loop), Output(output) {}

  TEventLoop& Loop;
  TMusicOutput Output;
  // Makes the MCI player when set; otherwise Output decides.
  std::function<std::unique_ptr<TMediaPlayer>()> MciPlayerFactory;
  // Called after a song has started, with its path and "mpeg" or "mci".
  std::function<void(const std::string& path, const std::string& player)> OnSongStarted;
  // On the sound device only one process of a saver plays (xscreensaver runs
  // one per monitor): the one that takes the lock of this name (MusicLockName)
  // and holds it here. Empty: no lock, this process plays.
  std::string MusicLockName;
  std::unique_ptr<TProcessLock> MusicLock;
};

// The full-screen window's music: the playlist, its players and where they
// play. A player is made with the first song of its kind and kept until the
// music goes; the MPEG player goes first.
class TBackgroundMusic {
 public:
  // Random orders draw from `random`, which outlives the music.
  TBackgroundMusic(TEventLoop& loop, TRandom& random, TMusicOutput output = moSoundDevice)
      : Env(loop, output), FRandom(random) {}
  ~TBackgroundMusic();
  TBackgroundMusic(const TBackgroundMusic&) = delete;
  TBackgroundMusic& operator=(const TBackgroundMusic&) = delete;

  // With PlayMusic on and a non-empty MusicList: stop whatever plays, start
  // the list with RandomMusic and LoopMusic, play the first song. Otherwise
  // nothing.
  void StartBackgroundMusic(const TSaverSetting& settings);
  // The close order: the list is emptied before the players stop, so that an
  // end-of-song report still pending, or one that stopping provokes, finds no
  // song to start.
  void StopBackgroundMusic();

  void StartMusicList(const TStringList& list, bool randomOrder, bool loop);
  // Starts the next song; a song that cannot start is skipped for the one
  // after it, and when every song of the list has failed in a row the music
  // ends for the run, reported once.
  void PlayNextSong();
  void StopMusic();
  void ClearMusicList();
  // Advances CurrentIndex and CurrentFile without playing.
  void ChooseNextSong();
  // Start one song; false (reported) when it cannot start.
  bool PlayMpegSong(const std::string& file);
  bool PlayMciSong(const std::string& file);

  [[nodiscard]] const TMyMusicSet& MusicSet() const { return FMusicSet; }
  [[nodiscard]] TMyMusicSet& MusicSet() { return FMusicSet; }
  [[nodiscard]] TMPEGPlayer* MpegPlayer() const { return FMpegPlayer.get(); }
  [[nodiscard]] TMediaPlayer* MciPlayer() const { return FMciPlayer.get(); }

  // Set before the first song: the players keep what they were made with.
  TMusicEnvironment Env;

 private:
  void StopMpegSong();
  void StopMciSong();
  void ReportStarted(const std::string& file, const char* player);
  bool StartSong(const std::string& file);
  bool TakeMusicLock();

  TRandom& FRandom;
  TMyMusicSet FMusicSet;
  std::unique_ptr<TMPEGPlayer> FMpegPlayer;
  std::unique_ptr<TMediaPlayer> FMciPlayer;
};

// The ".EXT" of a path, upper-cased (ASCII letters only); empty when the
// last dot comes before the last separator or there is none.
std::string SongExtension(const std::string& path);
// The extensions of the songs the saver plays, as SongExtension gives them.
inline constexpr const char* SongExtensions[] = {".MP3", ".WAV", ".MID"};
// True for a file SongExtension names as one of them.
[[nodiscard]] bool IsSongFileName(const std::string& path);

// The music lock's name for the saver whose settings file is `settingsFile`.
[[nodiscard]] std::string MusicLockName(const std::string& settingsFile);
