// The WAV and MIDI player: one notification for every play that was started,
// on the sound device (SDL's disk driver standing in for a sound card; MCI on
// Windows) and on the silent output paced by the virtual clock.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "Fixtures.h"
#include "base/Diagnostics.h"
#include "common/TestSupport.h"
#include "platform/MediaPlayer.h"
#include "platform/headless/HeadlessLoop.h"

namespace {

class MciPlayerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Player.reset();
    UnsetEnvironment("SDL_AUDIODRIVER");
    UnsetEnvironment("SDL_DISKAUDIOFILE");
  }
  void Use(std::unique_ptr<TMediaPlayer> player) {
    Player = std::move(player);
    Player->OnNotify = [this](TMediaPlayer& sender, TMPNotifyValues value) {
      EXPECT_EQ(&sender, Player.get());
      Notes.push_back(value);
      NotedAt.push_back(Loop.TickCount());
    };
  }
  // Lets the real-time device play while the loop's clock keeps pace.
  // On Windows the device's notify messages go to a window of this thread.
  void RunRealTime(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
#if defined(_WIN32)
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
#endif
      Loop.Advance(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  THeadlessLoop Loop;
  std::unique_ptr<TMediaPlayer> Player;
  std::vector<TMPNotifyValues> Notes;
  std::vector<uint64_t> NotedAt;
};

TEST_F(MciPlayerTest, OpenFailures) {
  Use(CreateClockMediaPlayer(Loop));
  const std::vector<std::string> bad = {
      FixtureDir() + "/absent.wav",
      FixtureDir() + "/absent.mid",
      MakeFile("garbage.wav", "RIFF1234WAVEjunk"),
      MakeFile("garbage.mid", "not a midi file"),
      MakeFile("song.mp3", "ID3"),  // no device for this type here
  };
  for (const std::string& file : bad) {
    Player->FileName = file;
    EXPECT_THROW(Player->Open(), TMediaPlayerError) << file;
    EXPECT_EQ(Player->Mode(), mpNotReady) << file;
    Player->Play();  // nothing open: nothing happens
  }
  Player->Close();
  Loop.Advance(1000);
  EXPECT_TRUE(Notes.empty());
}

TEST_F(MciPlayerTest, OneNotificationPerPlayOnTheClock) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox makes the songs";
  Use(CreateClockMediaPlayer(Loop));
  Player->FileName = MakeTone("clock.wav", 500, 440);
  Player->Open();
  EXPECT_EQ(Player->Mode(), mpStopped);
  Player->Play();
  EXPECT_EQ(Player->Mode(), mpPlaying);
  Loop.Advance(490);
  EXPECT_TRUE(Notes.empty());
  Loop.Advance(5000);
  EXPECT_EQ(Notes, (std::vector<TMPNotifyValues>{nvSuccessful}));
  EXPECT_EQ(NotedAt, (std::vector<uint64_t>{510}));
  EXPECT_EQ(Player->Mode(), mpStopped);

  Player->Play();  // played through: from the start again
  Player->Play();  // replaces the play just started
  Loop.Advance(200);
  Player->Stop();
  Player->Stop();  // not playing: no second report
  Player->Close();
  Loop.Advance(5000);
  EXPECT_EQ(Notes, (std::vector<TMPNotifyValues>{nvSuccessful, nvSuperseded, nvAborted}));
  EXPECT_EQ(Player->Mode(), mpNotReady);
}

// A "+" in a name means a compound file ("file.ext+element") to the system's
// multimedia file layer; such songs open all the same and last their length.
TEST_F(MciPlayerTest, NamesWithAPlusSignOpen) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox makes the songs";
  for (const char* name : {"rock+roll.wav", "a.b+c.wav", "+.wav"}) {
    SCOPED_TRACE(name);
    Notes.clear();
    NotedAt.clear();
    Use(CreateClockMediaPlayer(Loop));
    Player->FileName = MakeTone(name, 500, 440);
    ASSERT_NO_THROW(Player->Open());
    const uint64_t start = Loop.TickCount();
    Player->Play();
    Loop.Advance(2000);
    ASSERT_EQ(Notes, (std::vector<TMPNotifyValues>{nvSuccessful}));
    EXPECT_NEAR(static_cast<double>(NotedAt[0] - start), 510.0, 20.0);
  }
}

TEST_F(MciPlayerTest, MidiOnTheClockLastsItsSequence) {
  // Beyond 10 minutes too: that is only the wait for a song of unknown length.
  for (const uint32_t ms : {1000u, 12u * 60 * 1000}) {
    SCOPED_TRACE(ms);
    Notes.clear();
    NotedAt.clear();
    Use(CreateClockMediaPlayer(Loop));
    Player->FileName = MakeMidi("clock-" + std::to_string(ms) + ".mid", static_cast<int>(ms));
    Player->Open();
    const uint64_t start = Loop.TickCount();
    Player->Play();
    Loop.Advance(ms - 50);
    EXPECT_TRUE(Notes.empty());
    Loop.Advance(5000);
    ASSERT_EQ(Notes, (std::vector<TMPNotifyValues>{nvSuccessful}));
    EXPECT_GE(NotedAt[0] - start, ms);
    EXPECT_LE(NotedAt[0] - start, ms + 100);
  }
}

TEST_F(MciPlayerTest, NoSoundDeviceFailsToOpen) {
#if defined(_WIN32)
  GTEST_SKIP() << "MCI opens songs without a device; DeviceEndsEveryPlayOnce covers Windows";
#endif
  SetEnvironment("SDL_AUDIODRIVER", "no-such-driver");
  Use(CreateDeviceMediaPlayer(Loop));
  Player->FileName = MakeMidi("nodev.mid", 200);
  EXPECT_THROW(Player->Open(), TMediaPlayerError);
  EXPECT_EQ(Player->Mode(), mpNotReady);
}

TEST_F(MciPlayerTest, PlaysWavAndMidiOnTheDevice) {
#if defined(_WIN32)
  GTEST_SKIP() << "SDL's disk driver stands in for the device on Linux only; "
                  "DeviceEndsEveryPlayOnce covers Windows";
#endif
  if (!HaveTool("sox")) GTEST_SKIP() << "sox makes the songs";
  const std::string raw = FixtureDir() + "/mci-device.raw";
  SetEnvironment("SDL_AUDIODRIVER", "disk");
  SetEnvironment("SDL_DISKAUDIOFILE", raw);
  Use(CreateDeviceMediaPlayer(Loop));
  for (const std::string& song : {MakeTone("dev.wav", 400, 440), MakeMidi("dev.mid", 400)}) {
    Notes.clear();
    Player->Close();
    Player->FileName = song;
    Player->Open();
    const auto start = std::chrono::steady_clock::now();
    Player->Play();
    EXPECT_EQ(Player->Mode(), mpPlaying) << song;
    while (Notes.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
      RunRealTime(std::chrono::milliseconds(20));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(Notes, (std::vector<TMPNotifyValues>{nvSuccessful})) << song;
    EXPECT_GT(seconds, 0.3) << song;
    EXPECT_LT(seconds, 5.0) << song;  // generous: CI machines are busy
    RunRealTime(std::chrono::milliseconds(100));
    EXPECT_EQ(Notes.size(), 1u) << song;
    EXPECT_EQ(Player->Mode(), mpStopped) << song;
  }
  Player->Close();
  // The driver's file holds what the last song (the MIDI note) sent to the
  // device: 0.4 s of 16-bit stereo at least, and not silence.
  std::ifstream in(raw, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 17640u * 4);
  double sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto v =
        static_cast<int16_t>(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8);
    sum += double(v) * v;
  }
  const double rms = std::sqrt(sum / double(bytes.size() / 2)) / 32768.0;
  std::printf("MIDI note through the device: %zu bytes, RMS %.4f\n", bytes.size(), rms);
  EXPECT_GT(rms, 0.005);
}

#if defined(_WIN32)
// Whatever the device does (plays, fails at once as wine's WAV device without
// a sound card does, or never sends its notify as wine's MIDI sequencer does),
// a play on the device ends in one notification, at the latest some time
// after the song's length, and a stopped or replaced play in exactly one too.
TEST_F(MciPlayerTest, DeviceEndsEveryPlayOnce) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox makes the songs";
  std::vector<std::string> reports;
  SetFailureSink([&](std::string_view where, std::string_view reason) {
    reports.push_back(std::string(where) + ": " + std::string(reason));
  });
  struct TCase {
    const char* Name;
    std::string Song;
    int StopAfterMs;                        // -1: let it end; otherwise stop after this long
    bool PlayTwice;                         // the second play replaces the first
    std::vector<TMPNotifyValues> Possible;  // the last notification is one of these
  } cases[] = {
      {"WAV played out", MakeTone("dev.wav", 400, 440), -1, false, {nvSuccessful, nvFailure}},
      {"MIDI played out", MakeMidi("dev.mid", 400), -1, false, {nvSuccessful, nvFailure}},
      {"WAV stopped", MakeTone("stop.wav", 2000, 440), 100, false, {nvAborted, nvFailure}},
      {"MIDI stopped", MakeMidi("stop.mid", 2000), 100, false, {nvAborted, nvFailure}},
      {"MIDI replaced", MakeMidi("twice.mid", 400), -1, true, {nvSuccessful, nvFailure}},
      // The stopped play's late "aborted" must not end the next one.
      {"MIDI stopped and played again",
       MakeMidi("again.mid", 400),
       100,
       true,
       {nvSuccessful, nvFailure}},
  };
  Use(CreateDeviceMediaPlayer(Loop));
  for (const TCase& c : cases) {
    Notes.clear();
    reports.clear();
    Player->FileName = c.Song;
    Player->Open();
    const auto start = std::chrono::steady_clock::now();
    Player->Play();
    if (c.StopAfterMs >= 0) {
      RunRealTime(std::chrono::milliseconds(c.StopAfterMs));
      if (Player->Mode() == mpPlaying) Player->Stop();
    }
    if (c.PlayTwice) Player->Play();
    const size_t expected = c.PlayTwice ? 2 : 1;
    while (Notes.size() < expected &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
      RunRealTime(std::chrono::milliseconds(20));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Late notify messages of the ended plays must not come through.
    RunRealTime(std::chrono::milliseconds(300));
    std::printf("%s: %zu notification(s), the last %d after %.2f s; %s\n", c.Name, Notes.size(),
                Notes.empty() ? -1 : int(Notes.back()), seconds,
                reports.empty() ? "nothing reported" : reports.front().c_str());
    ASSERT_EQ(Notes.size(), expected) << c.Name;
    if (c.PlayTwice) {
      EXPECT_EQ(Notes.front(), c.StopAfterMs >= 0 ? nvAborted : nvSuperseded) << c.Name;
    }
    EXPECT_NE(std::find(c.Possible.begin(), c.Possible.end(), Notes.back()), c.Possible.end())
        << c.Name << ": " << Notes.back();
    // A song of 0.4 s ends within its length and the margin for a silent device.
    EXPECT_LT(seconds, 4.5) << c.Name;
    EXPECT_EQ(Player->Mode(), mpStopped) << c.Name;
    // A device that failed or stayed silent says so to whoever listens.
    EXPECT_EQ(reports.empty(), Notes.back() != nvFailure && seconds < 2.4) << c.Name;
  }
  Player->Close();
  EXPECT_EQ(Player->Mode(), mpNotReady);
  SetFailureSink(nullptr);
}
#endif

}  // namespace
