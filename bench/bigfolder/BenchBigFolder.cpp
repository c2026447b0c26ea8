// A saver whose picture list is one folder of many files: the start-up work
// before the first picture (settings and lists) against the first picture's
// own load and against one bare listing of the folder, best of several
// rounds. Goal: 20,000 files cost at most 500 ms beyond the picture's load.
//   bench_bigfolder [FILES] [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "../common/BenchFloor.h"
#include "base/Random.h"
#include "platform/headless/HeadlessLoop.h"
#include "shell/Settings.h"
#include "system/Files.h"
#include "vorelscreen/Vorelscreen.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoalMs = 500;

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const fs::path work = fs::temp_directory_path() / ("bench_bigfolder." + std::to_string(getpid()));
  const fs::path pics = work / "pics";
  fs::create_directories(pics);
  // The first picture is a real one; the rest are names only, as listing
  // and de-duplication never open them. Every fourth is a GIF, so that the
  // passes have work to do.
  fs::copy_file(fs::path(VS_SOURCE_DIR) / "fuzz/corpus/jpeg/baseline420.jpg", pics / "00000.jpg");
  char name[32];
  for (int i = 1; i < files; ++i) {
    std::snprintf(name, sizeof name, "%05d.%s", i, i % 4 == 0 ? "gif" : "jpg");
    std::ofstream(pics / name).put('x');
  }
  std::ofstream(work / "Big.002") << "[Set]\nRandomImage=0\nPlayMusic=0\n[Pictures]\n"
                                  << pics.string() << "/=1\n";

  const std::string exe = (work / "Big").string();
  size_t listed = 0;
  const double listMs =
      bench::BestMs(rounds, [&] { listed = ListFiles(pics.string() + "/", "*").size(); });
  TSaverStart start;
  const double startMs = bench::BestMs(rounds, [&] { start = LoadSaverSettings(exe); });
  const TStringList& pictures = start.Settings.PictureList;
  const size_t entries = pictures.size();
  THeadlessLoop loop;
  TRandom random;
  TVorelscreen vs(loop, random);
  vs.SetAutoSize(false);
  vs.SetBounds(0, 0, 1920, 1080);
  std::string error;
  const double loadMs =
      bench::BestMs(rounds, [&] { error = vs.TryLoadPictureFromFile(pictures.front()); });
  fs::remove_all(work);
  if (!error.empty() || entries != static_cast<size_t>(files) || listed != entries) {
    std::fprintf(stderr, "bigfolder: %zu entries, %zu listed, load error '%s'\n", entries, listed,
                 error.c_str());
    return 1;
  }
  std::printf("%-7s %10s %10s %10s %12s %8s\n", "files", "start ms", "list ms", "load ms",
              "start/list", "goal ms");
  std::printf("%-7d %10.1f %10.1f %10.2f %12.2f %8.0f\n", files, startMs, listMs, loadMs,
              startMs / listMs, kGoalMs);
  if (startMs > kGoalMs) {
    std::fprintf(stderr, "bigfolder: start-up took %.1f ms, over the goal of %.0f ms\n", startMs,
                 kGoalMs);
    return 1;
  }
  return 0;
}
