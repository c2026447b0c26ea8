// The walk to a photo's EXIF block, on small containers built here: only the
// headers matter, so the pictures themselves are left out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/portable/ExifBlock.h"

namespace {

using TBytes = std::string;

// The explicit lengths keep the embedded zero bytes that a C-string constructor would stop at, so
// kTiff holds all 17 bytes. It is the block most cases expect to get back.
const TBytes kTiff{"MM\0\x2A\0\0\0\x08tiff-body", 17};
// This prefix is expected to be stripped: a JPEG segment and the webp case that carries it both
// give back only kTiff.
const TBytes kExifHeader{"Exif\0\0", 6};

// Big-endian, high byte first, keeping only the low 16 bits of v; Be16(0x1234) gives 12 34.
TBytes Be16(size_t v) {
  return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)};
}
TBytes Be32(size_t v) {
  return Be16(v >> 16) + Be16(v & 0xFFFF);
}
TBytes Le32(size_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)};
}

// The length field counts its own two bytes but not the two marker bytes, so kSos's four-byte body
// gets length 6.
TBytes JpegSegment(char marker, const TBytes& body) {
  return TBytes{'\xFF', marker} + Be16(body.size() + 2) + body;
}
const TBytes kSoi{"\xFF\xD8", 2};
// A segment placed after this marker is expected not to be found, so the walk stops at the scan.
const TBytes kSos = JpegSegment('\xDA', "scan");

TBytes PngChunk(const std::string& type, const TBytes& body) {
  return Be32(body.size()) + type + body + "CRC!";
}
const TBytes kPngMagic{"\x89PNG\r\n\x1a\n", 8};

// An odd body gets one zero pad byte that its size does not count: the nine-byte VP8X body takes
// ten bytes, and the "odd chunk" case only finds EXIF if the walk skips that pad.
TBytes RiffChunk(const std::string& type, const TBytes& body) {
  return type + Le32(body.size()) + body + (body.size() % 2 ? TBytes(1, '\0') : TBytes());
}
// The RIFF size counts the four-byte "WEBP" tag as well as the chunks.
TBytes Webp(const TBytes& chunks) {
  return "RIFF" + Le32(chunks.size() + 4) + "WEBP" + chunks;
}

// An empty vector means no block was found, whatever the reason.
std::vector<uint8_t> Found(const TBytes& file) {
  return FindExifBlock(
      TPictureSource::Memory({reinterpret_cast<const uint8_t*>(file.data()), file.size()}));
}

std::vector<uint8_t> Bytes(const TBytes& s) {
  return {s.begin(), s.end()};
}

TEST(FindExifBlock, WalksEachContainerToItsBlock) {
  struct TCase {
    const char* Name;
    TBytes File;
    TBytes Expected;
  };
  // An empty Expected means no block. A segment whose length runs past the end still gives what
  // remains after its header, as the "cut short" case shows with "MM".
  const TCase cases[] = {
      {"jpeg after JFIF",
       kSoi + JpegSegment('\xE0', "JFIF") + JpegSegment('\xE1', kExifHeader + kTiff) + kSos, kTiff},
      {"jpeg, XMP in the first APP1",
       kSoi + JpegSegment('\xE1', "http://ns.adobe.com/xap/") +
           JpegSegment('\xE1', kExifHeader + kTiff) + kSos,
       kTiff},
      {"jpeg fill bytes and a restart marker",
       kSoi + "\xFF\xFF\xFF\xD0" + JpegSegment('\xE1', kExifHeader + kTiff), kTiff},
      {"jpeg block after the scan", kSoi + kSos + JpegSegment('\xE1', kExifHeader + kTiff), ""},
      {"jpeg length below 2",
       kSoi + TBytes("\xFF\xE1\0\x01", 4) + JpegSegment('\xE1', kExifHeader + kTiff), ""},
      {"jpeg garbage between segments", kSoi + "xx" + JpegSegment('\xE1', kExifHeader + kTiff), ""},
      {"jpeg segment cut short", kSoi + TBytes("\xFF\xE1\x40\x00", 4) + kExifHeader + "MM", "MM"},
      {"png", kPngMagic + PngChunk("IHDR", TBytes(13, '\0')) + PngChunk("eXIf", kTiff), kTiff},
      {"png block after IEND", kPngMagic + PngChunk("IEND", "") + PngChunk("eXIf", kTiff), ""},
      {"png block claiming 4 GB", kPngMagic + Be32(0xFFFFFFF0) + "eXIf" + kTiff, ""},
      {"webp after an odd chunk",
       Webp(RiffChunk("VP8X", TBytes(9, '\0')) + RiffChunk("EXIF", kTiff)), kTiff},
      {"webp with the JPEG header", Webp(RiffChunk("EXIF", kExifHeader + kTiff)), kTiff},
      {"webp block claiming 4 GB", Webp("EXIF" + Le32(0xFFFFFFF0) + kTiff), ""},
      {"tiff itself", kTiff, ""},
      {"empty", "", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(Found(c.File), Bytes(c.Expected)) << c.Name;
}

// A file source must give the same block as memory, and a missing file must give an empty result
// rather than an error.
TEST(FindExifBlock, ReadsFilesAsMemory) {
  const std::string path = MakeScratchFolder() + "/photo.png";
  const TBytes png = kPngMagic + PngChunk("IHDR", TBytes(13, '\0')) + PngChunk("eXIf", kTiff);
  // The temporary stream is flushed and closed at the end of this statement, before the file is
  // read back.
  std::ofstream(path, std::ios::binary) << png;
  EXPECT_EQ(FindExifBlock(TPictureSource::File(path)), Bytes(kTiff));
  EXPECT_TRUE(FindExifBlock(TPictureSource::File(path + ".missing")).empty());
}

}  // namespace
