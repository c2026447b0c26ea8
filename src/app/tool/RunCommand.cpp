// run SAVER_PATH --mode s|p [--screen WxH] [--seconds T] [--seed K] [--log FILE]
//     [--frames DIR]: runs the saver's full-screen or preview form at SAVER_PATH
// on the headless front-end for T virtual seconds, then closes it as the
// system would.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <variant>

#include "app/tool/Commands.h"
#include "base/Diagnostics.h"
#include "system/Files.h"
#include "platform/PictureDecoder.h"
#include "platform/headless/HeadlessFormHost.h"
#include "platform/headless/HeadlessLoop.h"
#include "platform/portable/TextDecoding.h"
#include "shell/Settings.h"
#include "show/FullscreenForm.h"
#include "show/PreviewForm.h"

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
  // JSON holds Unicode only: a file name's bytes that are not UTF-8 are read
  // as the saver shows them (Windows-1252) and written as UTF-8.
  static void AppendString(std::string& out, std::string_view s) {
    out += '"';
    for (const char32_t c : DecodeText(s)) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
      } else {
        AppendUtf8(out, c);
      }
    }
    out += '"';
  }

  static void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      return;
    }
    constexpr unsigned kLead[4] = {0, 0xC0, 0xE0, 0xF0};
    const int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    out += static_cast<char>(kLead[extra] | (c >> (6 * extra)));
    for (int i = extra - 1; i >= 0; --i) out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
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
void Observe(TRunVorelscreen& show, TRunLog& log, TFormWindow& window, const std::string& framesDir,
             bool& framesFailed) {
  TShowTrace& t = show.Trace;
  t.Picture = [&log](const std::string& path, bool loaded) {
    log.Event("picture", {{"path", path}, {"loaded", loaded}});
  };
  t.Caption = [&log](const std::string& text) { log.Event("caption", {{"text", text}}); };
  t.Transition = [&log](TShowStyle style, bool reverse) {
    log.Event("transition", {{"style", int64_t{style}}, {"reverse", reverse}});
  };
  t.Stop = [&log](uint8_t progress) { log.Event("stop", {{"progress", int64_t{progress}}}); };
  if (!show.Viewer()) return;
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

// Runs `form` (the saver's own full-screen or preview form) for the run's
// time, then closes it as the system would.
template <class TForm>
void RunForm(TForm& form, const TRunOptions& run, THeadlessLoop& loop, TRunLog& log,
             bool& framesFailed) {
  if (run.Seed >= 0) form.Random().SetSeed(static_cast<uint32_t>(run.Seed));
  form.Show();
  if (form.Slideshow()) Observe(*form.Slideshow(), log, form.Window(), run.FramesDir, framesFailed);
  loop.Advance(static_cast<uint64_t>(run.Seconds) * 1000);
  log.Event("close");
  form.Close();
  loop.Settle();
}

int RunShow(const TRunOptions& run, std::FILE* logFile) {
  THeadlessLoop loop;
  TRunLog log(loop, logFile);
  const TFailureLog failures(log);
  const TSaverStart start = LoadSaverSettings(run.SaverPath);
  THeadlessFormHost host(run.Width, run.Height);
  bool framesFailed = false;
  if (run.Preview) {
    // Inside a parent window that covers the virtual screen.
    TPreviewForm form(host, start.Settings, THeadlessFormHost::ParentWindow, loop);
    RunForm(form, run, loop, log, framesFailed);
  } else {
    TFullscreenForm form(host, start.Settings, loop);
    // Songs play on silent outputs paced by the virtual clock.
    form.Music().Env.Output = moLoopClock;
    form.Music().Env.OnSongStarted = [&log](const std::string& path, const std::string& player) {
      log.Event("song", {{"path", path}, {"player", player}});
    };
    RunForm(form, run, loop, log, framesFailed);
  }
  return framesFailed ? 1 : 0;
}

}  // namespace

int RunCommand(const TArgs& args) {
  TRunOptions run;
  if (!ParseRunOptions(args, run)) return StatusBadArguments;
  if (!SaverExists(run.SaverPath, Command)) return StatusFileError;
  if (!run.FramesDir.empty()) {
    std::error_code ec;
    // UTF-8 on every system (a narrow path would be the ANSI code page on Windows).
    std::filesystem::create_directories(
        std::filesystem::path(std::u8string(run.FramesDir.begin(), run.FramesDir.end())), ec);
    if (ec) {
      std::fprintf(stderr, "run: cannot create %s: %s\n", run.FramesDir.c_str(),
                   ec.message().c_str());
      return 1;
    }
  }
  TFileHandle logFile;
  if (!run.LogPath.empty() && !(logFile = OpenFileForWrite(run.LogPath))) {
    std::fprintf(stderr, "run: cannot write %s\n", run.LogPath.c_str());
    return 1;
  }
  const int status = RunShow(run, logFile.get());
  if (logFile && std::fclose(logFile.release()) != 0) {
    std::fprintf(stderr, "run: cannot write %s\n", run.LogPath.c_str());
    return 1;
  }
  return status;
}
