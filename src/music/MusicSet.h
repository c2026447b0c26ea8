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

#include "music/MPEGPlayer.h"
#include "platform/EventLoop.h"
#include "platform/MciPlayer.h"

using TStringList = std::vector<std::string>;

struct TMyMusicSet {
  std::optional<TStringList> Songs;  // created by the first StartMusicList
  bool RandomOrder = false;
  bool LoopPlay = false;
  std::string CurrentFile;
  int32_t CurrentIndex = 0;
  int32_t PickCount = 0;
};

extern TMyMusicSet MusicSet;
// Created on the first song of their kind and kept until FinalizeMusic.
extern std::unique_ptr<TMPEGPlayer> MpegPlayer;
extern std::unique_ptr<TMciPlayer> MciPlayer;

// Where the players send their sound: the sound device, or silent outputs
// paced by the event loop's clock (headless runs: tests, the companion tool).
enum TMusicOutput { moSoundDevice, moLoopClock };

// What the playlist needs from whoever plays the music (the full-screen
// form, the companion tool, tests): the loop its players run on and where
// they send their sound. A player is made in the environment of the first
// song of its kind and keeps it, for its end-of-song events too, until
// FinalizeMusic, so the environment must outlive the players.
struct TMusicEnvironment {
  explicit TMusicEnvironment(TEventLoop& loop, TMusicOutput output = moSoundDevice)
      : Loop(loop), Output(output) {}

  TEventLoop& Loop;
  TMusicOutput Output;
  // Makes the MCI player when set; otherwise Output decides.
  std::function<std::unique_ptr<TMciPlayer>()> MciPlayerFactory;
  // Called after a song has started, with its path and "mpeg" or "mci".
  std::function<void(const std::string& path, const std::string& player)> OnSongStarted;
};

void StartMusicList(const TStringList& list, bool randomOrder, bool loop);
void PlayNextSong(TMusicEnvironment& env);
void StopMusic();
void ClearMusicList();
// Advances CurrentIndex and CurrentFile without playing.
void ChooseNextSong();
void PlayMpegSong(TMusicEnvironment& env, const std::string& file);
void PlayMciSong(TMusicEnvironment& env, const std::string& file);

// The ".EXT" of a path, upper-cased (ASCII letters only); empty when the
// last dot comes before the last separator or there is none.
std::string SongExtension(const std::string& path);
// The extensions of the songs the saver plays, as SongExtension gives them.
inline constexpr const char* SongExtensions[] = {".MP3", ".WAV", ".MID"};
// True for a file SongExtension names as one of them.
[[nodiscard]] bool IsSongFileName(const std::string& path);

// Destroys the players (the MPEG player first) and returns the playlist to
// its state at process start. Call before the event loop goes away.
void FinalizeMusic();
