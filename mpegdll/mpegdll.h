/* The decoder library's binary interface: plain C, 32-bit integers,
   zero-terminated text. The saver binds these entry points by name at run
   time; a host may also link against them directly. */
#ifndef MPEGDLL_H
#define MPEGDLL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define MPEGDLL_CALL __stdcall
#define MPEGDLL_EXPORT __declspec(dllexport)
#else
#define MPEGDLL_CALL
#define MPEGDLL_EXPORT __attribute__((visibility("default")))
#endif

/* Error codes returned by LastError. */
enum {
  MPEGDLL_OK = 0,
  MPEGDLL_DECODER_ERROR = 1,
  MPEGDLL_INCORRECT_MODE = 2,
  MPEGDLL_INPUT_ERROR = 3,
  MPEGDLL_NONSEEKABLE = 4,
  MPEGDLL_DEVICE_FAILURE = 5
};

/* Player modes returned by GetPlayerMode. */
enum {
  MPEGDLL_MODE_CLOSED = 0,
  MPEGDLL_MODE_STOPPED = 1,
  MPEGDLL_MODE_PAUSED = 2,
  MPEGDLL_MODE_PLAYING = 3
};

/* Output devices of SetOutputDevice. */
enum { MPEGDLL_DEVICE_DEFAULT = 0, MPEGDLL_DEVICE_WAVFILE = 2 };

/* Stream procedures for Open in stream mode (kind 1). The first argument is
   the host context given to Open; the stream context is what the open
   procedure stored. */
typedef void(MPEGDLL_CALL* TMpegOpenStreamProc)(void* host, uint8_t* nonseekable, void** stream);
typedef void(MPEGDLL_CALL* TMpegCloseStreamProc)(void* host, void* stream);
typedef void(MPEGDLL_CALL* TMpegRestartStreamProc)(void* host, void* stream, uint8_t* res);
typedef void(MPEGDLL_CALL* TMpegReadStreamProc)(void* host, void* stream, void* buffer,
                                                int32_t toRead, int32_t* read, uint8_t* res);
typedef void(MPEGDLL_CALL* TMpegSeekStreamProc)(void* host, void* stream, int32_t distance,
                                                int32_t method, int32_t* res);
typedef void(MPEGDLL_CALL* TMpegStreamSizeProc)(void* host, void* stream, int32_t* res);

/* The entry points, as function pointer types for hosts that bind by name. */
typedef uint8_t(MPEGDLL_CALL* TMpegInitProc)(void);
typedef void(MPEGDLL_CALL* TMpegDeinitProc)(void);
typedef int32_t(MPEGDLL_CALL* TMpegOpenProc)(const char* name, int32_t kind,
                                             TMpegOpenStreamProc open, TMpegCloseStreamProc close,
                                             TMpegRestartStreamProc restart,
                                             TMpegReadStreamProc read, TMpegSeekStreamProc seek,
                                             TMpegStreamSizeProc size, void* host);
typedef int32_t(MPEGDLL_CALL* TMpegIntProc)(int32_t value);
typedef int32_t(MPEGDLL_CALL* TMpegVoidProc)(void);
typedef int32_t(MPEGDLL_CALL* TMpegSetOutputDeviceProc)(int32_t device, const char* file);
typedef int32_t(MPEGDLL_CALL* TMpegPlayProc)(int32_t startMs, int32_t endMs, uint8_t* endFlag);
/* Clock for the paced silent output; returns milliseconds. */
typedef uint64_t (*TMpegClockProc)(void* context);
typedef void(MPEGDLL_CALL* TMpegSetClockProc)(TMpegClockProc clock, void* context);

MPEGDLL_EXPORT uint8_t MPEGDLL_CALL init(void);
MPEGDLL_EXPORT void MPEGDLL_CALL deinit(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL Open(const char* name, int32_t kind, TMpegOpenStreamProc open,
                                         TMpegCloseStreamProc close, TMpegRestartStreamProc restart,
                                         TMpegReadStreamProc read, TMpegSeekStreamProc seek,
                                         TMpegStreamSizeProc size, void* host);
/* 0 pauses, 1 resumes. */
MPEGDLL_EXPORT int32_t MPEGDLL_CALL Pause(int32_t resume);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL Restart(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL Stop(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL SetPriority(int32_t priority);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL SetOutputDevice(int32_t device, const char* file);
/* Plays from startMs to endMs (0: the end) in the background; writes a
   non-zero byte to *endFlag when the stream has played to its end. */
MPEGDLL_EXPORT int32_t MPEGDLL_CALL Play(int32_t startMs, int32_t endMs, uint8_t* endFlag);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL Close(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL GetFrequency(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL GetBitrate(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL GetLayer(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL GetPlayerMode(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL GetCurrentPos(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL GetLength(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL ResetPlayerMode(void);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL Seek(int32_t positionMs);
MPEGDLL_EXPORT int32_t MPEGDLL_CALL LastError(void);
/* Not one of the player's entry points: with a clock set, device 0 becomes a
   silent output that consumes sound at the pace of that clock (headless runs
   on a virtual clock). A null clock goes back to the sound device. */
MPEGDLL_EXPORT void MPEGDLL_CALL SetClock(TMpegClockProc clock, void* context);

#ifdef __cplusplus
}
#endif

#endif
