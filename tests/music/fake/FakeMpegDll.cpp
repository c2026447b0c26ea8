// A stand-in decoder library for the player's tests: it logs every call,
// answers with error codes and results the test sets, and ends a play only
// when the test says so. Built in variants: one lacks an entry point, one
// fails to initialise.
#include <cstdio>
#include <string>

#include "mpegdll.h"

#define FAKE_EXPORT extern "C" MPEGDLL_EXPORT

namespace {

std::string Log;
std::string FailCall;  // the next call of this entry point fails
int32_t FailCode = 0;
int32_t Error = 0;
int32_t PlayResult = 0;
int32_t Position = 0;
int32_t Length = 0;
int32_t Mode = 0;
uint8_t* EndFlag = nullptr;

void Note(const std::string& call) {
  if (!Log.empty()) Log += ';';
  Log += call;
  Error = 0;
  if (!FailCall.empty() && call.rfind(FailCall, 0) == 0) {
    Error = FailCode;
    FailCall.clear();
  }
}

// Runs the six stream procedures the way a library would, and logs what
// they answered.
void ProbeStream(TMpegOpenStreamProc open, TMpegCloseStreamProc close,
                 TMpegRestartStreamProc restart, TMpegReadStreamProc read, TMpegSeekStreamProc seek,
                 TMpegStreamSizeProc size, void* host) {
  uint8_t nonseekable = 0;
  void* stream = reinterpret_cast<void*>(0x1);
  open(host, &nonseekable, &stream);
  uint8_t ok = 7;
  restart(host, stream, &ok);
  char buffer[8] = {};
  int32_t got = -5;
  uint8_t readOk = 7;
  read(host, stream, buffer, 8, &got, &readOk);
  int32_t seekRes = 5;
  seek(host, stream, 3, 1, &seekRes);
  int32_t sizeRes = 5;
  size(host, stream, &sizeRes);
  close(host, stream);
  char text[160];
  // "%p" prints a null pointer differently from one C library to the next.
  char context[40] = "null";
  if (stream != nullptr) std::snprintf(context, sizeof context, "%p", stream);
  std::snprintf(text, sizeof text, "stream:ns=%d,ctx=%s,restart=%d,read=%d/%d/%.8s,seek=%d,size=%d",
                nonseekable, context, ok, readOk, got, buffer, seekRes, sizeRes);
  Log += ';';
  Log += text;
}

}  // namespace

#ifdef FAKE_INIT_FAILS
FAKE_EXPORT uint8_t MPEGDLL_CALL init(void) {
  Error = MPEGDLL_INPUT_ERROR;
  return 0;
}
#else
FAKE_EXPORT uint8_t MPEGDLL_CALL init(void) {
  Note("init");
  return 1;
}
#endif

FAKE_EXPORT void MPEGDLL_CALL deinit(void) {
  Note("deinit");
}

FAKE_EXPORT int32_t MPEGDLL_CALL Open(const char* name, int32_t kind, TMpegOpenStreamProc open,
                                      TMpegCloseStreamProc close, TMpegRestartStreamProc restart,
                                      TMpegReadStreamProc read, TMpegSeekStreamProc seek,
                                      TMpegStreamSizeProc size, void* host) {
  Note(std::string("Open(") + (name != nullptr ? name : "null") + "," + std::to_string(kind) + ")");
  if (kind == 1 && Error == 0) ProbeStream(open, close, restart, read, seek, size, host);
  if (Error == 0) Mode = MPEGDLL_MODE_STOPPED;
  return 0;
}

FAKE_EXPORT int32_t MPEGDLL_CALL Pause(int32_t resume) {
  Note("Pause(" + std::to_string(resume) + ")");
  return 0;
}

FAKE_EXPORT int32_t MPEGDLL_CALL Restart(void) {
  Note("Restart");
  Mode = MPEGDLL_MODE_PLAYING;
  return 0;
}

FAKE_EXPORT int32_t MPEGDLL_CALL Stop(void) {
  Note("Stop");
  Mode = MPEGDLL_MODE_STOPPED;
  return 0;
}

FAKE_EXPORT int32_t MPEGDLL_CALL SetPriority(int32_t priority) {
  Note("SetPriority(" + std::to_string(priority) + ")");
  return 0;
}

FAKE_EXPORT int32_t MPEGDLL_CALL SetOutputDevice(int32_t device, const char* file) {
  Note("SetOutputDevice(" + std::to_string(device) + "," + file + ")");
  return 0;
}

FAKE_EXPORT int32_t MPEGDLL_CALL Play(int32_t startMs, int32_t endMs, uint8_t* endFlag) {
  Note("Play(" + std::to_string(startMs) + "," + std::to_string(endMs) + ")");
  EndFlag = endFlag;
  if (Error == 0 && PlayResult == 0) Mode = MPEGDLL_MODE_PLAYING;
  return PlayResult;
}

FAKE_EXPORT int32_t MPEGDLL_CALL Close(void) {
  Note("Close");
  Mode = MPEGDLL_MODE_CLOSED;
  return 0;
}

FAKE_EXPORT int32_t MPEGDLL_CALL GetFrequency(void) {
  return 44100;
}
FAKE_EXPORT int32_t MPEGDLL_CALL GetBitrate(void) {
  return 128;
}
FAKE_EXPORT int32_t MPEGDLL_CALL GetLayer(void) {
  return 3;
}

FAKE_EXPORT int32_t MPEGDLL_CALL GetPlayerMode(void) {
  Note("GetPlayerMode");
  return Mode;
}

FAKE_EXPORT int32_t MPEGDLL_CALL GetCurrentPos(void) {
  Note("GetCurrentPos");
  return Position;
}

FAKE_EXPORT int32_t MPEGDLL_CALL GetLength(void) {
  Note("GetLength");
  return Length;
}

FAKE_EXPORT int32_t MPEGDLL_CALL ResetPlayerMode(void) {
  return 0;
}

#ifndef FAKE_MISSING_EXPORT
FAKE_EXPORT int32_t MPEGDLL_CALL Seek(int32_t) {
  return 0;
}
#endif

FAKE_EXPORT int32_t MPEGDLL_CALL LastError(void) {
  return Error;
}

// Controls for the tests.
FAKE_EXPORT void FakeReset(void) {
  Log.clear();
  FailCall.clear();
  FailCode = Error = PlayResult = Position = Length = Mode = 0;
  EndFlag = nullptr;
}
FAKE_EXPORT const char* FakeLog(void) {
  return Log.c_str();
}
FAKE_EXPORT void FakeClearLog(void) {
  Log.clear();
}
FAKE_EXPORT void FakeFail(const char* call, int32_t code) {
  FailCall = call;
  FailCode = code;
}
FAKE_EXPORT void FakeSetPlayResult(int32_t result) {
  PlayResult = result;
}
FAKE_EXPORT void FakeSetPosition(int32_t pos, int32_t length) {
  Position = pos;
  Length = length;
}
// The end of the stream: what the real library's thread does.
FAKE_EXPORT void FakeFinish(void) {
  if (EndFlag != nullptr) *EndFlag = 1;
  Mode = MPEGDLL_MODE_STOPPED;
}
