// The decoder library as a host sees it: loaded by path, its entry points
// bound by name, songs made by sox and lame decoded into WAV files and
// compared with lame's own decoding.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mpegdll.h"

namespace {

const char* const kEntryPoints[] = {
    "init",        "deinit",          "Open",          "Pause",     "Restart",         "Stop",
    "SetPriority", "SetOutputDevice", "Play",          "Close",     "GetFrequency",    "GetBitrate",
    "GetLayer",    "GetPlayerMode",   "GetCurrentPos", "GetLength", "ResetPlayerMode", "Seek",
    "LastError",
};

class TLibrary {
 public:
  // Loading never throws: a failed load leaves FHandle null, which Loaded reports and SetUp
  // asserts on before anything is bound.
  explicit TLibrary(const char* path) {
#if defined(_WIN32)
    FHandle = LoadLibraryA(path);
#else
    // Kept in memory after dlclose: SDL's sound subsystem keeps allocations
    // for the process that a leak checker would otherwise lose track of.
    FHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#endif
  }
  // A library that never loaded has nothing to release.
  ~TLibrary() {
    if (FHandle == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(FHandle);
#else
    dlclose(FHandle);
#endif
  }
  // Copying is deleted so that the one loaded handle is released exactly once, by the destructor.
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  [[nodiscard]] bool Loaded() const {
    return FHandle != nullptr;
  }
  // Returns the export named `name` cast to T, or null when the library has no such export.
  // Nothing checks that T matches the export's real signature, so the caller must pick the right
  // type.
  template <typename T>
  T Bind(const char* name) const {
#if defined(_WIN32)
    // GetProcAddress yields a function pointer type of its own, so it passes through void* before
    // the cast to T.
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(FHandle, name)));
#else
    return reinterpret_cast<T>(dlsym(FHandle, name));
#endif
  }

 private:
#if defined(_WIN32)
  HMODULE FHandle = nullptr;
#else
  void* FHandle = nullptr;
#endif
};

// Samples are interleaved, one per channel per frame.
struct TWav {
  int Rate = 0;
  int Channels = 0;
  std::vector<int16_t> Samples;
  // Frames counts per channel, for example 88200 stereo samples make 44100 frames; it is 0 while
  // Channels is unknown.
  [[nodiscard]] int64_t Frames() const {
    return Channels > 0 ? static_cast<int64_t>(Samples.size()) / Channels : 0;
  }
};

// Assembles the value from its highest byte down, for example the four bytes 44 AC 00 00 give
// 0x0000AC44, which is 44100. There is no bounds check, so the caller keeps at + bytes within the
// string.
uint32_t LittleEndian(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + size_t(i)]);
  return v;
}

// A 16-bit PCM WAV file; Rate 0 when it is not one.
TWav ReadWav(const std::string& path) {
  // A file that cannot be opened reads as an empty string and so yields the default TWav, with
  // Rate 0.
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TWav wav;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return wav;
  // Walks the RIFF chunks after the 12-byte file header; each chunk has a 4-byte id, a 4-byte size
  // and then its body.
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const size_t size = LittleEndian(b, at + 4, 4);
    const size_t body = at + 8;
    // Accepts a format chunk only when its bits per sample, at body offset 14, is 16; the channel
    // count is read from offset 2 and the rate from offset 4.
    if (id == "fmt " && size >= 16 && LittleEndian(b, body + 14, 2) == 16) {
      wav.Channels = static_cast<int>(LittleEndian(b, body + 2, 2));
      wav.Rate = static_cast<int>(LittleEndian(b, body + 4, 4));
    } else if (id == "data") {
      // A data chunk that claims more bytes than the file holds is cut to what is present and
      // rounded down to whole samples: a claim of 1000 with 701 bytes left gives 350 samples.
      const size_t bytes = std::min(size, b.size() - body) / 2 * 2;
      wav.Samples.resize(bytes / 2);
      for (size_t i = 0; i < wav.Samples.size(); ++i) {
        wav.Samples[i] = static_cast<int16_t>(LittleEndian(b, body + 2 * i, 2));
      }
    }
    // Chunk bodies are padded to even length, so a chunk of size 7 is followed by the next header
    // 8 bytes after its body starts.
    at = body + size + (size & 1);
  }
  return wav;
}

// Root mean square of the difference of `a` from frame `fromA` and `b` from
// frame `fromB` over `frames` frames, full scale 1.0.
double RmsDifference(const TWav& a, int64_t fromA, const TWav& b, int64_t fromB, int64_t frames) {
  // Both songs must have a.Channels channels, and both ranges must lie inside their samples; only
  // a's channel count sets the stride.
  double sum = 0;
  const int64_t n = frames * a.Channels;
  for (int64_t i = 0; i < n; ++i) {
    const double d =
        a.Samples[size_t(fromA * a.Channels + i)] - b.Samples[size_t(fromB * b.Channels + i)];
    sum += d * d;
  }
  // With nothing to compare it returns 1.0, full scale, so an empty decoding fails any threshold
  // such as 0.05. A constant error of 1638 per sample gives about 0.05.
  return n > 0 ? std::sqrt(sum / double(n)) / 32768.0 : 1.0;
}

class MpegDllTest : public ::testing::Test {
 protected:
  // Each test builds a fresh fixture, so the library is loaded again. SetUp then finds the songs
  // folder, binds the entry points, checks every export and finally calls init, which must return
  // 1.
  void SetUp() override {
    const char* songs = std::getenv("VS_SONGS_DIR");
    ASSERT_NE(songs, nullptr) << "the songs are made by the test fixture make-songs";
    Songs = std::string(songs) + "/";
    ASSERT_TRUE(Library.Loaded()) << MPEGDLL_PATH;
    Init = Library.Bind<TMpegInitProc>("init");
    Deinit = Library.Bind<TMpegDeinitProc>("deinit");
    OpenProc = Library.Bind<TMpegOpenProc>("Open");
    SetOutputDevice = Library.Bind<TMpegSetOutputDeviceProc>("SetOutputDevice");
    Play = Library.Bind<TMpegPlayProc>("Play");
    Close = Library.Bind<TMpegVoidProc>("Close");
    GetFrequency = Library.Bind<TMpegVoidProc>("GetFrequency");
    GetLayer = Library.Bind<TMpegVoidProc>("GetLayer");
    GetLength = Library.Bind<TMpegVoidProc>("GetLength");
    GetPlayerMode = Library.Bind<TMpegVoidProc>("GetPlayerMode");
    GetCurrentPos = Library.Bind<TMpegVoidProc>("GetCurrentPos");
    Seek = Library.Bind<TMpegIntProc>("Seek");
    LastError = Library.Bind<TMpegVoidProc>("LastError");
    // Checks every name in kEntryPoints, including exports that no test binds, so a missing export
    // fails setup instead of a later call.
    for (const char* name : kEntryPoints) ASSERT_NE(Library.Bind<void*>(name), nullptr) << name;
    ASSERT_EQ(Init(), 1);
  }
  void TearDown() override {
    // Deinit is still null when SetUp stopped before binding; ErrorCodes calls Deinit itself, and
    // this calls it once more.
    if (Deinit != nullptr) Deinit();
  }

  // Opens by path with a second argument of 0 and no host procedures; the stream test instead
  // passes a null path, 1 and its own procedures.
  int32_t OpenFile(const std::string& path) {
    return OpenProc(path.c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // Plays the open song from `startMs` to `endMs` into a WAV file and reads it.
  TWav Decode(const std::string& name, int32_t startMs = 0, int32_t endMs = 0) {
    // The output is named after `name`, so a later Decode under the same name overwrites it.
    const std::string out = Songs + name + ".out.wav";
    EXPECT_EQ(SetOutputDevice(MPEGDLL_DEVICE_WAVFILE, out.c_str()), MPEGDLL_OK);
    // The library sets the flag nonzero when playing ends. It is read through atomic_ref because
    // it is written while this thread waits, and it is polled every 5 ms for at most 30 s.
    uint8_t flag = 0;
    EXPECT_EQ(Play(startMs, endMs, &flag), MPEGDLL_OK);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::atomic_ref<uint8_t>(flag).load() == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(std::atomic_ref<uint8_t>(flag).load(), 0) << "no end after 30 s";
    // Reaching the end must also leave the player stopped, not only raise the flag.
    EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_STOPPED);
    return ReadWav(out);
  }

  std::string Songs;
  // Loaded when the fixture is constructed, before SetUp runs.
  TLibrary Library{MPEGDLL_PATH};
  TMpegInitProc Init = nullptr;
  TMpegDeinitProc Deinit = nullptr;
  TMpegOpenProc OpenProc = nullptr;
  TMpegSetOutputDeviceProc SetOutputDevice = nullptr;
  TMpegPlayProc Play = nullptr;
  TMpegVoidProc Close = nullptr;
  TMpegVoidProc GetFrequency = nullptr;
  TMpegVoidProc GetLayer = nullptr;
  TMpegVoidProc GetLength = nullptr;
  TMpegVoidProc GetPlayerMode = nullptr;
  TMpegVoidProc GetCurrentPos = nullptr;
  TMpegIntProc Seek = nullptr;
  TMpegVoidProc LastError = nullptr;
};

// A song made for the tests and what its decoding must match.
struct TSongCase {
  const char* Name;
  // Also serves as the tolerance for frame counts: one MPEG frame, 1152 at 44.1 kHz and 576 for
  // the 22 kHz mono song.
  int FrameSamples;  // samples per channel in one MPEG frame
  // The encoder recorded its delay and padding: the decoding lines up with
  // the source sample for sample.
  bool Gapless;
};

// The untagged song is compared only with lame's decoding length, not with the source.
const TSongCase kSongs[] = {
    {"cbr", 1152, true}, {"vbr", 1152, true},       {"mono22k", 576, true},
    {"id3", 1152, true}, {"untagged", 1152, false},
};

TEST_F(MpegDllTest, DecodesEachSongToTheLengthOfLamesDecoding) {
  for (const TSongCase& c : kSongs) {
    SCOPED_TRACE(c.Name);
    const TWav source = ReadWav(Songs + c.Name + ".source.wav");
    const TWav lame = ReadWav(Songs + c.Name + ".lame.wav");
    ASSERT_GT(source.Frames(), 0);
    ASSERT_GT(lame.Frames(), 0);
    ASSERT_EQ(OpenFile(Songs + c.Name + ".mp3"), MPEGDLL_OK);
    EXPECT_EQ(GetFrequency(), source.Rate);
    EXPECT_EQ(GetLayer(), 3);
    // Read before playing so that it can be compared with the length actually decoded.
    const int32_t lengthMs = GetLength();
    const TWav ours = Decode(c.Name);
    EXPECT_EQ(Close(), MPEGDLL_OK);
    std::printf("%-9s source %lld frames, lame --decode %lld, ours %lld\n", c.Name,
                static_cast<long long>(source.Frames()), static_cast<long long>(lame.Frames()),
                static_cast<long long>(ours.Frames()));
    EXPECT_EQ(ours.Rate, source.Rate);
    EXPECT_EQ(ours.Channels, source.Channels);
    EXPECT_NEAR(double(ours.Frames()), double(lame.Frames()), c.FrameSamples);
    // The length announced before playing is the length played.
    EXPECT_NEAR(lengthMs, 1000.0 * double(ours.Frames()) / ours.Rate, 1.0);
    if (c.Gapless) {
      EXPECT_NEAR(double(ours.Frames()), double(source.Frames()), c.FrameSamples);
      // Lined up with the source: a tone shifted by the codec's delay would
      // differ by about its own level.
      const int64_t frames = std::min(ours.Frames(), source.Frames());
      const double rms = RmsDifference(ours, 0, source, 0, frames);
      std::printf("%-9s RMS difference from the source %.4f\n", c.Name, rms);
      EXPECT_LT(rms, 0.05);
    }
  }
}

// Names beyond ASCII (beyond any ANSI code page too), given as UTF-8 as the
// saver's player gives them: the song opens and the WAV output is written
// under such a name, with the samples of the same song under a plain name.
TEST_F(MpegDllTest, OpensAndWritesNamesBeyondAscii) {
  namespace fs = std::filesystem;
  const std::string plain = Songs + "cbr.mp3";
  const std::string named = Songs + "\xC3\x89t\xC3\xA9 \xE2\x99\xAA \xE6\x97\xA5.mp3";
  const std::string output = Songs + "\xC3\x89t\xC3\xA9 \xE2\x99\xAA.out.wav";
  // Building the path from a u8string makes filesystem take the bytes as UTF-8 rather than as the
  // narrow code page.
  const auto wide = [](const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  };
  // Removed first: mingw's copy_file refuses to overwrite whatever it is told.
  fs::remove(wide(named));
  fs::remove(wide(output));
  // The throwing overload: a failed copy ends the test with an exception.
  fs::copy_file(wide(plain), wide(named));
  // The same song under its plain name gives the samples that the renamed copy must reproduce.
  ASSERT_EQ(OpenFile(plain), MPEGDLL_OK);
  const TWav expected = Decode("cbr");
  Close();

  ASSERT_EQ(OpenFile(named), MPEGDLL_OK);
  // Set directly rather than through Decode, because Decode names its output after the song and
  // reads it under a narrow name.
  ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_WAVFILE, output.c_str()), MPEGDLL_OK);
  uint8_t flag = 0;
  ASSERT_EQ(Play(0, 0, &flag), MPEGDLL_OK);
  // The flag is not asserted here; the existence of the output and the equal samples decide the
  // test.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::atomic_ref<uint8_t>(flag).load() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Close();
  ASSERT_TRUE(fs::exists(wide(output))) << "no output under the name beyond ASCII";
  // ReadWav's narrow name: read from a plain copy.
  fs::remove(wide(Songs + "named.out.wav"));
  fs::copy_file(wide(output), wide(Songs + "named.out.wav"));
  const TWav got = ReadWav(Songs + "named.out.wav");
  ASSERT_GT(expected.Frames(), 0);
  EXPECT_EQ(got.Rate, expected.Rate);
  EXPECT_EQ(got.Samples, expected.Samples);
}

TEST_F(MpegDllTest, PlaysARangeFromASeekPoint) {
  const TWav source = ReadWav(Songs + "cbr.source.wav");
  ASSERT_EQ(OpenFile(Songs + "cbr.mp3"), MPEGDLL_OK);
  // End 0 plays to the song's end, and the 20..60 ms case covers a range shorter than two MPEG
  // frames. The song stays open while each case plays it again from its own start.
  const struct { int32_t StartMs, EndMs; } cases[] = {{500, 1500}, {1000, 0}, {20, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.StartMs << ".." << c.EndMs);
    const TWav ours = Decode("range", c.StartMs, c.EndMs);
    // Milliseconds to source frames: 500 ms at 44100 Hz is frame 22050 and 1500 ms is frame 66150,
    // so 44100 frames are expected.
    const int64_t from = int64_t(c.StartMs) * source.Rate / 1000;
    const int64_t to = c.EndMs > 0 ? int64_t(c.EndMs) * source.Rate / 1000 : source.Frames();
    EXPECT_NEAR(double(ours.Frames()), double(to - from), 1152.0);
    const int64_t frames = std::min(ours.Frames(), to - from);
    // The source is read from `from`, so decoding has to begin at the seek point and not at the
    // song's start.
    EXPECT_LT(RmsDifference(ours, 0, source, from, frames), 0.05);
  }
}

// The sound device: a stand-in that ctest provides (SDL's disk driver on
// Linux, ALSA's null device under wine) takes the whole song.
TEST_F(MpegDllTest, PlaysToTheEndOnTheSoundDevice) {
  if (std::getenv("VS_SOUND_DEVICE") == nullptr) {
    GTEST_SKIP() << "needs the stand-in sound device of ctest's test_mpegdll_device";
  }
  ASSERT_EQ(OpenFile(Songs + "id3.mp3"), MPEGDLL_OK);
  const int32_t length = GetLength();
  // The default device takes no file name.
  ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_DEFAULT, nullptr), MPEGDLL_OK);
  uint8_t flag = 0;
  ASSERT_EQ(Play(0, 0, &flag), MPEGDLL_OK);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::atomic_ref<uint8_t>(flag).load() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The library gets 20 s, against 30 s in Decode.
  EXPECT_NE(std::atomic_ref<uint8_t>(flag).load(), 0) << "no end after 20 s";
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_STOPPED);
  // Everything written was heard: the position is the song's end.
  EXPECT_NEAR(GetCurrentPos(), length, 30);
}

// Damaged songs play what can be decoded and end as any song ends.
TEST_F(MpegDllTest, DamagedSongsPlayToTheirEnd) {
  // The song must exceed 20000 bytes so that the edits at 12000..14000 fall inside it.
  std::ifstream in(Songs + "cbr.mp3", std::ios::binary);
  const std::string song((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(song.size(), 20000u);
  // A fixed pattern of bytes, the same on every run.
  std::string noise(3000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u) >> 3);
  // Each case gives the damaged bytes and bounds on the decoded length in seconds; negative bounds
  // mean the open itself must fail.
  const struct {
    const char* What;
    std::string Bytes;
    double MinSeconds, MaxSeconds;
  } cases[] = {
      {"cut in the middle of a frame", song.substr(0, song.size() / 2 + 77), 0.9, 1.1},
      {"noise in the middle", song.substr(0, 12000) + noise + song.substr(12000), 1.9, 2.2},
      {"a run of 0xFF bytes",
       song.substr(0, 12000) + std::string(2000, '\xFF') + song.substr(14000), 1.8, 2.1},
      {"an ID3v2 tag longer than the file", std::string("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + song,
       -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string path = Songs + "damaged.mp3";
    // The temporary stream is destroyed, and so flushed and closed, at the end of this statement,
    // before the song is opened.
    std::ofstream(path, std::ios::binary) << c.Bytes;
    if (c.MinSeconds < 0) {
      // A failed open leaves nothing to close, so the case ends here.
      EXPECT_EQ(OpenFile(path), MPEGDLL_INPUT_ERROR);
      continue;
    }
    ASSERT_EQ(OpenFile(path), MPEGDLL_OK);
    const TWav ours = Decode("damaged");
    // Counts seconds at 44100 Hz, the rate of the cbr song that every case is cut from.
    const double seconds = double(ours.Frames()) / 44100.0;
    std::printf("%-36s %.3f s\n", c.What, seconds);
    EXPECT_GE(seconds, c.MinSeconds);
    EXPECT_LE(seconds, c.MaxSeconds);
    EXPECT_EQ(Close(), MPEGDLL_OK);
  }
}

// The host's stream procedures over a song in memory.
struct TMemorySource {
  // Owned by the test; the library reaches it only through the host pointer it was given at open.
  std::string Bytes;
  size_t At = 0;
  bool Nonseekable = false;

  // Hands back the host object itself as the stream, so every other procedure casts `stream` to
  // it; each open rewinds to the start.
  static void MPEGDLL_CALL Open(void* host, uint8_t* nonseekable, void** stream) {
    auto* s = static_cast<TMemorySource*>(host);
    s->At = 0;
    *nonseekable = s->Nonseekable ? 1 : 0;
    *stream = s;
  }
  // Nothing to release: the bytes belong to the object the test owns.
  static void MPEGDLL_CALL Close(void*, void*) {}
  // Rewinds and reports success; the test's Seek refuses every request on a stream marked
  // nonseekable, so only this procedure can start such a stream over.
  static void MPEGDLL_CALL Restart(void*, void* stream, uint8_t* res) {
    static_cast<TMemorySource*>(stream)->At = 0;
    *res = 1;
  }
  // Copies at most what remains, and a negative request counts as 0: with 100 bytes left a request
  // of 4096 reads 100. At the end it reads 0 bytes and still reports success.
  static void MPEGDLL_CALL Read(void*, void* stream, void* buffer, int32_t toRead, int32_t* read,
                                uint8_t* res) {
    auto* s = static_cast<TMemorySource*>(stream);
    const size_t n = std::min(static_cast<size_t>(std::max(toRead, 0)), s->Bytes.size() - s->At);
    std::memcpy(buffer, s->Bytes.data() + s->At, n);
    s->At += n;
    *read = static_cast<int32_t>(n);
    *res = 1;
  }
  // Method 0 counts from the start, 1 from the current position and any other value from the end;
  // with 5000 bytes, method 2 and distance -128 move to 4872. It reports the new position, or -1
  // when the stream cannot seek or the target falls outside 0..size.
  static void MPEGDLL_CALL Seek(void*, void* stream, int32_t distance, int32_t method,
                                int32_t* res) {
    auto* s = static_cast<TMemorySource*>(stream);
    const int64_t base = method == 0 ? 0 : method == 1 ? int64_t(s->At) : int64_t(s->Bytes.size());
    const int64_t to = base + distance;
    if (s->Nonseekable || to < 0 || to > int64_t(s->Bytes.size())) {
      *res = -1;
      return;
    }
    s->At = static_cast<size_t>(to);
    *res = static_cast<int32_t>(to);
  }
  // The size is narrowed to int32_t.
  static void MPEGDLL_CALL Size(void*, void* stream, int32_t* res) {
    *res = static_cast<int32_t>(static_cast<TMemorySource*>(stream)->Bytes.size());
  }
};

TEST_F(MpegDllTest, StreamsDecodeAsTheFileDoes) {
  for (const char* song : {"cbr", "id3"}) {
    SCOPED_TRACE(song);
    const std::string path = Songs + song + ".mp3";
    // The file's own decoding is the reference for both kinds of stream.
    ASSERT_EQ(OpenFile(path), MPEGDLL_OK);
    const TWav fromFile = Decode(song);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const bool nonseekable : {false, true}) {
      SCOPED_TRACE(nonseekable ? "cannot seek" : "can seek");
      TMemorySource source{bytes, 0, nonseekable};
      // A null path, 1 and the six host procedures, followed by the host pointer that Open
      // receives.
      ASSERT_EQ(
          OpenProc(nullptr, 1, &TMemorySource::Open, &TMemorySource::Close, &TMemorySource::Restart,
                   &TMemorySource::Read, &TMemorySource::Seek, &TMemorySource::Size, &source),
          MPEGDLL_OK);
      const TWav fromStream = Decode(song);
      EXPECT_EQ(fromStream.Rate, fromFile.Rate);
      EXPECT_EQ(fromStream.Frames(), fromFile.Frames());
      EXPECT_TRUE(fromStream.Samples == fromFile.Samples);
      // A stream that cannot seek must refuse the seek with its own code, not fail in some other
      // way.
      EXPECT_EQ(Seek(500), nonseekable ? MPEGDLL_NONSEEKABLE : MPEGDLL_OK);
      // Played again: a stream that cannot seek starts over through Restart.
      const TWav again = Decode(song);
      EXPECT_EQ(again.Frames(), fromFile.Frames());
    }
  }
}

TEST_F(MpegDllTest, ErrorCodes) {
  const std::string text = Songs + "text.mp3";
  // 4000 bytes with no MPEG sync anywhere in them.
  std::ofstream(text, std::ios::binary) << std::string(4000, 'x');
  // Each call must return its code, and LastError must then report that same code.
  const struct {
    const char* What;
    std::function<int32_t()> Call;
    int32_t Code;
  } cases[] = {
      {"playing with nothing open", [&] { return Play(0, 0, nullptr); }, MPEGDLL_INCORRECT_MODE},
      {"a missing file", [&] { return OpenFile(Songs + "missing.mp3"); }, MPEGDLL_INPUT_ERROR},
      {"a file of text", [&] { return OpenFile(text); }, MPEGDLL_INPUT_ERROR},
      {"an empty name", [&] { return OpenFile(""); }, MPEGDLL_INPUT_ERROR},
      {"an unknown output device", [&] { return SetOutputDevice(7, nullptr); },
       MPEGDLL_DEVICE_FAILURE},
      {"a WAV file that cannot be written",
       [&] {
         // The output device accepts a path inside a folder that does not exist; only Play, when
         // it opens the file, reports the failure.
         EXPECT_EQ(OpenFile(Songs + "cbr.mp3"), MPEGDLL_OK);
         EXPECT_EQ(SetOutputDevice(MPEGDLL_DEVICE_WAVFILE, (Songs + "no/such/dir.wav").c_str()),
                   MPEGDLL_OK);
         uint8_t flag = 0;
         return Play(0, 0, &flag);
       },
       MPEGDLL_DEVICE_FAILURE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Call(), c.Code) << c.What;
    EXPECT_EQ(LastError(), c.Code) << c.What;
    // Called after every case, whatever state the case left; its result is not checked.
    Close();
  }
  // After deinit, calls are refused with the incorrect-mode code; TearDown then calls Deinit
  // again.
  Deinit();
  EXPECT_EQ(OpenFile(Songs + "cbr.mp3"), MPEGDLL_INCORRECT_MODE) << "before init";
}

}  // namespace
