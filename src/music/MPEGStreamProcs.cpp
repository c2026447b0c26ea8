// The procedures the library calls back in stream mode: each gets the player
// (the context given to "Open") and forwards to the player's event, with the
// answer of a source that is not there when the event is not assigned.
#include "music/MPEGPlayer.h"

struct TMPEGStreamProcs {
  static TMPEGPlayer& Of(void* host) { return *static_cast<TMPEGPlayer*>(host); }

  static void MPEGDLL_CALL Open(void* host, uint8_t* nonseekable, void** context) {
    TMPEGPlayer& p = Of(host);
    if (!p.OnOpenStream) {
      *context = nullptr;
      return;
    }
    bool flag = *nonseekable != 0;
    p.OnOpenStream(flag, *context);
    *nonseekable = flag ? 1 : 0;
  }

  static void MPEGDLL_CALL Close(void* host, void* context) {
    if (Of(host).OnCloseStream) Of(host).OnCloseStream(context);
  }

  static void MPEGDLL_CALL Restart(void* host, void* context, uint8_t* res) {
    bool ok = false;
    if (Of(host).OnRestartStream) Of(host).OnRestartStream(context, ok);
    *res = ok ? 1 : 0;
  }

  static void MPEGDLL_CALL Read(void* host, void* context, void* buffer, int32_t toRead,
                                int32_t* read, uint8_t* res) {
    bool ok = false;
    if (Of(host).OnReadStream) Of(host).OnReadStream(context, buffer, toRead, *read, ok);
    *res = ok ? 1 : 0;
  }

  static void MPEGDLL_CALL Seek(void* host, void* context, int32_t distance, int32_t method,
                                int32_t* res) {
    if (!Of(host).OnSeekStream) {
      *res = -1;
      return;
    }
    Of(host).OnSeekStream(context, distance, method, *res);
  }

  static void MPEGDLL_CALL Size(void* host, void* context, int32_t* res) {
    if (!Of(host).OnGetStreamSize) {
      *res = -1;
      return;
    }
    Of(host).OnGetStreamSize(context, *res);
  }
};

void TMPEGPlayer::OpenFromStream() {
  FEntry.Open(nullptr, 1, &TMPEGStreamProcs::Open, &TMPEGStreamProcs::Close,
              &TMPEGStreamProcs::Restart, &TMPEGStreamProcs::Read, &TMPEGStreamProcs::Seek,
              &TMPEGStreamProcs::Size, this);
  FLastErrorCode = FEntry.LastError();
}
