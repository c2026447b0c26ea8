// The MPEG player against the stand-in library: binding, error codes, the
// order of calls into the library, and the polling timer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "music/MPEGPlayer.h"
#include "platform/DynamicLibrary.h"
#include "platform/headless/HeadlessLoop.h"

namespace {

const std::string kFullFake = std::string(FAKE_LIB_DIR) + "full";

// The stand-in's controls, reached through a second handle on the same library.
struct TFake {
  TFake() {
    // Loading the same file the player loads gives this handle the same in-process library, so the
    // controls below change what the player's calls see.
    Lib.Load(MPEGLibraryPath(kFullFake));
    Reset = reinterpret_cast<void (*)()>(Lib.Symbol("FakeReset"));
    Log = reinterpret_cast<const char* (*)()>(Lib.Symbol("FakeLog"));
    ClearLog = reinterpret_cast<void (*)()>(Lib.Symbol("FakeClearLog"));
    Fail = reinterpret_cast<void (*)(const char*, int32_t)>(Lib.Symbol("FakeFail"));
    SetPlayResult = reinterpret_cast<void (*)(int32_t)>(Lib.Symbol("FakeSetPlayResult"));
    SetPosition = reinterpret_cast<void (*)(int32_t, int32_t)>(Lib.Symbol("FakeSetPosition"));
    Finish = reinterpret_cast<void (*)()>(Lib.Symbol("FakeFinish"));
  }
  TDynamicLibrary Lib;
  void (*Reset)();
  const char* (*Log)();
  void (*ClearLog)();
  void (*Fail)(const char*, int32_t);
  void (*SetPlayResult)(int32_t);
  void (*SetPosition)(int32_t, int32_t);
  void (*Finish)();
};

// Runs `call` and returns the TMPEGError it raised ("none" when none).
template <typename F>
std::pair<std::string, int> ErrorOf(F call) {
  // Only TMPEGError is caught; any other exception escapes and fails the test on its own.
  try {
    call();
  } catch (const TMPEGError& e) {
    return {e.what(), e.ErrorCode};
  }
  // -1 marks "nothing raised" apart from code 0, which the player uses for errors that carry no
  // library code.
  return {"none", -1};
}

class MPEGPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked before Reset is called through a pointer fetched from this handle.
    ASSERT_TRUE(Fake.Lib.Loaded()) << kFullFake;
    Fake.Reset();
  }

  // A player on the stand-in, as the playlist sets one up.
  std::unique_ptr<TMPEGPlayer> LoadedPlayer() {
    auto p = std::make_unique<TMPEGPlayer>(Loop);
    // UseTimer is set before the interval, since SetTimerFreq(0) switches it off again (see
    // SetterTables).
    p->UseTimer = true;
    p->SetTimerFreq(1000);
    p->PathToDLL = kFullFake;
    p->LoadDecoder();
    p->SetStreamName("/music/song.mp3");
    // The log starts empty after setup, so each test's expected log holds only the calls it makes
    // itself.
    Fake.ClearLog();
    return p;
  }

  THeadlessLoop Loop;
  TFake Fake;
};

TEST(MPEGLibraryPathTest, SeparatorOnlyWhereNeeded) {
  const std::string lib = LibraryFileName("mpegdll");
  // Cases: empty gives the bare name; a trailing "/", "\" or ":" gets no separator; any other
  // ending gets "/", even after a backslash path such as "C:\saver".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", lib},
      {"/opt/saver", "/opt/saver/" + lib},
      {"/opt/saver/", "/opt/saver/" + lib},
      {"C:", "C:" + lib},
      {"C:\\saver\\", "C:\\saver\\" + lib},
      {"C:\\saver", "C:\\saver/" + lib},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(MPEGLibraryPath(path), expected) << path;
}

// The failure names where the library was looked for.
TEST_F(MPEGPlayerTest, LibraryThatCannotLoad) {
  std::vector<std::string> reports;
  SetFailureSink([&](std::string_view where, std::string_view reason) {
    reports.push_back(std::string(where) + ": " + std::string(reason));
  });
  TMPEGPlayer p(Loop);
  p.PathToDLL = "/nonexistent/folder";
  EXPECT_EQ(ErrorOf([&] { p.LoadDecoder(); }),
            std::make_pair(std::string("Can't load MPEG library"), 0));
  EXPECT_FALSE(p.LibraryLoaded());
  // The sink is removed before the ASSERT, which could return early and leave the lambda holding a
  // reference to the dead local vector.
  SetFailureSink(nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "LoadDecoder: /nonexistent/folder/" + LibraryFileName("mpegdll") +
                            ": cannot be loaded");
}

TEST_F(MPEGPlayerTest, MissingExportLeavesNoLibrary) {
  TMPEGPlayer p(Loop);
  p.PathToDLL = std::string(FAKE_LIB_DIR) + "missing-export";
  const auto notLoaded = std::make_pair(std::string("MPEG library not loaded"), 0);
  EXPECT_EQ(ErrorOf([&] { p.LoadDecoder(); }), notLoaded);
  EXPECT_FALSE(p.LibraryLoaded());
  p.SetStreamName("/music/song.mp3");
  EXPECT_EQ(ErrorOf([&] { p.Open(); }), notLoaded);
  EXPECT_EQ(ErrorOf([&] { p.Play(); }), notLoaded);
  EXPECT_EQ(ErrorOf([&] { p.Pause(true); }), notLoaded);
  EXPECT_EQ(ErrorOf([&] { p.Restart(); }), notLoaded);
  EXPECT_EQ(ErrorOf([&] { p.Close(); }), notLoaded);
  EXPECT_EQ(ErrorOf([&] { p.GetPlayerMode(); }), notLoaded);
  EXPECT_EQ(ErrorOf([&] { p.GetCurrentPos(); }), notLoaded);
  EXPECT_EQ(ErrorOf([&] { p.GetLength(); }), notLoaded);
  // Stop reports the mode error rather than the missing library, because nothing is playing.
  EXPECT_EQ(ErrorOf([&] { p.Stop(); }), std::make_pair(std::string("Incorrect mode"), 2));
}

TEST_F(MPEGPlayerTest, FailingInitRaisesItsCode) {
  TMPEGPlayer p(Loop);
  p.PathToDLL = std::string(FAKE_LIB_DIR) + "init-fails";
  EXPECT_EQ(ErrorOf([&] { p.LoadDecoder(); }),
            std::make_pair(std::string("Input stream error"), 3));
  EXPECT_FALSE(p.LibraryLoaded());
  EXPECT_EQ(p.LastErrorCode(), 3);
  // A failed init keeps no library, keeps its code in LastErrorCode and sets up no poll timer.
  EXPECT_EQ(p.PollTimer(), nullptr);
}

TEST_F(MPEGPlayerTest, OpenWithoutStreamName) {
  auto p = LoadedPlayer();
  p->SetStreamName("");
  EXPECT_EQ(ErrorOf([&] { p->Open(); }),
            std::make_pair(std::string("Can't play non-specified stream"), 254));
  // The empty name is refused before any call reaches the library.
  EXPECT_EQ(std::string(Fake.Log()), "");
}

TEST_F(MPEGPlayerTest, LibraryErrorCodesBecomeErrors) {
  struct TCase {
    const char* Call;
    int32_t Code;
    std::string Text;
  };
  // Each case makes one library call fail; Play calls Open, SetPriority, SetOutputDevice and Play
  // in turn, so a failure at any step surfaces from Play. Code 9 has no text of its own but keeps
  // its number.
  const std::vector<TCase> cases = {
      {"Open", 1, "Internal decoder error"},           {"Open", 3, "Input stream error"},
      {"Open", 4, "Input stream is non-seekable"},     {"SetPriority", 2, "Incorrect mode"},
      {"SetOutputDevice", 5, "Output device failure"}, {"Play", 5, "Output device failure"},
      {"Open", 9, std::string(kUnknownLibraryError)},
  };
  for (const TCase& c : cases) {
    Fake.Reset();
    auto p = LoadedPlayer();
    Fake.Fail(c.Call, c.Code);
    const auto [text, code] = ErrorOf([&] { p->Play(); });
    EXPECT_EQ(text, c.Text) << c.Call << " " << c.Code;
    EXPECT_EQ(code, c.Code) << c.Call;
    EXPECT_FALSE(p->Playing()) << c.Call;
    EXPECT_EQ(p->LastErrorCode(), c.Code) << c.Call;
  }
}

TEST_F(MPEGPlayerTest, PlayResultWithoutErrorCode) {
  auto p = LoadedPlayer();
  // A failing Play result with no error code raises kPlayFailed with code 0.
  Fake.SetPlayResult(1);
  EXPECT_EQ(ErrorOf([&] { p->Play(); }), std::make_pair(std::string(kPlayFailed), 0));
  EXPECT_FALSE(p->Playing());
}

TEST_F(MPEGPlayerTest, PlayOpensSetsUpAndPolls) {
  auto p = LoadedPlayer();
  p->SetPlayerPriority(TPlayPriority::AboveNormal);
  p->SetOutFilename("/tmp/out.wav");
  p->SetOutputDevice(TOutputDevice::pcmfile);
  p->StartPos = 5;
  p->EndPos = 7;
  Fake.SetPosition(0, 2000);
  Fake.ClearLog();
  p->Play();
  // The log traces Play: Open with the stream name, GetLength (kept as StreamLength), the priority
  // and device set up, Play with StartPos and EndPos, then one immediate poll.
  EXPECT_EQ(std::string(Fake.Log()),
            "Open(/music/song.mp3,0);GetLength;SetPriority(1);SetOutputDevice(2,/tmp/out.wav);"
            "Play(5,7);GetCurrentPos");
  EXPECT_TRUE(p->Opened());
  EXPECT_TRUE(p->Playing());
  EXPECT_EQ(p->PlayedXTimes(), 2);
  EXPECT_EQ(p->StreamLength(), 2000);
  EXPECT_TRUE(p->PollTimer()->Enabled());
}

TEST_F(MPEGPlayerTest, EndOfPlayThenReplayThroughRestart) {
  auto p = LoadedPlayer();
  int ends = 0;
  std::vector<std::pair<int32_t, int32_t>> reports;
  p->OnPlayEnd = [&](TMPEGPlayer&) { ++ends; };
  p->OnPosUpdate = [&](int32_t pos, int32_t len) { reports.emplace_back(pos, len); };
  Fake.SetPosition(300, 2000);
  p->Play();
  // Play at tick 0 polls at once and reports (300,2000); the tick at 1000 reports (300,2000)
  // again.
  Loop.Advance(1000);
  EXPECT_EQ(ends, 0);
  Fake.SetPosition(2500, 2000);  // past the end: reported as 0
  Fake.Finish();
  // At tick 1999 the 1000 ms interval has not come round yet.
  Loop.Advance(999);
  EXPECT_EQ(ends, 0);  // noticed only at the next tick
  // The tick at 2000 reports the position past the length as 0, then raises OnPlayEnd and stops
  // the timer.
  Loop.Advance(1);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(p->Playing());
  EXPECT_FALSE(p->PollTimer()->Enabled());
  const std::vector<std::pair<int32_t, int32_t>> expected = {{300, 2000}, {300, 2000}, {0, 2000}};
  EXPECT_EQ(reports, expected);

  Fake.ClearLog();
  Fake.SetPosition(0, 2000);
  // A stream that played out is replayed through Restart, not reopened, and is polled at once
  // again.
  p->Play();
  EXPECT_EQ(std::string(Fake.Log()), "Restart;GetCurrentPos");
  EXPECT_TRUE(p->Playing());
  EXPECT_EQ(p->PlayedXTimes(), 3);
}

TEST_F(MPEGPlayerTest, WithoutEndHandlerTheFlagStays) {
  auto p = LoadedPlayer();
  Fake.SetPosition(0, 2000);
  p->Play();
  Fake.Finish();
  // Without OnPlayEnd the end still shows in Playing, yet Pause and Stop treat the stream as not
  // playing.
  Loop.Advance(1000);
  EXPECT_FALSE(p->Playing());
  EXPECT_EQ(ErrorOf([&] { p->Pause(true); }), std::make_pair(std::string("Incorrect mode"), 2));
  EXPECT_EQ(ErrorOf([&] { p->Stop(); }), std::make_pair(std::string("Incorrect mode"), 2));
  Fake.ClearLog();
  p->Play();  // replays through Restart, which clears the flag
  EXPECT_EQ(std::string(Fake.Log()), "Restart;GetCurrentPos");
  EXPECT_NO_THROW(p->Stop());
}

TEST_F(MPEGPlayerTest, PauseResumeStopClose) {
  auto p = LoadedPlayer();
  // Pausing with nothing playing is a mode error, while asking to resume is not.
  EXPECT_EQ(ErrorOf([&] { p->Pause(true); }), std::make_pair(std::string("Incorrect mode"), 2));
  EXPECT_NO_THROW(p->Pause(false));
  EXPECT_EQ(ErrorOf([&] { p->Stop(); }), std::make_pair(std::string("Incorrect mode"), 2));
  p->Play();
  Fake.ClearLog();
  p->Pause(true);
  EXPECT_TRUE(p->Paused());
  p->Play();  // resumes
  EXPECT_FALSE(p->Paused());
  p->Stop();
  EXPECT_FALSE(p->Playing());
  p->Close();
  EXPECT_FALSE(p->Opened());
  EXPECT_EQ(p->PlayedXTimes(), 0);
  // The log shows the pause, the resume made by Play, then Stop and Close; Close also resets
  // PlayedXTimes to 0.
  EXPECT_EQ(std::string(Fake.Log()), "Pause(0);Pause(1);Stop;Close");
  // Once closed, Restart has nothing to replay.
  EXPECT_EQ(ErrorOf([&] { p->Restart(); }), std::make_pair(std::string("Incorrect mode"), 2));
}

TEST_F(MPEGPlayerTest, NewStreamNameClosesTheOpenStream) {
  auto p = LoadedPlayer();
  p->Open();
  Fake.ClearLog();
  // Changing the name closes the stream opened under the old one.
  p->SetStreamName("/music/other.mp3");
  EXPECT_FALSE(p->Opened());
  EXPECT_EQ(std::string(Fake.Log()), "Close");
}

TEST_F(MPEGPlayerTest, SetterTables) {
  TMPEGPlayer p(Loop);
  // No library is loaded here, so the setters only store their values.
  p.SetOutputDevice(TOutputDevice::pcmfile);  // no file yet: stays on the device
  EXPECT_EQ(p.OutputDevice(), TOutputDevice::wavemapper);
  p.SetOutFilename("/tmp/x.wav");
  p.SetOutputDevice(TOutputDevice::pcmfile);
  EXPECT_EQ(p.OutputDevice(), TOutputDevice::pcmfile);
  // Every priority up to TimeCritical reads back as it was set.
  for (int i = 0; i <= static_cast<int>(TPlayPriority::TimeCritical); ++i) {
    p.SetPlayerPriority(static_cast<TPlayPriority>(i));
    EXPECT_EQ(p.PlayerPriority(), static_cast<TPlayPriority>(i));
  }
  p.UseTimer = true;
  p.SetTimerFreq(0);
  EXPECT_FALSE(p.UseTimer);
}

TEST_F(MPEGPlayerTest, PrioritySetterReachesLoadedLibrary) {
  auto p = LoadedPlayer();
  p->SetPlayerPriority(TPlayPriority::Idle);
  p->SetPlayerPriority(TPlayPriority::TimeCritical);
  // Idle reaches the library as -15 and TimeCritical as 15.
  EXPECT_EQ(std::string(Fake.Log()), "SetPriority(-15);SetPriority(15)");
}

TEST_F(MPEGPlayerTest, WithoutTimerNoReportsAndNoEnd) {
  // Both ways of having no timer: UseTimer false, or UseTimer true switched off by a zero
  // interval.
  for (const bool zeroFreq : {false, true}) {
    Fake.Reset();
    TMPEGPlayer p(Loop);
    p.PathToDLL = kFullFake;
    p.UseTimer = zeroFreq;  // a zero interval turns it off again
    p.SetTimerFreq(zeroFreq ? 0 : 1000);
    p.LoadDecoder();
    p.SetStreamName("/music/song.mp3");
    int reports = 0;
    int ends = 0;
    p.OnPosUpdate = [&](int32_t, int32_t) { ++reports; };
    p.OnPlayEnd = [&](TMPEGPlayer&) { ++ends; };
    p.Play();
    Fake.Finish();
    Loop.Advance(5000);
    EXPECT_EQ(reports, 0) << zeroFreq;
    EXPECT_EQ(ends, 0) << zeroFreq;
    // With no poll nothing notices the finish, so the player still reads as playing after 5000 ms.
    EXPECT_TRUE(p.Playing()) << zeroFreq;
  }
}

TEST_F(MPEGPlayerTest, StreamProceduresWithoutEvents) {
  auto p = LoadedPlayer();
  p->FromStream = true;
  p->Open();
  // Every answer of a source that is not there.
  EXPECT_EQ(std::string(Fake.Log()),
            "Open(null,1);stream:ns=0,ctx=null,restart=0,read=0/-5/,seek=-1,size=-1;GetLength");
}

TEST_F(MPEGPlayerTest, StreamProceduresForwardToEvents) {
  auto p = LoadedPlayer();
  p->FromStream = true;
  int token = 0;
  void* seen = nullptr;
  std::vector<std::string> calls;
  p->OnOpenStream = [&](bool& nonseekable, void*& context) {
    nonseekable = true;
    // The context set here is handed back to every later stream handler.
    context = &token;
  };
  p->OnRestartStream = [&](void* c, bool& res) {
    seen = c;
    res = true;
  };
  p->OnReadStream = [&](void* c, void* buffer, int32_t n, int32_t& read, bool& res) {
    EXPECT_EQ(c, &token);
    EXPECT_EQ(n, 8);
    std::memcpy(buffer, "ID3abcde", 8);
    read = 8;
    res = true;
  };
  p->OnSeekStream = [&](void*, int32_t numbytes, int32_t method, int32_t& res) {
    calls.push_back("seek " + std::to_string(numbytes) + " " + std::to_string(method));
    res = 42;
  };
  p->OnGetStreamSize = [&](void*, int32_t& res) { res = 1234; };
  p->OnCloseStream = [&](void* c) { calls.push_back(c == &token ? "close ours" : "close other"); };
  p->Open();
  const std::string log = Fake.Log();
  EXPECT_NE(log.find("ns=1,"), std::string::npos) << log;
  EXPECT_NE(log.find("restart=1,read=1/8/ID3abcde,seek=42,size=1234"), std::string::npos) << log;
  EXPECT_EQ(seen, &token);
  // The seek handler receives the library's distance and method, and its answer of 42 comes back
  // as the seek result.
  EXPECT_EQ(calls, (std::vector<std::string>{"seek 3 1", "close ours"}));
}

TEST_F(MPEGPlayerTest, OverlongNamesAreRefused) {
  auto p = LoadedPlayer();
  p->SetStreamName(std::string(512, 'a'));
  // 512 characters are refused with code 3 before the library is called; 511 are accepted.
  EXPECT_EQ(ErrorOf([&] { p->Open(); }).second, 3);
  EXPECT_EQ(std::string(Fake.Log()), "");
  p->SetStreamName(std::string(511, 'a'));
  EXPECT_NO_THROW(p->Open());
  p->SetOutFilename(std::string(260, 'b'));
  p->SetOutputDevice(TOutputDevice::pcmfile);
  // An output name of 260 characters is refused with code 5 when Play sets up the device.
  EXPECT_EQ(ErrorOf([&] { p->Play(); }).second, 5);
  EXPECT_FALSE(p->Playing());
}

}  // namespace

namespace {

TEST_F(MPEGPlayerTest, DestroyingClosesOnlyAnOpenStream) {
  // A player whose stream was never opened closes nothing when destroyed.
  LoadedPlayer().reset();
  EXPECT_EQ(std::string(Fake.Log()), "");
  auto p = LoadedPlayer();
  p->Play();
  Fake.ClearLog();
  p.reset();
  // Destroying a player with an open stream closes it once.
  EXPECT_EQ(std::string(Fake.Log()), "Close");
}

}  // namespace
