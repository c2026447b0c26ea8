// run SAVER_PATH --mode s|p [--screen WxH] [--seconds T] [--seed K] [--log FILE]
//     [--frames DIR]: runs the show of the saver at SAVER_PATH on the headless
// front-end for T virtual seconds, then closes the window as the system would.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <variant>

#include "app/tool/Commands.h"
#include "base/Diagnostics.h"
#include "base/Random.h"
#include "music/BackgroundMusic.h"
#include "platform/EventLoop.h"
#include "platform/PictureDecoder.h"
#include "platform/headless/HeadlessLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "shell/Settings.h"
#include "show/RunVorelscreen.h"

namespace {

constexpr std::string_view Command = "run";
constexpr int MaxSide = 16384;

// One JSON object per line: {"t": <virtual ms>, "event": "<name>", ...}.
// Other parts of the run (the music, swallowed failures) write through Event,
// also from the animation worker: each line goes out in one write.
class TRunLog {
 public:
  using TValue = std::variant<std::string, int64_t, bool>;
  struct TField {
    const char* Key;
    TValue Value;
  };

  TRunLog(TEventLoop& loop, std::FILE* file) : FLoop(loop), FFile(file) {}

  void Event(const char* name, std::initializer_list<TField> fields = {}) {
    if (!FFile) return;
    std::string line = "{\"t\": " + std::to_string(FLoop.TickCount()) + ", \"event\": ";
    AppendString(line, name);
    for (const TField& f : fields) {
      line += ", ";
      AppendString(line, f.Key);
      line += ": ";
      if (const auto* s = std::get_if<std::string>(&f.Value))
        AppendString(line, *s);
      else if (const auto* n = std::get_if<int64_t>(&f.Value))
        line += std::to_string(*n);
      else
        line += std::get<bool>(f.Value) ? "true" : "false";
    }
    line += "}\n";
    std::fputs(line.c_str(), FFile);
  }

 private:
  static void AppendString(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (u < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
        out += escaped;
      } else {
        out += c;
      }
    }
    out += '"';
  }

  TEventLoop& FLoop;
  std::FILE* FFile;
};

struct TRunOptions {
  std::string SaverPath;
  bool Preview = false;
  int Width = 1024;
  int Height = 768;
  int Seconds = 30;
  int Seed = -1;  // none: the clock seeds as at start-up
  std::string LogPath;
  std::string FramesDir;
};

bool TakeOptional(TOptions& options, const std::string& key, std::string& value) {
  return !options.contains(key) || TakeText(options, Command, key, value);
}

bool ParseRunOptions(const TArgs& args, TRunOptions& run) {
  if (args.empty() || args[0].starts_with("--")) {
    std::fputs("run: missing SAVER_PATH\n", stderr);
    return false;
  }
  run.SaverPath = args[0];
  TOptions options;
  std::string mode, screen;
  if (!ParseOptions(TArgs(args.begin() + 1, args.end()), Command, options) ||
      !TakeText(options, Command, "mode", mode) || !TakeOptional(options, "screen", screen) ||
      !TakeNumber(options, Command, "seconds", 0, 100'000'000, run.Seconds) ||
      !TakeNumber(options, Command, "seed", 0, INT32_MAX, run.Seed) ||
      !TakeOptional(options, "log", run.LogPath) ||
      !TakeOptional(options, "frames", run.FramesDir) || !NoOptionsLeft(options, Command)) {
    return false;
  }
  if (mode != "s" && mode != "p") {
    std::fprintf(stderr, "run: --mode must be s or p, not '%s'\n", mode.c_str());
    return false;
  }
  run.Preview = mode == "p";
  if (!screen.empty() && !ParseSize(screen, MaxSide, run.Width, run.Height)) {
    std::fprintf(stderr, "run: --screen must be WxH with sides from 1 to %d, not '%s'\n", MaxSide,
                 screen.c_str());
    return false;
  }
  return true;
}

// Connects the show's events to the log and the frame files.
void Observe(TRunVorelscreen& show, TRunLog& log, THeadlessWindow& window,
             const std::string& framesDir, bool& framesFailed) {
  TShowTrace& t = show.Trace;
  t.Picture = [&log](const std::string& path, bool loaded) {
    log.Event("picture", {{"path", path}, {"loaded", loaded}});
  };
  t.Caption = [&log](const std::string& text) { log.Event("caption", {{"text", text}}); };
  t.Transition = [&log](TShowStyle style, bool reverse) {
    log.Event("transition", {{"style", int64_t{style}}, {"reverse", reverse}});
  };
  t.Stop = [&log](uint8_t progress) { log.Event("stop", {{"progress", int64_t{progress}}}); };
  TVorelscreen& viewer = *show.Viewer();
  viewer.OnProgress = [&, frame = int64_t{0}](TCustomVorelscreen& v) mutable {
    ++frame;
    log.Event("frame", {{"progress", int64_t{v.Progress()}}, {"n", frame}});
    if (framesDir.empty() || framesFailed) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    framesFailed = !SavePng(framesDir + "/" + name, window.Surface(), Command);
  };
  viewer.OnComplete = [&log, inner = viewer.OnComplete](TCustomVorelscreen& v) {
    log.Event("complete");
    if (inner) inner(v);
  };
}

// Logs the failures that the saver swallows as `error` events while it lives.
class TFailureLog {
 public:
  explicit TFailureLog(TRunLog& log) {
    SetFailureSink([&log](std::string_view where, std::string_view reason) {
      log.Event("error", {{"where", std::string(where)}, {"reason", std::string(reason)}});
    });
  }
  ~TFailureLog() { SetFailureSink(nullptr); }
  TFailureLog(const TFailureLog&) = delete;
  TFailureLog& operator=(const TFailureLog&) = delete;
};

int RunShow(const TRunOptions& run, std::FILE* logFile) {
  THeadlessLoop loop;
  TRunLog log(loop, logFile);
  const TFailureLog failures(log);
  LoadSaverSettings(run.SaverPath);
  if (run.Seed >= 0) SetRandomSeed(static_cast<uint32_t>(run.Seed));
  THeadlessWindow window(run.Width, run.Height);
  // Songs play on silent outputs paced by the virtual clock.
  TMusicEnvironment music(loop, moLoopClock);
  music.OnSongStarted = [&log](const std::string& path, const std::string& player) {
    log.Event("song", {{"path", path}, {"player", player}});
  };
  const bool fullScreen = !run.Preview;
  bool framesFailed = false;
  {
    // What the window does when shown: the show, then (full screen) the music.
    TRunVorelscreen show(window, run.Preview, loop);
    if (show.Viewer()) Observe(show, log, window, run.FramesDir, framesFailed);
    if (fullScreen) StartBackgroundMusic(Settings, music);
    loop.Advance(static_cast<uint64_t>(run.Seconds) * 1000);
    // The system closes the window: its close handler stops music and show.
    log.Event("close");
    if (fullScreen) StopBackgroundMusic();
    show.StopShow();
    loop.Settle();
  }
  FinalizeMusic();
  return framesFailed ? 1 : 0;
}

}  // namespace

int RunCommand(const TArgs& args) {
  TRunOptions run;
  if (!ParseRunOptions(args, run)) return StatusBadArguments;
  if (!SaverExists(run.SaverPath, Command)) return StatusFileError;
  if (!run.FramesDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(run.FramesDir, ec);
    if (ec) {
      std::fprintf(stderr, "run: cannot create %s: %s\n", run.FramesDir.c_str(),
                   ec.message().c_str());
      return 1;
    }
  }
  std::FILE* logFile = nullptr;
  if (!run.LogPath.empty() && !(logFile = std::fopen(run.LogPath.c_str(), "w"))) {
    std::fprintf(stderr, "run: cannot write %s\n", run.LogPath.c_str());
    return 1;
  }
  const int status = RunShow(run, logFile);
  if (logFile && std::fclose(logFile) != 0) {
    std::fprintf(stderr, "run: cannot write %s\n", run.LogPath.c_str());
    return 1;
  }
  return status;
}
