// The floors every benchmark ratio is taken against, measured in the same run
// and interleaved with what is measured: one copy of a frame that is not in
// the cache (the source rotates through buffers larger than the last-level
// cache) and, for information, the same copy from a frame that is. A ratio to
// the in-cache copy depends on whether a frame fits the cache of the machine
// at hand; the uncached copy is what a frame costs on any machine.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

using TClock = std::chrono::steady_clock;

inline double Ms(TClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Wall time of fn() in ms.
template <class F>
double TimeMs(F&& fn) {
  const TClock::time_point start = TClock::now();
  fn();
  return Ms(TClock::now() - start);
}

// The middle value (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  return *middle;
}

// The best wall time of `runs` calls of fn(), in ms.
template <class F>
double BestMs(int runs, F&& fn) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, TimeMs(fn));
  return best;
}

inline std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// "32K", "4096K", "32M" as the kernel writes cache sizes.
inline uint64_t ParseSize(const std::string& s) {
  uint64_t n = 0;
  size_t i = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
  if (i < s.size() && (s[i] == 'K' || s[i] == 'k')) n <<= 10;
  if (i < s.size() && (s[i] == 'M' || s[i] == 'm')) n <<= 20;
  return n;
}

struct TCache {
  int Level;
  std::string Type;
  uint64_t Bytes;
};

inline std::vector<TCache> Caches() {
  std::vector<TCache> out;
  for (int i = 0;; ++i) {
    const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/";
    const std::string level = ReadLine(dir + "level");
    if (level.empty()) break;
    out.push_back(
        {std::atoi(level.c_str()), ReadLine(dir + "type"), ParseSize(ReadLine(dir + "size"))});
  }
  return out;
}

// The largest cache; 64 MB when the machine does not say.
inline uint64_t LastLevelCacheBytes() {
  uint64_t most = 0;
  for (const TCache& c : Caches()) most = std::max(most, c.Bytes);
  return most ? most : uint64_t{64} << 20;
}

inline std::string ProcessorName() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "unknown processor";
}

inline void PrintMachine() {
  std::printf("processor: %s\ncaches:", ProcessorName().c_str());
  for (const TCache& c : Caches())
    std::printf(" L%d %s %llu KiB;", c.Level, c.Type.c_str(),
                static_cast<unsigned long long>(c.Bytes >> 10));
  std::printf("\n");
}

// The time this process's threads spent ready to run but waiting for a core
// (the kernel's run-queue wait, second field of each thread's schedstat), in
// ms: what other processes on the machine took from a measurement. 0 where
// the kernel does not say.
inline double RunQueueWaitMs() {
  double waited = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long running = 0, waiting = 0;
    if (in >> running >> waiting) waited += static_cast<double>(waiting) / 1e6;
  }
  return waited;
}

// One frame copy, from a rotating source (uncached) or the same one (cached).
class TCopyFloor {
 public:
  explicit TCopyFloor(size_t frameBytes) : FBytes(frameBytes), FTarget(frameBytes) {
    // Twice the last-level cache, so that a buffer is long gone from it when
    // its turn comes again; at most 2 GiB.
    const uint64_t reach = std::min<uint64_t>(2 * LastLevelCacheBytes(), uint64_t{2} << 30);
    const size_t count = std::max<size_t>(3, static_cast<size_t>(reach / frameBytes + 1));
    FSources.resize(count);
    for (size_t i = 0; i < count; ++i) FSources[i].assign(frameBytes, static_cast<uint8_t>(i));
  }

  // Takes one measurement of each; the floors are the best so far. Returns
  // this uncached copy's time, for a ratio to what is measured next to it.
  double Measure() {
    const std::vector<uint8_t>& from = FSources[FNext];
    FNext = (FNext + 1) % FSources.size();
    const double uncached = TimeMs([&] { std::memcpy(FTarget.data(), from.data(), FBytes); });
    FUncached = std::min(FUncached, uncached);
    FCached = std::min(FCached, TimeMs([&] { std::memcpy(FTarget.data(), from.data(), FBytes); }));
    return uncached;
  }

  [[nodiscard]] double UncachedMs() const { return FUncached; }
  [[nodiscard]] double CachedMs() const { return FCached; }

 private:
  size_t FBytes;
  std::vector<uint8_t> FTarget;
  std::vector<std::vector<uint8_t>> FSources;
  size_t FNext = 0;
  double FUncached = std::numeric_limits<double>::infinity();
  double FCached = std::numeric_limits<double>::infinity();
};

}  // namespace bench
