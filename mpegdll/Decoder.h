// One MPEG audio stream: from a file, or from the host's stream procedures.
// Decodes to interleaved 16-bit frames, with libmpg123 on Linux and the
// system's MP3 codec (ACM) on Windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mpegdll.h"

struct TStreamProcs {
  TMpegOpenStreamProc Open = nullptr;
  TMpegCloseStreamProc Close = nullptr;
  TMpegRestartStreamProc Restart = nullptr;
  TMpegReadStreamProc Read = nullptr;
  TMpegSeekStreamProc Seek = nullptr;
  TMpegStreamSizeProc Size = nullptr;
  void* Host = nullptr;
};

class TDecoder {
 public:
  TDecoder();
  ~TDecoder();
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  // Each returns an error code of the library (0 on success).
  int OpenFile(const std::string& path);
  int OpenStream(const TStreamProcs& procs);
  void Close();
  // Back to the first frame; streams that cannot seek are rewound through
  // their restart procedure.
  int Rewind();
  int SeekMs(int32_t ms);

  // Decodes up to `frames` frames into `out`; returns the frames decoded,
  // 0 at the end of the stream, -1 on a decoding error.
  long Read(int16_t* out, size_t frames);

  [[nodiscard]] bool IsOpen() const { return FEngine != nullptr; }
  [[nodiscard]] int Rate() const { return FRate; }
  [[nodiscard]] int Channels() const { return FChannels; }
  [[nodiscard]] int32_t LengthMs() const { return FLengthMs; }
  [[nodiscard]] bool Seekable() const { return !FNonseekable; }
  [[nodiscard]] int Bitrate() const { return FBitrate; }
  [[nodiscard]] int Layer() const { return FLayer; }
  // Nothing decoded since the stream was opened or rewound.
  [[nodiscard]] bool AtStart() const { return FAtStart; }

 private:
  // The decoding library's state, one per back-end.
  struct TEngine;

  int Begin();  // fixes the output format and measures the length

  std::unique_ptr<TEngine> FEngine;
  bool FFromStream = false;
  bool FNonseekable = false;
  TStreamProcs FProcs;
  void* FStream = nullptr;
  int FRate = 0;
  int FChannels = 0;
  int32_t FLengthMs = 0;
  int FBitrate = 0;
  int FLayer = 0;
  bool FAtStart = true;
};
