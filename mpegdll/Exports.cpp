// The library's entry points: each records its error code for LastError and
// forwards to the one player of the process.
#include <memory>

#include "Playback.h"
#include "mpegdll.h"

namespace {

// Made by init or SetClock and destroyed by deinit; every other entry point except LastError goes
// through Guarded or Query and needs it.
std::unique_ptr<TPlayback> Player;
// Each entry point except LastError and SetClock overwrites it, so it describes the latest call
// only.
int32_t Error = MPEGDLL_OK;

// Records the code of the call; a call before init is in the wrong mode.
template <typename F>
int32_t Guarded(F&& call) {
  // Without a player the call is not made, and the wrong-mode code is both stored and returned.
  if (!Player) {
    Error = MPEGDLL_INCORRECT_MODE;
    return MPEGDLL_INCORRECT_MODE;
  }
  Error = call(*Player);
  return Error;
}

// Getters return a value, not a code. Without a player they return 0 and leave the error in Error;
// with one, Error is set to OK first.
int32_t Query(int32_t (*read)(TPlayback&)) {
  if (!Player) {
    Error = MPEGDLL_INCORRECT_MODE;
    return 0;
  }
  Error = MPEGDLL_OK;
  return read(*Player);
}

}  // namespace

extern "C" {

uint8_t MPEGDLL_CALL init(void) {
  // A second init keeps the existing player and its state, and it always reports success.
  if (!Player) Player = std::make_unique<TPlayback>();
  Error = MPEGDLL_OK;
  return 1;
}

void MPEGDLL_CALL deinit(void) {
  Player.reset();
  Error = MPEGDLL_OK;
}

int32_t MPEGDLL_CALL Open(const char* name, int32_t kind, TMpegOpenStreamProc open,
                          TMpegCloseStreamProc close, TMpegRestartStreamProc restart,
                          TMpegReadStreamProc read, TMpegSeekStreamProc seek,
                          TMpegStreamSizeProc size, void* host) {
  const TStreamProcs procs{open, close, restart, read, seek, size, host};
  return Guarded([&](TPlayback& p) { return p.Open(name, kind, procs); });
}

int32_t MPEGDLL_CALL Pause(int32_t resume) {
  return Guarded([&](TPlayback& p) { return p.Pause(resume != 0); });
}

int32_t MPEGDLL_CALL Restart(void) {
  return Guarded([](TPlayback& p) { return p.Restart(); });
}

int32_t MPEGDLL_CALL Stop(void) {
  return Guarded([](TPlayback& p) { return p.Stop(); });
}

int32_t MPEGDLL_CALL SetPriority(int32_t priority) {
  // SetPriority gives no code, so OK is recorded.
  return Guarded([&](TPlayback& p) {
    p.SetPriority(priority);
    return MPEGDLL_OK;
  });
}

int32_t MPEGDLL_CALL SetOutputDevice(int32_t device, const char* file) {
  return Guarded([&](TPlayback& p) { return p.SetOutputDevice(device, file); });
}

int32_t MPEGDLL_CALL Play(int32_t startMs, int32_t endMs, uint8_t* endFlag) {
  return Guarded([&](TPlayback& p) { return p.Play(startMs, endMs, endFlag); });
}

int32_t MPEGDLL_CALL Close(void) {
  return Guarded([](TPlayback& p) { return p.Close(); });
}

int32_t MPEGDLL_CALL GetFrequency(void) {
  return Query([](TPlayback& p) { return int32_t(p.Decoder().Rate()); });
}

int32_t MPEGDLL_CALL GetBitrate(void) {
  return Query([](TPlayback& p) { return int32_t(p.Decoder().Bitrate()); });
}

int32_t MPEGDLL_CALL GetLayer(void) {
  return Query([](TPlayback& p) { return int32_t(p.Decoder().Layer()); });
}

int32_t MPEGDLL_CALL GetPlayerMode(void) {
  return Query([](TPlayback& p) { return p.Mode(); });
}

int32_t MPEGDLL_CALL GetCurrentPos(void) {
  return Query([](TPlayback& p) { return p.PositionMs(); });
}

int32_t MPEGDLL_CALL GetLength(void) {
  return Query([](TPlayback& p) { return p.LengthMs(); });
}

// A stopped player is the only mode to go back to.
int32_t MPEGDLL_CALL ResetPlayerMode(void) {
  // A closed player is left as it is and 0 is returned; in any other mode the player is stopped
  // and Stop's code is recorded.
  return Guarded([](TPlayback& p) { return p.Mode() == MPEGDLL_MODE_CLOSED ? 0 : p.Stop(); });
}

int32_t MPEGDLL_CALL Seek(int32_t positionMs) {
  return Guarded([&](TPlayback& p) { return p.Seek(positionMs); });
}

int32_t MPEGDLL_CALL LastError(void) {
  return Error;
}

void MPEGDLL_CALL SetClock(TMpegClockProc clock, void* context) {
  // May come before init: it makes the player itself, and a later init keeps that player with this
  // clock.
  if (!Player) Player = std::make_unique<TPlayback>();
  Player->SetClock(clock, context);
}

}  // extern "C"
