// vorelsaver-tool: the saver's companion for users and tests.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/tool/Commands.h"
#ifdef _WIN32
#include "system/Utf16.h"
#endif

namespace {

// One subcommand: the first word must equal Name, Run gets the words after it, and Usage is its
// line in the help.
struct TCommand {
  std::string_view Name;
  int (*Run)(const TArgs&);
  std::string_view Usage;
};

// The usage listing follows this order, and lookup takes the first entry whose name matches.
constexpr TCommand Commands[] = {
    {"new", NewCommand,
     "new NAME [--dir DIR] [--pictures PATH]... [--music FILE]... [--interval S] [--speed 1..5] "
     "[--random] [--saver PATH]"},
    {"settings", SettingsCommand, "settings SAVER_PATH [--write]"},
    {"load", LoadCommand,
     "load FILE --control WxH [--shrink] [--enlarge] [--pad-to-client] [--plain-stretch] "
     "[--previous WxH] [--color C] --out OUT.png"},
    {"styles", StylesCommand, "styles"},
    {"render", RenderCommand,
     "render --old OLD --new NEW --style N --progress P [--step S] [--seed K] --out OUT.png"},
    {"sheet", SheetCommand,
     "sheet --old OLD --new NEW --progress P [--step S] [--seed K] --out SHEET.png"},
    {"run", RunCommand,
     "run SAVER_PATH --mode s|p [--screen WxH] [--seconds T] [--seed K] [--log FILE] [--frames "
     "DIR]"},
};

void PrintUsage(std::FILE* to) {
  std::fputs("usage: vorelsaver-tool COMMAND ...\n", to);
  // The precision argument is needed because a string_view is not null-terminated.
  for (const TCommand& c : Commands)
    std::fprintf(to, "  %.*s\n", int(c.Usage.size()), c.Usage.data());
  std::fputs("  help, --help, -h | --version\n", to);
}

// The usage goes to standard error for mistakes, with the bad-arguments status.
int Usage() {
  PrintUsage(stderr);
  return StatusBadArguments;
}

// Asked for, the usage and the version go to standard output.
int Info(const std::string& word) {
  // Any other word that reaches here (help, --help, -h) prints the usage.
  if (word == "--version") {
    std::printf("vorelsaver-tool %s\n", VS_VERSION);
  } else {
    PrintUsage(stdout);
  }
  // The flush result is checked so that a failed write to standard output yields StatusFileError
  // instead of 0.
  return std::fflush(stdout) == 0 ? 0 : StatusFileError;
}

int Run(const TArgs& words) {
  if (words.empty()) return Usage();
  if (words[0] == "help" || words[0] == "--help" || words[0] == "-h" || words[0] == "--version")
    return Info(words[0]);
  for (const TCommand& c : Commands) {
    // The handler receives the arguments without the command's own name.
    if (c.Name == words[0]) return c.Run(TArgs(words.begin() + 1, words.end()));
  }
  // An unknown command gets a message and then the usage, with the bad-arguments status.
  std::fprintf(stderr, "vorelsaver-tool: unknown command '%s'\n", words[0].c_str());
  return Usage();
}

}  // namespace

#ifdef _WIN32
// The arguments as UTF-16, made UTF-8 as every path in the program is: the
// narrow arguments would be in the system's ANSI code page.
int wmain(int argc, wchar_t** argv) {
  TArgs words;
  // Starts at 1 to skip the program's own name.
  for (int i = 1; i < argc; ++i) words.push_back(Utf8FromWide(argv[i]));
  return Run(words);
}
#else
int main(int argc, char** argv) {
  // With no arguments the range is empty, and Run prints the usage.
  return Run(TArgs(argv + 1, argv + argc));
}
#endif
