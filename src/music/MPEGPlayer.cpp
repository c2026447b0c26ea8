/*
 * Drives a dynamically loaded MPEG decoder library. LoadDecoder loads it, binds every entry point
 * into FEntry, runs init, sets the library's clock and creates a disabled poll timer. Open opens a
 * file or stream; Play sets priority and output device, then plays with a pointer to FEndFlag,
 * which the library sets from its own thread. TimerTick polls that flag and the position, and
 * fires OnPlayEnd at the end. FOpened, FPlaying, FPaused and FPlayedXTimes decide what Play,
 * Pause, Stop and Restart may do, and failures are thrown as TMPEGError with the texts of
 * MPEGErrorText.
 */
#include "music/MPEGPlayer.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "base/Diagnostics.h"
#include "base/Paths.h"
#include "system/Files.h"

namespace {

// Room for the text and its terminating zero, as the library receives them.
constexpr size_t kStreamNameBuffer = 512;
constexpr size_t kOutFilenameBuffer = 260;

[[noreturn]] void Raise(std::string_view message, uint8_t code) {
  throw TMPEGError(std::string(message), code);
}

// The code is narrowed to a byte for ErrorCode, so a library code of 300 is stored as 44.
[[noreturn]] void RaiseCode(int32_t code) {
  Raise(MPEGErrorText(code), static_cast<uint8_t>(code));
}

// A zero-terminated copy in a buffer of the library's size. Longer texts are
// refused rather than cut, which would name some other file.
std::vector<char> TextBuffer(const std::string& text, size_t size, int32_t codeIfTooLong) {
  // A text exactly as long as the buffer is refused as well, since the terminating zero needs one
  // more byte: a 511-character stream name fits, a 512-character one raises.
  if (text.size() >= size) RaiseCode(codeIfTooLong);
  std::vector<char> buffer(size, '\0');
  std::memcpy(buffer.data(), text.data(), text.size());
  return buffer;
}

// The library hands back the context given to SetClock, which is Clock, so Clock must point to a
// TEventLoop.
uint64_t LoopClock(void* loop) {
  return static_cast<TEventLoop*>(loop)->TickCount();
}

}  // namespace

// Only codes 0 to 5 have a text; a negative code or one such as 254 gets kUnknownLibraryError.
std::string MPEGErrorText(int32_t code) {
  if (code >= 0 && code < static_cast<int32_t>(MPEGErrorTexts.size())) {
    return std::string(MPEGErrorTexts[static_cast<size_t>(code)]);
  }
  return std::string(kUnknownLibraryError);
}

// A separator is added unless the path already ends in one; "/opt/x" becomes "/opt/x/" plus the
// library's file name, while an empty path leaves the bare name for the system's search.
std::string MPEGLibraryPath(const std::string& pathToDLL) {
  std::string path = pathToDLL;
  if (!path.empty() && path.back() != '\\' && path.back() != ':' && path.back() != '/') path += '/';
  return path + LibraryFileName("mpegdll");
}

TMPEGPlayer::TMPEGPlayer(TEventLoop& loop) : FLoop(loop) {}

// The poll timer goes first because its handler calls TimerTick on this object.
TMPEGPlayer::~TMPEGPlayer() {
  FPollTimer.reset();
  // The library would otherwise keep this object's end flag and stream
  // procedures past its life.
  if (FLib.Loaded() && FOpened) FEntry.Close();
  FLib.Release();
}

void TMPEGPlayer::LoadDecoder() {
  if (const std::string path = MPEGLibraryPath(PathToDLL); !FLib.Load(path)) {
    // Where it was looked for, for a user who asks (VORELSAVER_DEBUG=1).
    const bool bare = path.find_first_of("/\\:") == std::string::npos;
    // The message differs for a bare name, which was searched for, and a path, which named one
    // place.
    ReportFailure("LoadDecoder", bare ? path + ": not beside the program (" +
                                            ExtractFilePath(ExecutablePath()) +
                                            ") nor where the system looks for libraries"
                                      : path + ": cannot be loaded");
    Raise(kCantLoadMPEGLibrary, 0);
  }
  // If any entry point is missing, FEntry is emptied and the library unloaded before code 0 is
  // raised.
  if (!BindEntryPoints()) {
    FLib.Unload();
    RaiseCode(0);
  }
  CallInit();
  // The library keeps its clock across players: set or clear it each time.
  if (auto setClock = reinterpret_cast<TMpegSetClockProc>(FLib.Symbol("SetClock"))) {
    setClock(Clock != nullptr ? &LoopClock : nullptr, Clock);
  }
  // The timer starts disabled; its interval is 0 when UseTimer is off, and then StartPolling never
  // enables it.
  FPollTimer = std::make_unique<TTimer>(FLoop);
  FPollTimer->SetEnabled(false);
  FPollTimer->SetInterval(UseTimer ? static_cast<uint32_t>(FTimerFreq) : 0);
  FPollTimer->OnTimer = [this] { TimerTick(); };
  FStreamLength = 0;
}

// Every name is looked up even after a miss, and FEntry gets the table only when all 19 entry
// points resolved.
bool TMPEGPlayer::BindEntryPoints() {
  TEntryPoints e;
  bool all = true;
  auto bind = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(FLib.Symbol(name));
    all = all && slot != nullptr;
  };
  bind(e.Init, "init");
  bind(e.Deinit, "deinit");
  bind(e.Open, "Open");
  bind(e.Pause, "Pause");
  bind(e.Restart, "Restart");
  bind(e.Stop, "Stop");
  bind(e.SetPriority, "SetPriority");
  bind(e.SetOutputDevice, "SetOutputDevice");
  bind(e.Play, "Play");
  bind(e.Close, "Close");
  bind(e.GetFrequency, "GetFrequency");
  bind(e.GetBitrate, "GetBitrate");
  bind(e.GetLayer, "GetLayer");
  bind(e.GetPlayerMode, "GetPlayerMode");
  bind(e.GetCurrentPos, "GetCurrentPos");
  bind(e.GetLength, "GetLength");
  bind(e.ResetPlayerMode, "ResetPlayerMode");
  bind(e.Seek, "Seek");
  bind(e.LastError, "LastError");
  FEntry = all ? e : TEntryPoints{};
  return all;
}

// A library that is not ready is forgotten (and unloaded).
void TMPEGPlayer::CallInit() {
  // A nonzero result from init means ready; zero reads LastError, unloads the library, then raises
  // that code.
  if (FEntry.Init() != 0) return;
  FLastErrorCode = FEntry.LastError();
  FLib.Unload();
  RaiseCode(FLastErrorCode);
}

void TMPEGPlayer::RequireLibrary() const {
  if (!FLib.Loaded()) RaiseCode(0);
}

// Only positive codes raise; zero and negative ones pass.
void TMPEGPlayer::CheckLastError() {
  FLastErrorCode = FEntry.LastError != nullptr ? FEntry.LastError() : 0;
  if (FLastErrorCode > 0) RaiseCode(FLastErrorCode);
}

// The library writes the byte from its own thread.
bool TMPEGPlayer::EndFlagSet() {
  // An acquire load, so the flag written by the library's thread is seen by the thread that polls
  // it.
  return std::atomic_ref<uint8_t>(FEndFlag).load(std::memory_order_acquire) != 0;
}

void TMPEGPlayer::ClearEndFlag() {
  std::atomic_ref<uint8_t>(FEndFlag).store(0);
}

// FOpened becomes true only after an error check, and FPlayedXTimes starts at 1 so that the first
// Play is not taken for a replay; the cached length is what TimerTick clamps against.
void TMPEGPlayer::Open() {
  RequireLibrary();
  if (FOpened) Close();
  FOpened = false;
  if (FromStream) {
    OpenFromStream();
  } else {
    OpenFile();
  }
  if (FLastErrorCode > 0) RaiseCode(FLastErrorCode);
  FOpened = true;
  FPlayedXTimes = 1;
  FStreamLength = GetLength();
  if (AutoPlay) Play();
}

void TMPEGPlayer::OpenFile() {
  // An empty name raises with kNonSpecifiedStreamCode (254); a name too long raises code 3.
  if (FStreamName.empty()) Raise(kNonSpecifiedStream, kNonSpecifiedStreamCode);
  const std::vector<char> name = TextBuffer(FStreamName, kStreamNameBuffer, 3);
  FEntry.Open(name.data(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  FLastErrorCode = FEntry.LastError();
}

// Open sets FPlayedXTimes to 1 and Play raises it to 2, so a later Play after the song ends goes
// through Restart (2 > 1) instead of a fresh play.
void TMPEGPlayer::Play() {
  RequireLibrary();
  if (FPaused) {
    Pause(false);
    return;
  }
  if (FPlaying) return;
  if (!FOpened) Open();
  if (!FOpened) return;
  if (FPlayedXTimes > 1) {
    Restart();
    return;
  }
  Guarded([&] { return FEntry.SetPriority(FPriorityValue); });
  // A too-long output file name raises code 5.
  const std::vector<char> out = TextBuffer(FOutFilename, kOutFilenameBuffer, 5);
  Guarded([&] { return FEntry.SetOutputDevice(FDeviceCode, out.data()); });
  const int32_t result = FEntry.Play(StartPos, EndPos, &FEndFlag);
  FLastErrorCode = FEntry.LastError();
  if (FLastErrorCode > 0) RaiseCode(FLastErrorCode);
  // A nonzero result without an error code still fails, as kPlayFailed with code 0.
  if (result != 0) Raise(kPlayFailed, 0);
  FPlaying = true;
  ++FPlayedXTimes;
  StartPolling();
}

// One tick runs at once, so the position is reported before the first interval passes.
void TMPEGPlayer::StartPolling() {
  if (UseTimer && FPollTimer && FPollTimer->Interval() != 0) {
    FPollTimer->SetEnabled(true);
    TimerTick();
  }
}

void TMPEGPlayer::Restart() {
  RequireLibrary();
  if (!FOpened) RaiseCode(2);
  // The old end flag is cleared first, or the next tick would end the restarted song at once.
  ClearEndFlag();
  Guarded([&] { return FEntry.Restart(); });
  FPlaying = true;
  ++FPlayedXTimes;
  StartPolling();
}

// The library's argument is inverted, 0 to pause and 1 to resume; when nothing plays, a resume
// request is ignored and only a pause request raises code 2.
void TMPEGPlayer::Pause(bool Value) {
  RequireLibrary();
  if (!FPlaying || EndFlagSet()) {
    FPaused = false;
    if (Value) RaiseCode(2);
    return;
  }
  Guarded([&] { return FEntry.Pause(Value ? 0 : 1); });
  FPaused = Value;
}

void TMPEGPlayer::Stop() {
  // Unlike its siblings, this checks the play state before whether the library is loaded.
  if (!FPlaying || EndFlagSet()) RaiseCode(2);
  RequireLibrary();
  Guarded([&] { return FEntry.Stop(); });
  FPlaying = false;
  FPaused = false;
}

void TMPEGPlayer::Close() {
  RequireLibrary();
  // The flags are reset before the library call.
  FOpened = false;
  FPaused = false;
  FPlaying = false;
  FPlayedXTimes = 0;
  Guarded([&] { return FEntry.Close(); });
}

int32_t TMPEGPlayer::GetPlayerMode() {
  RequireLibrary();
  return Guarded([&] { return FEntry.GetPlayerMode(); });
}

int32_t TMPEGPlayer::GetCurrentPos() {
  RequireLibrary();
  return Guarded([&] { return FEntry.GetCurrentPos(); });
}

int32_t TMPEGPlayer::GetLength() {
  RequireLibrary();
  return Guarded([&] { return FEntry.GetLength(); });
}

void TMPEGPlayer::TimerTick() {
  if (!FOpened || !FPlaying) {
    if (FPollTimer) FPollTimer->SetEnabled(false);
    return;
  }
  int32_t pos = GetCurrentPos();
  // A position past the cached length is reported as 0: with a length of 1000, a reading of 1200
  // gives 0.
  if (pos > FStreamLength) pos = 0;
  if (OnPosUpdate) OnPosUpdate(pos, FStreamLength);
  if (!EndFlagSet()) return;
  FPollTimer->SetEnabled(false);
  FPlaying = false;
  // The end flag is cleared only when a handler exists; without one it stays set, and Pause and
  // Stop treat the song as ended.
  if (OnPlayEnd) {
    ClearEndFlag();
    // Nothing after the event: its handler may close, reopen and replay.
    OnPlayEnd(*this);
  }
}

// The index of FPriorityValue in PriorityValues is the priority; a value not in the table reads as
// Normal.
TPlayPriority TMPEGPlayer::PlayerPriority() const {
  for (size_t i = 0; i < PriorityValues.size(); ++i) {
    if (PriorityValues[i] == FPriorityValue) return static_cast<TPlayPriority>(i);
  }
  return TPlayPriority::Normal;
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority value) {
  FPriorityValue = PriorityValues[static_cast<size_t>(value)];
  if (FLib.Loaded()) Guarded([&] { return FEntry.SetPriority(FPriorityValue); });
}

// Zero turns UseTimer off, but a nonzero value does not turn it back on; the interval only reaches
// the timer in LoadDecoder.
void TMPEGPlayer::SetTimerFreq(int32_t value) {
  FTimerFreq = value;
  if (value == 0) UseTimer = false;
}

// Closing means the next Play reopens with the new name.
void TMPEGPlayer::SetStreamName(const std::string& value) {
  FStreamName = value;
  if (FOpened) Close();
}

TOutputDevice TMPEGPlayer::OutputDevice() const {
  return FDeviceCode != 0 ? TOutputDevice::pcmfile : TOutputDevice::wavemapper;
}

// pcmfile takes effect only with an output file name (code 2); otherwise the device code is 0,
// which reads back as wavemapper.
void TMPEGPlayer::SetOutputDevice(TOutputDevice value) {
  FDeviceCode = value == TOutputDevice::pcmfile && !FOutFilename.empty() ? 2 : 0;
}
