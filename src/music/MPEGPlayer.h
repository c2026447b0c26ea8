// The MPEG audio player: drives our decoder library, loaded at run time and
// bound by export name, turns the library's error codes into TMPEGError and
// notices the end of play by polling a byte that the library sets.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mpegdll.h"
#include "music/MPEGError.h"
#include "platform/DynamicLibrary.h"
#include "platform/EventLoop.h"

enum class TPlayPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum class TOutputDevice { wavemapper, pcmfile };

class TMPEGPlayer;

using TOpenStreamEvent = std::function<void(bool& Nonseekable, void*& Context)>;
using TCloseStreamEvent = std::function<void(void* Context)>;
using TRestartStreamEvent = std::function<void(void* Context, bool& res)>;
using TGetStreamSizeEvent = std::function<void(void* Context, int32_t& res)>;
using TSeekStreamEvent =
    std::function<void(void* Context, int32_t numbytes, int32_t MoveMethod, int32_t& res)>;
using TReadStreamEvent =
    std::function<void(void* Context, void* read_buffer, int32_t nNumberOfBytesToRead,
                       int32_t& nNumberOfBytesRead, bool& res)>;
using TPosUpdateEvent = std::function<void(int32_t Pos, int32_t Len)>;
using TMPEGNotifyEvent = std::function<void(TMPEGPlayer& Sender)>;

// The priority values sent to the library, indexed by TPlayPriority.
inline constexpr std::array<int32_t, 7> PriorityValues = {-15, -2, -1, 0, 1, 2, 15};

// The library's file for PathToDLL: the folder, a separator unless it
// already ends in one (or in a drive colon), then the platform's name.
std::string MPEGLibraryPath(const std::string& pathToDLL);

class TMPEGPlayer {
 public:
  explicit TMPEGPlayer(TEventLoop& loop);
  // Frees the timer and leaves the library loaded. An open stream is closed
  // (which stops its play) so that the library never reaches EndFlag or the
  // stream events after this object is gone.
  virtual ~TMPEGPlayer();
  TMPEGPlayer(const TMPEGPlayer&) = delete;
  TMPEGPlayer& operator=(const TMPEGPlayer&) = delete;

  void LoadDecoder();
  void Open();
  void Play();
  void Pause(bool Value);
  void Restart();
  void Stop();
  void Close();
  int32_t GetPlayerMode();
  int32_t GetCurrentPos();
  int32_t GetLength();
  // The polling timer's handler.
  virtual void TimerTick();

  // Properties without setter logic.
  bool Seekable = false;  // kept for the caller only
  bool FromStream = false;
  bool UseTimer = false;
  bool AutoPlay = false;
  std::string PathToDLL;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  // When set before LoadDecoder, the library's default output is a silent
  // one paced by this loop's clock (headless runs on a virtual clock).
  TEventLoop* Clock = nullptr;

  TOpenStreamEvent OnOpenStream;
  TCloseStreamEvent OnCloseStream;
  TRestartStreamEvent OnRestartStream;
  TGetStreamSizeEvent OnGetStreamSize;
  TSeekStreamEvent OnSeekStream;
  TReadStreamEvent OnReadStream;
  TPosUpdateEvent OnPosUpdate;
  TMPEGNotifyEvent OnPlayEnd;

  [[nodiscard]] TPlayPriority PlayerPriority() const;
  void SetPlayerPriority(TPlayPriority value);
  [[nodiscard]] int32_t TimerFreq() const { return FTimerFreq; }
  void SetTimerFreq(int32_t value);
  [[nodiscard]] const std::string& StreamName() const { return FStreamName; }
  void SetStreamName(const std::string& value);
  [[nodiscard]] TOutputDevice OutputDevice() const;
  void SetOutputDevice(TOutputDevice value);
  [[nodiscard]] const std::string& OutFilename() const { return FOutFilename; }
  void SetOutFilename(const std::string& value) { FOutFilename = value; }
  [[nodiscard]] int32_t PlayedXTimes() const { return FPlayedXTimes; }

  // State for callers and tests.
  [[nodiscard]] bool LibraryLoaded() const { return FLib.Loaded(); }
  [[nodiscard]] bool Opened() const { return FOpened; }
  [[nodiscard]] bool Playing() const { return FPlaying; }
  [[nodiscard]] bool Paused() const { return FPaused; }
  [[nodiscard]] int32_t LastErrorCode() const { return FLastErrorCode; }
  [[nodiscard]] int32_t StreamLength() const { return FStreamLength; }
  [[nodiscard]] const TTimer* PollTimer() const { return FPollTimer.get(); }

 private:
  struct TEntryPoints {
    TMpegInitProc Init = nullptr;
    TMpegDeinitProc Deinit = nullptr;
    TMpegOpenProc Open = nullptr;
    TMpegIntProc Pause = nullptr;
    TMpegVoidProc Restart = nullptr;
    TMpegVoidProc Stop = nullptr;
    TMpegIntProc SetPriority = nullptr;
    TMpegSetOutputDeviceProc SetOutputDevice = nullptr;
    TMpegPlayProc Play = nullptr;
    TMpegVoidProc Close = nullptr;
    TMpegVoidProc GetFrequency = nullptr;
    TMpegVoidProc GetBitrate = nullptr;
    TMpegVoidProc GetLayer = nullptr;
    TMpegVoidProc GetPlayerMode = nullptr;
    TMpegVoidProc GetCurrentPos = nullptr;
    TMpegVoidProc GetLength = nullptr;
    TMpegVoidProc ResetPlayerMode = nullptr;
    TMpegIntProc Seek = nullptr;
    TMpegVoidProc LastError = nullptr;
  };

  bool BindEntryPoints();
  void CallInit();
  void RequireLibrary() const;
  // Reads "LastError" into LastErrorCode and raises when it names an error.
  void CheckLastError();
  template <typename F>
  int32_t Guarded(F call) {
    const int32_t result = call();
    CheckLastError();
    return result;
  }
  void StartPolling();
  [[nodiscard]] bool EndFlagSet();
  void ClearEndFlag();
  void OpenFromStream();
  void OpenFile();

  friend struct TMPEGStreamProcs;

  TEventLoop& FLoop;
  TDynamicLibrary FLib;
  TEntryPoints FEntry;
  int32_t FDeviceCode = 0;
  bool FOpened = false;
  bool FPlaying = false;
  bool FPaused = false;
  uint8_t FEndFlag = 0;
  int32_t FPriorityValue = 0;
  std::unique_ptr<TTimer> FPollTimer;
  int32_t FStreamLength = 0;
  int32_t FLastErrorCode = 0;
  int32_t FTimerFreq = 0;
  std::string FStreamName;
  std::string FOutFilename;
  int32_t FPlayedXTimes = 0;
};
