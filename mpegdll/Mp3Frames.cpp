#include "Mp3Frames.h"

#include <array>
#include <cstring>

namespace {

// Bitrates in kbit/s by [MPEG-1 ? 0 : 1][layer - 1][index]; index 0 is free
// format and 15 is invalid.
constexpr std::array<std::array<std::array<int, 16>, 3>, 2> kBitrates{{
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}},
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}},
}};

constexpr std::array<int, 3> kRates{44100, 48000, 32000};

uint32_t BigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::optional<TFrameHeader> ParseFrameHeader(const uint8_t* p) {
  const uint32_t h = BigEndian(p);
  if ((h & 0xFFE00000u) != 0xFFE00000u) return std::nullopt;
  const unsigned versionBits = (h >> 19) & 3;
  const unsigned layerBits = (h >> 17) & 3;
  const unsigned bitrateIndex = (h >> 12) & 15;
  const unsigned rateIndex = (h >> 10) & 3;
  if (versionBits == 1 || layerBits == 0 || rateIndex == 3) return std::nullopt;
  TFrameHeader f;
  f.Version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  f.Layer = 4 - static_cast<int>(layerBits);
  const bool mpeg1 = f.Version == 1;
  f.Bitrate = kBitrates[mpeg1 ? 0 : 1][static_cast<size_t>(f.Layer - 1)][bitrateIndex];
  if (f.Bitrate == 0) return std::nullopt;
  f.Rate = kRates[rateIndex] >> (f.Version == 1 ? 0 : f.Version == 2 ? 1 : 2);
  f.Channels = ((h >> 6) & 3) == 3 ? 1 : 2;
  f.Crc = ((h >> 16) & 1) == 0;
  const int padding = static_cast<int>((h >> 9) & 1);
  if (f.Layer == 1) {
    f.Samples = 384;
    f.Bytes = (12 * f.Bitrate * 1000 / f.Rate + padding) * 4;
  } else {
    // Layer III of MPEG-2 and 2.5 has half the samples of MPEG-1.
    f.Samples = f.Layer == 3 && !mpeg1 ? 576 : 1152;
    f.Bytes = f.Samples / 8 * f.Bitrate * 1000 / f.Rate + padding;
  }
  return f;
}

bool SameStream(const uint8_t* a, const uint8_t* b) {
  constexpr uint32_t kMask = 0xFFFE0C00u;  // sync, version, layer, rate
  return (BigEndian(a) & kMask) == (BigEndian(b) & kMask);
}

size_t Id3v2Length(const uint8_t* data, size_t size) {
  if (size < 10 || std::memcmp(data, "ID3", 3) != 0) return 0;
  // The size is four 7-bit bytes; a byte with its top bit set is no tag.
  size_t body = 0;
  for (int i = 6; i < 10; ++i) {
    if (data[i] & 0x80) return 0;
    body = body << 7 | data[i];
  }
  const bool footer = (data[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

std::optional<TEncoderInfo> ParseEncoderInfo(const uint8_t* frame, size_t size,
                                             const TFrameHeader& header) {
  if (header.Layer != 3) return std::nullopt;
  // The tag follows the side information, whose size depends on the version
  // and the channel count.
  const size_t sideInfo =
      header.Version == 1 ? (header.Channels == 1 ? 17 : 32) : (header.Channels == 1 ? 9 : 17);
  size_t at = 4 + sideInfo;
  if (size < at + 8) return std::nullopt;
  if (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0) {
    return std::nullopt;
  }
  TEncoderInfo info;
  const uint32_t flags = BigEndian(frame + at + 4);
  at += 8;
  if (flags & 1) {
    if (size < at + 4) return info;
    info.Frames = BigEndian(frame + at);
    at += 4;
  }
  if (flags & 2) at += 4;    // byte count
  if (flags & 4) at += 100;  // seek table
  if (flags & 8) at += 4;    // quality
  // The encoder's extension: a name, then the delay and padding as two
  // 12-bit numbers 21 bytes in.
  if (size < at + 24) return info;
  const uint8_t* ext = frame + at;
  if (std::memcmp(ext, "LAME", 4) != 0 && std::memcmp(ext, "Lavf", 4) != 0 &&
      std::memcmp(ext, "Lavc", 4) != 0) {
    return info;
  }
  info.Delay = ext[21] << 4 | ext[22] >> 4;
  info.Padding = (ext[22] & 0x0F) << 8 | ext[23];
  info.Gapless = true;
  return info;
}
