// The playlist: song choice, dispatch by extension, and whole runs on real
// players with silent outputs on a virtual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"
#include "base/Diagnostics.h"
#include "music/MusicSet.h"
#include "platform/headless/HeadlessLoop.h"

namespace {

// One record per song start: the file name only, since SetUp strips the directory; the player name
// the set reports; and the virtual tick count when it started. DebugList prints these records.
struct TStarted {
  std::string Path;
  std::string Player;
  uint64_t At;
};

// An MCI player that logs what the playlist asks of the real one.
class TRecordingMci : public TMediaPlayer {
 public:
  // Logs each call, then forwards it to the inner player. The inner player's notifications are
  // rerouted: each is logged, then passed on to this wrapper's OnNotify with the wrapper as
  // sender, so the playlist sees the player it was handed. The log is held by reference and must
  // outlive the wrapper.
  TRecordingMci(std::unique_ptr<TMediaPlayer> inner, std::vector<std::string>& log)
      : FInner(std::move(inner)), FLog(log) {
    FInner->OnNotify = [this](TMediaPlayer&, TMPNotifyValues v) {
      FLog.push_back("Notify " + std::to_string(v));
      // OnNotify is looked up on each notification, so a handler set after construction is still
      // reached.
      if (OnNotify) OnNotify(*this, v);
    };
  }
  void Open() override {
    FLog.push_back("Open " + std::filesystem::path(FileName).filename().string());
    // The playlist sets FileName on the wrapper, and the inner player has a FileName of its own,
    // so the name must be copied across before Open.
    FInner->FileName = FileName;
    FInner->Open();
  }
  void Play() override {
    FLog.push_back("Play");
    FInner->Play();
  }
  void Stop() override {
    FLog.push_back("Stop");
    FInner->Stop();
  }
  void Close() override {
    FLog.push_back("Close");
    FInner->Close();
  }
  [[nodiscard]] TMPModes Mode() const override {
    // Mode is logged as well, so a test's own Mode query appears in the expected logs. Logging
    // from a const method compiles because FLog is a reference.
    FLog.push_back("Mode");
    return FInner->Mode();
  }

 private:
  std::unique_ptr<TMediaPlayer> FInner;
  std::vector<std::string>& FLog;
};

class MusicSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeping only the file name lets tests compare names without caring where FixtureDir is.
    Music.Env.OnSongStarted = [this](const std::string& path, const std::string& player) {
      Started.push_back(
          {std::filesystem::path(path).filename().string(), player, Loop.TickCount()});
    };
  }
  void RecordMci() {
    // This changes only players the factory makes from now on, so tests call it before they start
    // any music.
    Music.Env.MciPlayerFactory = [this] {
      return std::make_unique<TRecordingMci>(CreateClockMediaPlayer(Loop), MciLog);
    };
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TStarted& s : Started) names.push_back(s.Path);
    return names;
  }
  std::string DebugList() const {
    std::string out;
    for (const TStarted& s : Started) out += " " + s.Path + "@" + std::to_string(s.At);
    return out;
  }
  // Tests that need real audio files skip when either sox or lame is missing.
  static bool Tools() { return HaveTool("sox") && HaveTool("lame"); }

  THeadlessLoop Loop;
  TRandom Random;
  // Loop and Random are declared before Music, so they are built before it and destroyed after it.
  TBackgroundMusic Music{Loop, Random, moLoopClock};
  std::vector<TStarted> Started;
  std::vector<std::string> MciLog;
};

// CurrentIndex after each of `picks` choices.
std::vector<int> Picks(TBackgroundMusic& music, int n, bool randomOrder, bool loop, int picks) {
  // Every entry has the same name, so only indices matter. Each call restarts the list, so calls
  // in one test do not share a pass.
  music.StartMusicList(TStringList(static_cast<size_t>(n), "song.mp3"), randomOrder, loop);
  std::vector<int> out;
  for (int i = 0; i < picks; ++i) {
    music.ChooseNextSong();
    out.push_back(music.MusicSet().CurrentIndex);
    // End of list and "no current file" must agree on every pick.
    EXPECT_EQ(music.MusicSet().CurrentFile.empty(), music.MusicSet().CurrentIndex == -1);
  }
  return out;
}

TEST_F(MusicSetTest, ListOrders) {
  // Three songs in order without looping give 0, 1, 2, then -1 for the end, and the next pick
  // starts a fresh pass at 0. With looping, 2 wraps to 0 and -1 never appears.
  EXPECT_EQ(Picks(Music, 3, false, false, 5), (std::vector<int>{0, 1, 2, -1, 0}));
  EXPECT_EQ(Picks(Music, 3, false, true, 7), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(Picks(Music, 1, false, false, 3), (std::vector<int>{0, -1, 0}));
  EXPECT_EQ(Picks(Music, 1, false, true, 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(MusicSetTest, RandomOrders) {
  for (const int n : {1, 3, 5}) {
    // Once through: n picks, then the end, then a new pass of n picks.
    const std::vector<int> once = Picks(Music, n, true, false, 2 * n + 2);
    for (int i = 0; i < 2 * n + 2; ++i) {
      const bool end = i == n || i == 2 * n + 1;
      if (end) {
        EXPECT_EQ(once[size_t(i)], -1) << n << " " << i;
      } else {
        EXPECT_TRUE(once[size_t(i)] >= 0 && once[size_t(i)] < n) << n << " " << i;
      }
    }
    // After a pick that reports the end, PickCount is left at -1.
    EXPECT_EQ(Music.MusicSet().PickCount, -1);
    for (const int index : Picks(Music, n, true, true, 10 * n))
      EXPECT_TRUE(index >= 0 && index < n) << n;
  }
}

TEST_F(MusicSetTest, NothingBeforeTheListStarts) {
  // Playing before any list has been started leaves the untouched state: no song list, and index
  // and count still 0.
  Music.PlayNextSong();
  EXPECT_FALSE(Music.MusicSet().Songs.has_value());
  EXPECT_EQ(Music.MusicSet().CurrentIndex, 0);
  EXPECT_EQ(Music.MusicSet().PickCount, 0);
  EXPECT_TRUE(Started.empty());
}

TEST_F(MusicSetTest, Extensions) {
  // The extension is upper-cased and taken from the last dot after the last '\\' or '/'. A dot in
  // a directory name does not count, a name that is only an extension still counts, and a trailing
  // dot gives ".".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"song.mp3", ".MP3"},   {"song.Mp3", ".MP3"},   {"C:\\music\\x.MID", ".MID"},
      {"c:song.wav", ".WAV"}, {"a.b\\song", ""},      {"a.b/song", ""},
      {"song", ""},           {"song.midi", ".MIDI"}, {"x.tar.wAv", ".WAV"},
      {"dir\\.mp3", ".MP3"},  {"song.", "."},
  };
  for (const auto& [path, ext] : cases) EXPECT_EQ(SongExtension(path), ext) << path;
}

TEST_F(MusicSetTest, DispatchByExtensionInAnyCase) {
  if (!Tools()) GTEST_SKIP() << "sox and lame make the songs";
  // There is one real file per format. Each case copies the one matching its extension, so the
  // contents always agree with the name.
  const std::string mp3 = MakeMp3("any.mp3", 200, 440);
  const std::string wav = MakeTone("any.wav", 200, 440);
  const std::string mid = MakeMidi("any.mid", 200);
  // The "dir.x/noext" case needs this directory to exist before copy_file.
  std::filesystem::create_directories(FixtureDir() + "/dir.x");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.mp3", "mpeg"}, {"b.Mp3", "mpeg"}, {"c.MP3", "mpeg"},
      {"d.mid", "mci"},  {"e.MID", "mci"},  {"f.wav", "mci"},
      {"g.mp2", ""},     {"h.midi", ""},    {"dir.x/noext", ""},
  };
  for (const auto& [name, player] : cases) {
    const std::string path = FixtureDir() + "/" + name;
    const std::string ext = SongExtension(name);
    // "g.mp2" gets MP3 data and "h.midi" gets MIDI data, so refusing them shows that dispatch goes
    // by the exact extension, not by the contents.
    const std::string& source = ext.starts_with(".MP") ? mp3 : ext == ".WAV" ? wav : mid;
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    // Each case starts from an empty record and ends with StopMusic, so one case's song cannot
    // show up in the next.
    Started.clear();
    Music.StartMusicList({path}, false, false);
    Music.PlayNextSong();
    if (player.empty()) {
      EXPECT_TRUE(Started.empty()) << name;
    } else {
      ASSERT_EQ(Started.size(), 1u) << name;
      EXPECT_EQ(Started[0].Player, player) << name;
    }
    Music.StopMusic();
  }
}

TEST_F(MusicSetTest, FourOrdersOnShortSongs) {
  if (!Tools()) GTEST_SKIP() << "sox makes the songs";
  const std::string a = MakeTone("order-a.wav", 200, 440);
  const std::string b = MakeTone("order-b.wav", 200, 660);
  struct TCase {
    bool Random;
    bool Loop;
    bool Ends;
  };
  for (const TCase c : {TCase{false, false, true}, TCase{false, true, false},
                        TCase{true, false, true}, TCase{true, true, false}}) {
    Started.clear();
    // Each combination plays two 200 ms songs for 3000 ms of virtual time.
    Music.StartMusicList({a, b}, c.Random, c.Loop);
    Music.PlayNextSong();
    Loop.Advance(3000);
    const std::vector<std::string> names = Names();
    if (c.Ends) {
      // A list that does not loop plays each song once. In random order only the count is checked.
      ASSERT_EQ(names.size(), 2u) << c.Random << DebugList();
      if (!c.Random) {
        EXPECT_EQ(names, (std::vector<std::string>{"order-a.wav", "order-b.wav"}));
      }
      EXPECT_EQ(Music.MusicSet().CurrentIndex, -1);
    } else {
      // 200 ms songs for 3 s: a dozen or so, one after another.
      EXPECT_GE(names.size(), 12u) << c.Random;
      if (!c.Random) {
        // Looping in order alternates a, b, a, b from the first start.
        for (size_t i = 0; i < names.size(); ++i) {
          EXPECT_EQ(names[i], i % 2 ? "order-b.wav" : "order-a.wav");
        }
      }
    }
    // As the window closes: a stopped song's late report finds no list.
    Music.StopBackgroundMusic();
    // The 100 ms lets any late end report arrive after the list is gone, before the next case
    // starts.
    Loop.Advance(100);
  }
}

TEST_F(MusicSetTest, SongsFollowEachOtherOnTheVirtualClock) {
  if (!Tools()) GTEST_SKIP() << "sox and lame make the songs";
  RecordMci();
  const TStringList list = {MakeMp3("seq1.mp3", 2000, 440), MakeTone("seq2.WAV", 2000, 550),
                            MakeMidi("seq3.Mid", 500), MakeMp3("seq4.Mp3", 1000, 660)};
  TSaverSetting settings;
  settings.MusicList = list;
  Music.StartBackgroundMusic(settings);
  // The first MP3 ends at 2000 and the WAV at 4010. The further 1500 ms reach 5510, past the 500
  // ms MIDI, with the last MP3 playing.
  Loop.Advance(2000 + 2010);
  // The MIDI device stays open, idle, while the next MP3 plays.
  Loop.Advance(1500);
  ASSERT_EQ(Started.size(), 4u) << DebugList();
  // The MCI device reports stopped, not closed, after its MIDI song.
  EXPECT_EQ(Music.MciPlayer()->Mode(), mpStopped);
  EXPECT_EQ(Music.MpegPlayer()->GetPlayerMode(), MPEGDLL_MODE_PLAYING);
  Loop.Advance(5000);
  ASSERT_EQ(Names(), (std::vector<std::string>{"seq1.mp3", "seq2.WAV", "seq3.Mid", "seq4.Mp3"}));
  EXPECT_EQ(Started[0].Player, "mpeg");
  EXPECT_EQ(Started[1].Player, "mci");
  EXPECT_EQ(Started[2].Player, "mci");
  EXPECT_EQ(Started[3].Player, "mpeg");
  // A two-second MP3 ends after two seconds, seen by the 1000 ms poll; a
  // two-second WAV after two seconds and one 10 ms poll.
  EXPECT_EQ(Started[0].At, 0u);
  EXPECT_EQ(Started[1].At, 2000u);
  EXPECT_EQ(Started[2].At, 4010u);
  // The MIDI starts at 4010 and lasts 500 ms. The next start must fall within 500 to 1500 ms of
  // it.
  EXPECT_GE(Started[3].At, Started[2].At + 500);
  EXPECT_LE(Started[3].At, Started[2].At + 1500);
  // WAV then MIDI on one control: each song closes the device before opening
  // (the mode query is this test's own).
  const std::vector<std::string> expected = {"Close",    "Open seq2.WAV", "Play",
                                             "Notify 0", "Close",         "Open seq3.Mid",
                                             "Play",     "Notify 0",      "Mode"};
  EXPECT_EQ(MciLog, expected);
  // The fourth song ended a list that does not loop, so the index marks the end.
  EXPECT_EQ(Music.MusicSet().CurrentIndex, -1);
}

// A song that cannot start is skipped for the next one; a list whose every
// song fails in a row ends the music, reported once, also when it loops.
TEST_F(MusicSetTest, BadSongsAreSkipped) {
  if (!Tools()) GTEST_SKIP() << "sox makes the songs";
  const std::string good = MakeTone("skip-good.wav", 300, 440);
  const std::string good2 = MakeMp3("skip-good2.mp3", 1000, 550);
  const std::string missing = FixtureDir() + "/absent.wav";
  // These files cannot start for different reasons: one is missing, one is filler bytes, one is a
  // WAV cut short, and one has an extension no player takes.
  const std::string garbage = MakeFile("skip-garbage.mp3", std::string(4000, 'g'));
  const std::string header = MakeFile("skip-header.wav", "RIFF----WAVEfmt ");
  const std::string unknown = MakeFile("skip-notes.ogg", "OggS");
  struct TCase {
    const char* Name;
    TStringList List;
    bool Random, LoopPlay;
    // Played is compared as a prefix of the starts, because looping cases go on starting songs.
    std::vector<std::string> Played;  // the first songs started, in order
    size_t MinPlayed;                 // songs started in all
    int EndReports;                   // "none of the songs" reports
  } cases[] = {
      {"bad songs between good ones",
       {missing, good, garbage, header, unknown, good2},
       false,
       false,
       {"skip-good.wav", "skip-good2.mp3"},
       2,
       0},
      {"a looping list goes on past its bad songs",
       {good, garbage, missing},
       false,
       true,
       {"skip-good.wav", "skip-good.wav", "skip-good.wav"},
       10,
       0},
      {"random order, looping, one good song among bad ones",
       {garbage, missing, header, good, unknown},
       true,
       true,
       {"skip-good.wav", "skip-good.wav"},
       10,
       0},
      {"every song bad, once", {garbage, missing, header}, false, false, {}, 0, 1},
      {"every song bad, looping", {garbage, missing, header, unknown}, false, true, {}, 0, 1},
      {"every song bad, random and looping", {garbage, missing, header}, true, true, {}, 0, 1},
  };
  int endReports = 0;
  // Only the end-of-music report, whose text includes "songs can be played", is counted. Reports
  // about single songs are ignored.
  SetFailureSink([&](std::string_view, std::string_view reason) {
    if (reason.find("songs can be played") != std::string_view::npos) ++endReports;
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Started.clear();
    endReports = 0;
    Music.StartMusicList(c.List, c.Random, c.LoopPlay);
    Music.PlayNextSong();
    // Five virtual seconds give a 300 ms looping song time to start well over ten times.
    Loop.Advance(5000);
    const std::vector<std::string> names = Names();
    // This is an ASSERT so that slicing the names by Played.size() below never reads past the end.
    ASSERT_GE(names.size(), c.Played.size()) << DebugList();
    EXPECT_GE(names.size(), c.MinPlayed) << DebugList();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.Played.size()), c.Played)
        << DebugList();
    EXPECT_EQ(endReports, c.EndReports);
    if (c.EndReports > 0) {
      // Ended for the run: nothing more starts, nothing more is reported.
      EXPECT_TRUE(Music.MusicSet().Songs->empty());
      Music.PlayNextSong();
      Loop.Advance(1000);
      EXPECT_EQ(endReports, c.EndReports);
    }
    Music.StopMusic();
    // Stopping, clearing and a short advance put the set back to a blank state for the next case.
    Music.ClearMusicList();
    Loop.Advance(100);
  }
  // Restoring the default sink keeps later tests from calling into this test's lambda.
  SetFailureSink(nullptr);
}

// A song that cannot start is reported with its path and why; a list of one
// such song then ends the music with one report more.
TEST_F(MusicSetTest, SongsThatCannotStartAreReported) {
  struct TCase {
    const char* Name;
    std::string Path;
    std::string Reason;  // found after "path: "; empty: no report
  };
  const TCase cases[] = {
      {"missing", FixtureDir() + "/absent.wav", "no such file"},
      {"not a song", MakeFile("notes.ogg", "OggS"), "not a song file"},
      {"broken WAV", MakeFile("broken.wav", "RIFF----WAVE"), ""},
  };
  std::vector<std::pair<std::string, std::string>> reports;
  SetFailureSink([&](std::string_view where, std::string_view reason) {
    reports.emplace_back(where, reason);
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    reports.clear();
    Music.StartMusicList({c.Path}, false, false);
    Music.PlayNextSong();
    Loop.Advance(1000);
    EXPECT_TRUE(Started.empty());
    // Each case gives exactly two reports: first the song's own failure, then the end of a
    // one-song list.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].second, "none of the 1 songs can be played; the music ends");
    EXPECT_EQ(reports[0].first, "PlaySong");
    const std::string& reason = reports[0].second;
    EXPECT_TRUE(reason.starts_with(c.Path + ": ")) << reason;
    // The text after "path: " must be at least three characters long.
    EXPECT_GT(reason.size(), c.Path.size() + 4) << reason;
    // With an empty Reason, find succeeds at the path's length, so only the prefix and length
    // checks bind that case.
    EXPECT_NE(reason.find(c.Reason, c.Path.size()), std::string::npos) << reason;
    // Playing again past the end adds no third report.
    Music.PlayNextSong();  // past the end of the list
    EXPECT_EQ(reports.size(), 2u);
  }
  SetFailureSink(nullptr);
}

TEST_F(MusicSetTest, ClosingWhileAWavPlaysStartsNothingMore) {
  if (!Tools()) GTEST_SKIP() << "sox makes the songs";
  RecordMci();
  TSaverSetting settings;
  settings.MusicList = {MakeTone("close1.wav", 1000, 440), MakeTone("close2.wav", 1000, 550)};
  settings.LoopMusic = true;
  Music.StartBackgroundMusic(settings);
  // 300 ms in, the first one-second WAV is still playing.
  Loop.Advance(300);
  MciLog.clear();
  Music.StopBackgroundMusic();
  Loop.Advance(5000);
  // Stopping provokes an aborted notification; it finds an empty list.
  EXPECT_EQ(MciLog, (std::vector<std::string>{"Mode", "Stop", "Close", "Notify 2"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"close1.wav"}));
  // Stopping empties the list, so the aborted notification cannot start close2.wav even though the
  // list loops.
  EXPECT_TRUE(Music.MusicSet().Songs->empty());
  EXPECT_EQ(Music.MusicSet().CurrentIndex, -1);
}

TEST_F(MusicSetTest, StopMusicWhileNothingPlays) {
  // StopMusic on a set that has never played makes no player.
  Music.StopMusic();  // no player yet: nothing to ask
  EXPECT_EQ(Music.MciPlayer(), nullptr);
  if (!Tools()) GTEST_SKIP() << "sox makes the songs";
  RecordMci();
  Music.StartMusicList({MakeTone("idle.wav", 200, 440)}, false, false);
  Music.PlayNextSong();
  Loop.Advance(1000);
  MciLog.clear();
  // The song has ended by now. The stale name checks that StopMusic clears CurrentFile even when
  // only a Mode query reaches the device.
  Music.MusicSet().CurrentFile = "leftover";
  Music.StopMusic();
  EXPECT_EQ(MciLog, (std::vector<std::string>{"Mode"}));
  EXPECT_TRUE(Music.MusicSet().CurrentFile.empty());
  EXPECT_EQ(Music.MusicSet().CurrentIndex, -1);
}

TEST_F(MusicSetTest, BackgroundMusicNeedsSettingAndSongs) {
  TSaverSetting settings;
  // Neither setting is enough on its own: playing with an empty list, or a list with playing
  // turned off, both leave the set untouched.
  settings.PlayMusic = true;  // with an empty list
  Music.StartBackgroundMusic(settings);
  settings.PlayMusic = false;
  settings.MusicList = {"/music/a.mp3"};
  Music.StartBackgroundMusic(settings);
  EXPECT_FALSE(Music.MusicSet().Songs.has_value());
  EXPECT_EQ(Music.MusicSet().CurrentIndex, 0);
}

}  // namespace
