// MPEG audio frame headers and the encoder's information frame, read from
// the raw bytes. The Windows back-end feeds its codec one frame at a time and
// learns the stream's length and gapless trim from these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct TFrameHeader {
  int Version = 1;  // 1: MPEG-1, 2: MPEG-2, 25: MPEG-2.5
  int Layer = 3;
  int Bitrate = 0;  // kbit/s
  int Rate = 0;     // Hz
  int Channels = 2;
  int Bytes = 0;    // the whole frame, header included
  int Samples = 0;  // per channel
  bool Crc = false;
};

// The header in the four bytes at `p`; nothing for bytes that are not one
// (free-format frames included: their length cannot be known from the header).
std::optional<TFrameHeader> ParseFrameHeader(const uint8_t* p);

// Two headers belong to the same stream when version, layer and rate agree.
bool SameStream(const uint8_t* a, const uint8_t* b);

// Length of an ID3v2 tag at the start of `data` (0 when there is none).
size_t Id3v2Length(const uint8_t* data, size_t size);

// What the encoder wrote into the stream's first frame ("Xing"/"Info", with
// the LAME extension): the count of audio frames after it and the samples
// the encoder added at the start and the end.
struct TEncoderInfo {
  int64_t Frames = -1;  // -1: not given
  int Delay = 0;
  int Padding = 0;
  bool Gapless = false;  // Delay and Padding were given
};

// The information in `frame` (a whole frame with header `header`); nothing
// when it is an ordinary audio frame.
std::optional<TEncoderInfo> ParseEncoderInfo(const uint8_t* frame, size_t size,
                                             const TFrameHeader& header);

// A decoder's own delay on top of the encoder's: the synthesis filter bank's.
constexpr int kDecoderDelay = 529;
