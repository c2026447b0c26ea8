/*
 * Reads a song file into memory under a size limit and checks its bytes before a decoder sees
 * them. PrepareWav walks the RIFF chunks. It clamps a data chunk that runs past the end, cuts off
 * what follows the sound and rewrites the RIFF size to match. CheckMidi walks the chunks after the
 * MIDI header and accepts the file once a track holds a sounding note-on. Both return an empty
 * string on success and a reason otherwise.
 */
#include "platform/audio/SongFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "system/Files.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Variable-length quantity of a MIDI file: up to four bytes of seven bits.
bool ReadVarLength(std::span<const uint8_t> track, size_t& at, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= track.size()) return false;
    const uint8_t b = track[at++];
    // Each byte adds seven bits and a clear top bit ends the number, so 0x81 0x00 gives 128.
    value = value << 7 | (b & 0x7F);
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

// True when the track holds a note-on with a velocity; a damaged event ends
// the look at the track.
bool TrackHasNote(std::span<const uint8_t> track) {
  size_t at = 0;
  uint8_t running = 0;
  uint32_t length = 0;
  while (at < track.size()) {
    // Every event starts with a delta time; a track that ends right after one counts as damaged.
    if (!ReadVarLength(track, at, length) || at >= track.size()) return false;
    uint8_t status = track[at];
    if (status >= 0x80) {
      ++at;
    } else if (running == 0) {
      return false;
    } else {
      // Running status: this byte is data for the last channel status, so `at` stays on it.
      status = running;
    }
    if (status == 0xFF) {  // meta event: type, length, data
      running = 0;
      // Skips the type byte, then reads the data length; a length past the end leaves `at` beyond
      // the track, which ends the loop.
      if (++at > track.size() || !ReadVarLength(track, at, length)) return false;
      at += length;
    } else if (status == 0xF0 || status == 0xF7) {  // system exclusive
      running = 0;
      if (!ReadVarLength(track, at, length)) return false;
      at += length;
    } else if (status >= 0xF0) {
      return false;
    } else {
      running = status;
      // Program change and channel pressure (0xC0, 0xD0) carry one data byte; the other channel
      // messages carry two.
      const size_t data = (status & 0xE0) == 0xC0 ? 1 : 2;
      if (at + data > track.size()) return false;
      // A note-on with velocity 0 acts as a note-off, so it does not count.
      if ((status & 0xF0) == 0x90 && track[at + 1] != 0) return true;
      at += data;
    }
  }
  return false;
}

}  // namespace

std::string PrepareWav(std::vector<uint8_t>& bytes) {
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return "not a WAV file";
  const uint8_t* fmt = nullptr;
  for (size_t at = 12; at + 8 <= size;) {
    uint8_t* chunk = bytes.data() + at;
    // The bytes left after this chunk's 8-byte header; a length beyond it means the chunk is cut
    // short.
    const uint64_t room = size - at - 8;
    uint32_t length = Le32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (!fmt) return "WAV sound before its format";
      if (length > room) {
        length = static_cast<uint32_t>(room);
        PutLe32(chunk + 4, length);
      }
      // Bytes 12 and 13 of the format chunk are the block align, one frame's size; less than one
      // frame is no sound.
      if (length == 0 || length < Le16(fmt + 12)) return "WAV file holds no sound";
      // What follows the sound is of no use to the player.
      bytes.resize(at + 8 + length);
      // The RIFF size counts every byte after its own 8-byte header.
      PutLe32(bytes.data() + 4, static_cast<uint32_t>(bytes.size() - 8));
      return "";
    }
    if (length > room) return "WAV chunk runs past the end of the file";
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return "WAV format chunk too short";
      fmt = chunk + 8;
    }
    // Chunks are padded to an even length, so an odd length skips one more byte.
    at += 8 + uint64_t{length} + (length & 1);
  }
  return "WAV file holds no sound";
}

std::string CheckMidi(std::span<const uint8_t> bytes) {
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) return "not a MIDI file";
  // The first chunk follows the header, whose length is stored at bytes 4 to 7; a header length
  // under 6 ends the walk at once.
  for (size_t at = 8 + uint64_t{Be32(bytes.data() + 4)}; at + 8 <= bytes.size() && at >= 14;) {
    const uint64_t length = Be32(bytes.data() + at + 4);
    const size_t start = at + 8;
    // A track longer than the file is cut at the file's end.
    const size_t end = static_cast<size_t>(std::min<uint64_t>(start + length, bytes.size()));
    if (std::memcmp(bytes.data() + at, "MTrk", 4) == 0 &&
        TrackHasNote(bytes.subspan(start, end - start)))
      return "";
    at = end;
  }
  return "MIDI file holds no notes";
}

bool ReadSongFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                  std::string& whyNot) {
  bytes.clear();
  const TFileHandle file = OpenFileForRead(path, &whyNot);
  if (!file) return false;
  try {
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
      // Stops as soon as the total would pass the limit, so an oversized file is never read whole.
      if (bytes.size() + n > limit) {
        whyNot = "song file too large";
        bytes.clear();
        return false;
      }
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
  } catch (const std::exception&) {
    whyNot = "no memory for the song file";
    bytes.clear();
    return false;
  }
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
  if (std::ferror(file.get())) {
    whyNot = "read error";
    bytes.clear();
    return false;
  }
  return true;
}
