// Reading MPEG audio frame headers, ID3v2 tags and the encoder's information
// frame from raw bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Mp3Frames.h"

namespace {

// Splits a 32-bit header into its four bytes, most significant first, as they appear in the
// stream: 0xFFFB9064 becomes FF FB 90 64.
std::array<uint8_t, 4> Bytes(uint32_t h) {
  return {uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
}

struct THeaderCase {
  const char* What;
  uint32_t Header;
  std::optional<TFrameHeader> Expected;
};

TEST(Mp3Frames, ParsesHeaders) {
  const THeaderCase cases[] = {
      {"MPEG-1 layer III 128 kbit/s 44.1 kHz joint stereo", 0xFFFB9064,
       TFrameHeader{1, 3, 128, 44100, 2, 417, 1152, false}},
      {"the same with the padding byte", 0xFFFB9264,
       TFrameHeader{1, 3, 128, 44100, 2, 418, 1152, false}},
      {"MPEG-1 layer III 320 kbit/s 48 kHz mono, CRC", 0xFFFAE4C0,
       TFrameHeader{1, 3, 320, 48000, 1, 960, 1152, true}},
      {"MPEG-2 layer III 48 kbit/s 22.05 kHz mono", 0xFFF360C4,
       TFrameHeader{2, 3, 48, 22050, 1, 156, 576, false}},
      {"MPEG-2.5 layer III 8 kbit/s 8 kHz stereo", 0xFFE31800,
       TFrameHeader{25, 3, 8, 8000, 2, 72, 576, false}},
      {"MPEG-1 layer II 192 kbit/s 48 kHz", 0xFFFDA400,
       TFrameHeader{1, 2, 192, 48000, 2, 576, 1152, false}},
      {"MPEG-1 layer I 448 kbit/s 32 kHz, padded", 0xFFFFEA00,
       TFrameHeader{1, 1, 448, 32000, 2, 676, 384, false}},
      {"no sync", 0xFFDB9064, std::nullopt},
      {"reserved version", 0xFFEB9064, std::nullopt},
      {"reserved layer", 0xFFF99064, std::nullopt},
      {"free format", 0xFFFB0064, std::nullopt},
      {"bitrate index 15", 0xFFFBF064, std::nullopt},
      {"reserved sample rate", 0xFFFB9C64, std::nullopt},
      {"ASCII text", 0x78787878, std::nullopt},
  };
  for (const THeaderCase& c : cases) {
    SCOPED_TRACE(c.What);
    const auto bytes = Bytes(c.Header);
    const std::optional<TFrameHeader> h = ParseFrameHeader(bytes.data());
    // Asserting here stops the case before Expected is dereferenced when only one side holds a
    // value.
    ASSERT_EQ(h.has_value(), c.Expected.has_value());
    if (!h) continue;
    EXPECT_EQ(h->Version, c.Expected->Version);
    EXPECT_EQ(h->Layer, c.Expected->Layer);
    EXPECT_EQ(h->Bitrate, c.Expected->Bitrate);
    EXPECT_EQ(h->Rate, c.Expected->Rate);
    EXPECT_EQ(h->Channels, c.Expected->Channels);
    EXPECT_EQ(h->Bytes, c.Expected->Bytes);
    EXPECT_EQ(h->Samples, c.Expected->Samples);
    EXPECT_EQ(h->Crc, c.Expected->Crc);
  }
}

// Each other header differs from a in one field: padding, bitrate index, channel mode, version,
// layer or sample-rate index. Only the first three may change within one stream.
TEST(Mp3Frames, SameStreamIgnoresBitrateAndPaddingOnly) {
  const auto a = Bytes(0xFFFB9064);
  const struct {
    uint32_t Other;
    bool Same;
  } cases[] = {
      {0xFFFB9264, true},   // padding
      {0xFFFBE064, true},   // another bitrate (VBR)
      {0xFFFB90C4, true},   // another channel mode
      {0xFFF39064, false},  // MPEG-2
      {0xFFFD9064, false},  // layer II
      {0xFFFB9464, false},  // 48 kHz
  };
  for (const auto& c : cases) {
    const auto b = Bytes(c.Other);
    EXPECT_EQ(SameStream(a.data(), b.data()), c.Same) << std::hex << c.Other;
  }
}

// The size is four synchsafe bytes of seven bits each: 00 00 02 01 gives 2 × 128 + 1 = 257, plus
// the 10-byte header. Flag 0x10 in version 4 adds a 10-byte footer. A size byte with its top bit
// set, fewer than ten bytes, or no "ID3" gives 0.
TEST(Mp3Frames, Id3v2Length) {
  const struct {
    std::string Bytes;
    size_t Length;
  } cases[] = {
      {std::string("ID3\x03\x00\x00\x00\x00\x02\x01", 10), 10 + 257},
      {std::string("ID3\x04\x00\x10\x00\x00\x00\x05", 10), 10 + 5 + 10},  // with footer
      {std::string("ID3\x03\x00\x00\x00\x00\x80\x01", 10), 0},            // not a synchsafe size
      {std::string("ID3\x03\x00\x00\x00", 7), 0},                         // cut short
      {std::string("\xFF\xFB\x90\x64\x00\x00\x00\x00\x00\x00", 10), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Id3v2Length(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size()),
              c.Length);
  }
}

// An information frame as an encoder writes it: the tag after the side
// information, all four fields, then the encoder's extension.
std::vector<uint8_t> InfoFrame(const TFrameHeader& h, uint32_t header, const char* tag,
                               const char* encoder, int delay, int padding) {
  std::vector<uint8_t> f(static_cast<size_t>(h.Bytes), 0);
  const auto b = Bytes(header);
  std::copy(b.begin(), b.end(), f.begin());
  // The tag follows the side information after the 4 header bytes. That is 17 or 32 bytes for mono
  // or other MPEG-1 modes, and 9 or 17 for the later versions, so stereo 0xFFFB9064 puts it at 36.
  size_t at = 4 + (h.Version == 1 ? (h.Channels == 1 ? 17 : 32) : (h.Channels == 1 ? 9 : 17));
  std::copy_n(tag, 4, f.begin() + static_cast<ptrdiff_t>(at));
  // Flags 0x0F mark all four fields present. The frame count at at + 8..11 reads 00 00 01 2C,
  // which is 300.
  f[at + 7] = 0x0F;
  f[at + 10] = 0x01;  // 300 frames
  f[at + 11] = 0x2C;
  // Skips the tag and flags (8), frames (4), bytes (4), the 100-byte table and quality (4). The
  // encoder's name therefore starts 120 bytes after the tag.
  at += 8 + 4 + 4 + 100 + 4;
  std::copy_n(encoder, 4, f.begin() + static_cast<ptrdiff_t>(at));
  // Delay and padding are packed as two 12-bit numbers over three bytes. 576 = 0x240 and 1234 =
  // 0x4D2 become 24 04 D2.
  f[at + 21] = static_cast<uint8_t>(delay >> 4);
  f[at + 22] = static_cast<uint8_t>((delay & 15) << 4 | padding >> 8);
  f[at + 23] = static_cast<uint8_t>(padding);
  return f;
}

TEST(Mp3Frames, EncoderInformation) {
  const struct {
    const char* What;
    uint32_t Header;
    const char* Tag;
    const char* Encoder;
    bool IsInfo;
    bool Gapless;
  } cases[] = {
      {"Info from LAME, stereo", 0xFFFB9064, "Info", "LAME", true, true},
      {"Xing from LAME, mono", 0xFFFB90C4, "Xing", "LAME", true, true},
      {"Info from ffmpeg, MPEG-2 mono", 0xFFF3E0C4, "Info", "Lavf", true, true},
      {"Xing without an encoder's extension", 0xFFFB9064, "Xing", "\0\0\0\0", true, false},
      {"an audio frame", 0xFFFB9064, "\0\0\0\0", "LAME", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const auto hb = Bytes(c.Header);
    // The result is dereferenced unchecked, so every Header in these cases must parse.
    const TFrameHeader h = *ParseFrameHeader(hb.data());
    const std::vector<uint8_t> frame = InfoFrame(h, c.Header, c.Tag, c.Encoder, 576, 1234);
    const std::optional<TEncoderInfo> info = ParseEncoderInfo(frame.data(), frame.size(), h);
    ASSERT_EQ(info.has_value(), c.IsInfo);
    if (!info) continue;
    EXPECT_EQ(info->Frames, 300);
    EXPECT_EQ(info->Gapless, c.Gapless);
    if (c.Gapless) {
      EXPECT_EQ(info->Delay, 576);
      EXPECT_EQ(info->Padding, 1234);
    }
  }
  // A frame too short for the tag it announces is no information frame.
  const auto hb = Bytes(0xFFFB9064);
  const TFrameHeader h = *ParseFrameHeader(hb.data());
  const std::vector<uint8_t> frame = InfoFrame(h, 0xFFFB9064, "Info", "LAME", 576, 1234);
  // With the tag at 36 in this stereo MPEG-1 frame, 38 bytes end inside the tag itself.
  EXPECT_FALSE(ParseEncoderInfo(frame.data(), 38, h).has_value());
}

}  // namespace
