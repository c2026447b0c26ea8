// Our decoder library through the MPEG player: real MP3 files decoded to WAV
// files, to SDL's test drivers and to the silent output on a virtual clock.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "common/TestSupport.h"
#include "music/MPEGPlayer.h"
#include "platform/headless/HeadlessLoop.h"

namespace {

class MpegDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("sox") || !HaveTool("lame")) GTEST_SKIP() << "sox and lame make the songs";
    Player = std::make_unique<TMPEGPlayer>(Loop);
    Player->PathToDLL = MPEGDLL_DIR;
    Player->UseTimer = true;
    Player->SetTimerFreq(100);
    Player->OnPlayEnd = [this](TMPEGPlayer&) {
      ++Ends;
      EndedAt = Loop.TickCount();
    };
  }
  void TearDown() override {
    Player.reset();
    UnsetEnvironment("SDL_AUDIODRIVER");
  }

  // Polls on the virtual clock while the library works in real time.
  bool WaitForEnd(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (Ends == 0 && std::chrono::steady_clock::now() < until) {
      Loop.Advance(100);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Ends > 0;
  }

  THeadlessLoop Loop;
  std::unique_ptr<TMPEGPlayer> Player;
  int Ends = 0;
  uint64_t EndedAt = 0;
};

TEST_F(MpegDllTest, DecodesMp3ToWavFileOfTheSongsLength) {
  const std::string song = MakeMp3("tone2s.mp3", 2000, 440);
  const std::string out = FixtureDir() + "/decoded.wav";
  Player->LoadDecoder();
  Player->SetOutFilename(out);
  Player->SetOutputDevice(TOutputDevice::pcmfile);
  Player->SetStreamName(song);
  Player->Open();
  EXPECT_NEAR(Player->StreamLength(), 2000, 30);
  Player->Play();
  ASSERT_TRUE(WaitForEnd(std::chrono::seconds(20)));
  const TWavInfo wav = ReadWav(out);
  std::printf(
      "2 s 440 Hz MP3 decoded: %lld frames at %d Hz, %d channels, RMS %.4f, %lld sign changes\n",
      static_cast<long long>(wav.Frames), wav.Rate, wav.Channels, wav.Rms,
      static_cast<long long>(wav.ZeroCrossings));
  EXPECT_EQ(wav.Rate, 44100);
  EXPECT_EQ(wav.Channels, 2);
  // The encoder's padding is removed on decoding: within one MPEG frame.
  EXPECT_NEAR(static_cast<double>(wav.Frames), 88200.0, 1152.0);
  // A sine at half scale: RMS 0.354 and 880 sign changes a second.
  EXPECT_NEAR(wav.Rms, 0.354, 0.03);
  EXPECT_NEAR(static_cast<double>(wav.ZeroCrossings), 1760.0, 20.0);
  EXPECT_EQ(Player->GetPlayerMode(), MPEGDLL_MODE_STOPPED);
}

TEST_F(MpegDllTest, StreamModeDecodesWhatFileModeDoes) {
  const std::string song = MakeMp3("tone1s.mp3", 1000, 330);
  std::ifstream in(song, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct TSource {
    const std::string* Bytes;
    size_t At = 0;
  } source{&bytes};
  Player->FromStream = true;
  Player->OnOpenStream = [&](bool& nonseekable, void*& context) {
    nonseekable = false;
    context = &source;
  };
  Player->OnReadStream = [](void* c, void* buffer, int32_t n, int32_t& read, bool& res) {
    auto* s = static_cast<TSource*>(c);
    const size_t count = std::min(static_cast<size_t>(n), s->Bytes->size() - s->At);
    std::memcpy(buffer, s->Bytes->data() + s->At, count);
    s->At += count;
    read = static_cast<int32_t>(count);
    res = true;
  };
  Player->OnSeekStream = [](void* c, int32_t distance, int32_t method, int32_t& res) {
    auto* s = static_cast<TSource*>(c);
    const int64_t base = method == 0 ? 0 : method == 1 ? int64_t(s->At) : int64_t(s->Bytes->size());
    const int64_t to = base + distance;
    if (to < 0 || to > int64_t(s->Bytes->size())) {
      res = -1;
      return;
    }
    s->At = static_cast<size_t>(to);
    res = static_cast<int32_t>(to);
  };
  Player->OnGetStreamSize = [&](void*, int32_t& res) { res = static_cast<int32_t>(bytes.size()); };
  const std::string out = FixtureDir() + "/streamed.wav";
  Player->LoadDecoder();
  Player->SetOutFilename(out);
  Player->SetOutputDevice(TOutputDevice::pcmfile);
  Player->Open();
  EXPECT_NEAR(Player->StreamLength(), 1000, 30);
  Player->Play();
  ASSERT_TRUE(WaitForEnd(std::chrono::seconds(20)));
  const TWavInfo wav = ReadWav(out);
  EXPECT_NEAR(static_cast<double>(wav.Frames), 44100.0, 1152.0);
  EXPECT_NEAR(static_cast<double>(wav.ZeroCrossings), 660.0, 15.0);
}

TEST_F(MpegDllTest, InputErrors) {
  Player->LoadDecoder();
  std::vector<std::string> songs = {FixtureDir() + "/missing.mp3",
                                    MakeFile("text.mp3", std::string(4000, 'x'))};
#if !defined(_WIN32)
  // A named pipe is refused at once, not waited on for a writer.
  const std::string pipe = FixtureDir() + "/pipe.mp3";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  songs.push_back(pipe);
#endif
  for (const std::string& song : songs) {
    Player->SetStreamName(song);
    try {
      Player->Open();
      ADD_FAILURE() << song << " opened";
    } catch (const TMPEGError& e) {
      EXPECT_EQ(e.ErrorCode, 3) << song;
      EXPECT_STREQ(e.what(), "Input stream error");
    }
    EXPECT_FALSE(Player->Opened());
  }
}

TEST_F(MpegDllTest, NoSoundDeviceIsADeviceFailure) {
#if defined(_WIN32)
  // Wine without an ALSA device has no sound device; Windows itself has one.
  if (!RunsUnderWine() || std::getenv("VS_SOUND_DEVICE") != nullptr) {
    GTEST_SKIP() << "needs a system without a sound device";
  }
#endif
  SetEnvironment("SDL_AUDIODRIVER", "no-such-driver");
  Player->LoadDecoder();
  Player->SetStreamName(MakeMp3("tone-nodev.mp3", 500, 440));
  Player->Open();
  try {
    Player->Play();
    ADD_FAILURE() << "played without a device";
  } catch (const TMPEGError& e) {
    EXPECT_EQ(e.ErrorCode, 5);
    EXPECT_STREQ(e.what(), "Output device failure");
  }
  EXPECT_FALSE(Player->Playing());
  EXPECT_EQ(Player->GetPlayerMode(), MPEGDLL_MODE_STOPPED);
}

// SDL's disk driver stands in for a sound card: it takes the sound at the
// pace of a real device and writes what it got to a file.
TEST_F(MpegDllTest, PlaysInRealTimeOnTheSoundDevice) {
#if defined(_WIN32)
  GTEST_SKIP() << "SDL's disk driver is Linux only; test_mpegdll_device plays through waveOut";
#endif
  const std::string raw = FixtureDir() + "/device.raw";
  SetEnvironment("SDL_AUDIODRIVER", "disk");
  SetEnvironment("SDL_DISKAUDIOFILE", raw);
  Player->LoadDecoder();
  Player->SetStreamName(MakeMp3("tone-dev.mp3", 1000, 440));
  Player->Open();
  const auto start = std::chrono::steady_clock::now();
  Player->Play();
  EXPECT_EQ(Player->GetPlayerMode(), MPEGDLL_MODE_PLAYING);
  ASSERT_TRUE(WaitForEnd(std::chrono::seconds(10)));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("1 s MP3 on the disk driver: %.2f s of real time\n", seconds);
  EXPECT_GT(seconds, 0.8);
  EXPECT_LT(seconds, 6.0);  // generous: CI machines are busy
  EXPECT_EQ(Player->GetPlayerMode(), MPEGDLL_MODE_STOPPED);
  UnsetEnvironment("SDL_DISKAUDIOFILE");
  // 16-bit stereo at 44.1 kHz: at least the second of sound, then silence.
  std::ifstream in(raw, std::ios::binary | std::ios::ate);
  EXPECT_GE(static_cast<int64_t>(in.tellg()), 44100 * 4 - 1152 * 4);
}

TEST_F(MpegDllTest, SilentOutputFollowsTheVirtualClock) {
  Player->Clock = &Loop;
  Player->SetTimerFreq(1000);
  Player->LoadDecoder();
  Player->SetStreamName(MakeMp3("tone-clock.mp3", 2000, 440));
  Player->Open();
  std::vector<int32_t> positions;
  Player->OnPosUpdate = [&](int32_t pos, int32_t) { positions.push_back(pos); };
  Player->Play();
  EXPECT_EQ(Player->GetPlayerMode(), MPEGDLL_MODE_PLAYING);
  Loop.Advance(500);
  Player->Pause(true);
  EXPECT_EQ(Player->GetPlayerMode(), MPEGDLL_MODE_PAUSED);
  Loop.Advance(3000);  // paused: the song does not move on
  EXPECT_EQ(Ends, 0);
  Player->Play();  // resumes
  Loop.Advance(1499);
  EXPECT_EQ(Ends, 0);
  Loop.Advance(1000);
  EXPECT_EQ(Ends, 1);
  // Started at 0, paused from 500 to 3500: the end shows at the tick at 5000.
  EXPECT_EQ(EndedAt, 5000u);
  ASSERT_GE(positions.size(), 4u);
  EXPECT_EQ(positions.front(), 0);
  EXPECT_EQ(positions[1], 500);  // the tick at 1000, while paused
  EXPECT_EQ(Player->GetPlayerMode(), MPEGDLL_MODE_STOPPED);
}

}  // namespace
