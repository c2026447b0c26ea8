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
// Read when a player is created.
enum TMusicOutput { moSoundDevice, moLoopClock };
extern TMusicOutput MusicOutput;

// Makes the MCI player when set; otherwise MusicOutput decides.
extern std::function<std::unique_ptr<TMciPlayer>()> MciPlayerFactory;

// Called after a song has started, with its path and "mpeg" or "mci".
extern std::function<void(const std::string& path, const std::string& player)> OnSongStarted;

void StartMusicList(const TStringList& list, bool randomOrder, bool loop);
void PlayNextSong();
void StopMusic();
void ClearMusicList();
// Advances CurrentIndex and CurrentFile without playing.
void ChooseNextSong();
void PlayMpegSong(const std::string& file);
void PlayMciSong(const std::string& file);

// The ".EXT" of a path, upper-cased (ASCII letters only); empty when the
// last dot comes before the last separator or there is none.
std::string SongExtension(const std::string& path);

// Destroys the players (the MPEG player first) and returns the playlist to
// its state at process start. Call before the event loop goes away.
void FinalizeMusic();
