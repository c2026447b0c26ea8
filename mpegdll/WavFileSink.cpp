// A WAV file of 16-bit PCM, written as fast as the decoder goes.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "FileOpen.h"
#include "Sink.h"

namespace {

// Writes the low `bytes` bytes, least significant first; for example, 16 in four bytes gives 10 00
// 00 00.
void PutLE(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

class TWavFileSink : public TSink {
 public:
  explicit TWavFileSink(std::string path) : FPath(std::move(path)) {}
  ~TWavFileSink() override { Finish(); }

  bool Start(int rate, int channels) override {
    FFile = OpenNamedFile(FPath, fmWriteBinary);
    if (FFile == nullptr) return false;
    FRate = rate;
    FChannels = channels;
    // The header is written at once with zero sizes so that samples start at byte 44. Finish
    // rewrites it with the real sizes.
    return WriteHeader();
  }

  bool Write(const int16_t* data, size_t frames) override {
    while (FPaused && !FAborted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (FAborted || FFile == nullptr) return false;
    // Little-endian samples, as the format wants, whatever the host order.
    const size_t count = frames * static_cast<size_t>(FChannels);
    for (size_t i = 0; i < count; ++i) {
      const auto v = static_cast<uint16_t>(data[i]);
      std::fputc(v & 0xFF, FFile);
      std::fputc(v >> 8, FFile);
    }
    if (std::ferror(FFile)) return false;
    // Counted in frames; PlayedFrames reports this count, so the position advances as fast as
    // samples are written.
    FWritten += static_cast<int64_t>(frames);
    return true;
  }

  bool Drain() override {
    // The file is completed even after an abort; false then keeps Playback from raising the end
    // flag.
    Finish();
    return !FAborted;
  }

  void SetPaused(bool paused) override { FPaused = paused; }
  int64_t PlayedFrames() override { return FWritten; }

 private:
  bool WriteHeader() {
    std::array<uint8_t, 44> h{};
    // For example, 44100 stereo frames give 176400 data bytes, a RIFF size of 176436 and a byte
    // rate of 176400.
    const uint32_t dataBytes = static_cast<uint32_t>(FWritten * FChannels * 2);
    const uint32_t blockAlign = static_cast<uint32_t>(FChannels * 2);
    std::copy_n("RIFF", 4, h.begin());
    PutLE(&h[4], 36 + dataBytes, 4);
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    PutLE(&h[16], 16, 4);
    PutLE(&h[20], 1, 2);  // PCM
    PutLE(&h[22], static_cast<uint32_t>(FChannels), 2);
    PutLE(&h[24], static_cast<uint32_t>(FRate), 4);
    PutLE(&h[28], static_cast<uint32_t>(FRate) * blockAlign, 4);
    PutLE(&h[32], blockAlign, 2);
    PutLE(&h[34], 16, 2);
    std::copy_n("data", 4, h.begin() + 36);
    PutLE(&h[40], dataBytes, 4);
    std::fseek(FFile, 0, SEEK_SET);
    const bool ok = std::fwrite(h.data(), 1, h.size(), FFile) == h.size();
    // Returns to the end so later samples are appended, not written over the header.
    std::fseek(FFile, 0, SEEK_END);
    return ok;
  }

  // Sizes go into the header once the data is complete.
  void Finish() {
    // Makes the destructor's call after Drain a no-op.
    if (FFile == nullptr) return;
    WriteHeader();
    std::fclose(FFile);
    FFile = nullptr;
  }

  std::string FPath;
  std::FILE* FFile = nullptr;
  int FRate = 44100;
  int FChannels = 2;
  std::atomic<bool> FPaused{false};
  std::atomic<int64_t> FWritten{0};
};

}  // namespace

std::unique_ptr<TSink> CreateWavFileSink(const std::string& path) {
  // The file is not opened until Start.
  return std::make_unique<TWavFileSink>(path);
}
