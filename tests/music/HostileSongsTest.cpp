// Songs that must not play: named pipes named like songs, files that hold no
// sound, and headers that claim more than their file holds. Each fails to
// open with its reason, at once and within bounded memory, and a looping
// list of them ends instead of restarting without pause.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "base/Diagnostics.h"
#include "common/TestSupport.h"
#include "music/MusicSet.h"
#include "platform/MediaPlayer.h"
#include "platform/headless/HeadlessLoop.h"

namespace {

#if !defined(_WIN32)

std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// A WAV file: a format chunk (tag, channels, block size, bits and the
// format's extra bytes), then a data chunk that claims `claimed` bytes and
// holds `held` bytes of zero.
std::string Wav(uint16_t tag, int channels, int blockAlign, int bits, const std::string& extra,
                uint32_t claimed, size_t held) {
  std::string fmt = Le(tag, 2) + Le(channels, 2) + Le(22050, 4) + Le(22050 * blockAlign, 4) +
                    Le(blockAlign, 2) + Le(bits, 2);
  if (!extra.empty()) fmt += Le(static_cast<uint32_t>(extra.size()), 2) + extra;
  std::string body = "WAVEfmt " + Le(static_cast<uint32_t>(fmt.size()), 4) + fmt + "data" +
                     Le(claimed, 4) + std::string(held, '\0');
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string Pcm(uint32_t claimed, size_t held) {
  return Wav(1, 2, 4, 16, "", claimed, held);
}

// Microsoft ADPCM, stereo, 256-byte blocks: 244 samples a block and the
// seven standard coefficient pairs.
std::string MsAdpcm(uint32_t claimed, size_t held) {
  std::string extra = Le(244, 2) + Le(7, 2);
  for (const auto& [a, b] :
       {std::pair{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}})
    extra += Le(static_cast<uint32_t>(a), 2) + Le(static_cast<uint32_t>(b), 2);
  return Wav(2, 2, 256, 4, extra, claimed, held);
}

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::string Midi(const std::string& track) {
  return std::string("MThd") + Be32(6) + std::string("\x00\x00\x00\x01\x00\x60", 6) + "MTrk" +
         Be32(static_cast<uint32_t>(track.size())) + track;
}

std::string Fifo(const std::string& name) {
  const std::string path = FixtureDir() + "/" + name;
  if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "no pipe " << path;
  return path;
}

const std::string kEndOfTrack("\x00\xFF\x2F\x00", 4);

#endif

TEST(HostileSongs, FailToOpenWithTheirReason) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows plays WAV and MIDI through MCI";
#else
  struct TCase {
    const char* Name;
    std::string Path;
    const char* Reason;  // found in the open's message
  };
  const TCase cases[] = {
      {"named pipe x.wav", Fifo("x.wav"), "not a file"},
      {"named pipe x.mid", Fifo("x.mid"), "not a file"},
      {"empty data chunk", MakeFile("empty.wav", Pcm(0, 0)), "holds no sound"},
      {"no data chunk", MakeFile("nodata.wav", std::string("RIFF\x04\x00\x00\x00WAVE", 12)),
       "holds no sound"},
      {"format chunk past the end",
       MakeFile("fmtpast.wav", std::string("RIFF\x10\x00\x00\x00WAVEfmt \xFF\xFF\xFF\x0F", 20)),
       "past the end"},
      {"empty ADPCM data", MakeFile("empty-adpcm.wav", MsAdpcm(0, 0)), "holds no sound"},
      {"MIDI without notes",
       MakeFile("silent.mid", Midi(std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) + kEndOfTrack)),
       "holds no notes"},
      {"MIDI with silent note-ons only",
       MakeFile("zero.mid", Midi(std::string("\x00\x90\x3C\x00\x10\x3E\x00", 7) + kEndOfTrack)),
       "holds no notes"},
  };
  THeadlessLoop loop;
  const std::unique_ptr<TMediaPlayer> player = CreateClockMediaPlayer(loop);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    player->FileName = c.Path;
    try {
      player->Open();
      ADD_FAILURE() << "opened";
    } catch (const TMediaPlayerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
    }
  }
#endif
}

// A data chunk that claims 3.75 GB in a small file plays what the file
// holds: SDL allocates what a chunk claims before reading it, and is never
// shown the claim. Each open runs in a child whose address space allows
// 300 MB more than it starts with, so that a large allocation fails.
TEST(HostileSongs, HeaderClaimsCostWhatTheFileHolds) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows plays WAV through MCI";
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
  for (const std::string& path : {MakeFile("claims.wav", Pcm(0xF0000000, 400)),
                                  MakeFile("claims-adpcm.wav", MsAdpcm(0xF0000000, 460))}) {
    SCOPED_TRACE(path);
    const TChildOutcome out = MeasureInChild([&] {
      LimitAddressSpaceGrowth(300);
      THeadlessLoop loop;
      const std::unique_ptr<TMediaPlayer> player = CreateClockMediaPlayer(loop);
      player->FileName = path;
      try {
        player->Open();
        player->Play();
        loop.Advance(100);
        return player->Mode() == mpStopped;  // a few milliseconds of sound: played out
      } catch (const TMediaPlayerError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
      }
    });
    EXPECT_EQ(out.Status, 0);
    EXPECT_LT(out.CpuSeconds, 1.0);
    EXPECT_LT(out.PeakMb, 300);
  }
#endif
}

// With the list looping, a song that holds nothing is reported once and
// ends the music, instead of restarting thousands of times a minute.
TEST(HostileSongs, LoopingEmptySongsEndTheMusic) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows plays WAV and MIDI through MCI";
#else
  THeadlessLoop loop;
  TRandom random;
  TBackgroundMusic music(loop, random, moLoopClock);
  int started = 0;
  music.Env.OnSongStarted = [&](const std::string&, const std::string&) { ++started; };
  std::vector<std::string> reports;
  SetFailureSink([&](std::string_view where, std::string_view) { reports.emplace_back(where); });
  TSaverSetting settings;
  settings.PlayMusic = true;
  settings.LoopMusic = true;
  settings.MusicList = {MakeFile("loop-empty.wav", Pcm(0, 0)),
                        MakeFile("loop-silent.mid", Midi(kEndOfTrack)), Fifo("loop-pipe.mp3")};
  for (const std::string& song : settings.MusicList) {
    SCOPED_TRACE(song);
    reports.clear();
    started = 0;
    TSaverSetting one = settings;
    one.MusicList = {song};
    music.StartBackgroundMusic(one);
    loop.Advance(10000);
    music.StopBackgroundMusic();
    EXPECT_EQ(started, 0);
    // The song's own report, then the one that ends the music.
    EXPECT_EQ(reports, (std::vector<std::string>{"PlaySong", "PlaySong"}));
  }
  SetFailureSink(nullptr);
#endif
}

}  // namespace
