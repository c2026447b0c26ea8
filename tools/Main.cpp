// vorelsaver-tool: the saver's companion for users and tests.
#include <cstdio>
#include <string_view>

#include "Commands.h"

namespace {

// One row of the dispatch table: the name that must equal argv[1] exactly, the handler that gets
// the remaining arguments, and the one-line synopsis Usage prints.
struct TCommand {
  std::string_view Name;
  int (*Run)(const TArgs&);
  std::string_view Usage;
};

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

// Prints every entry's synopsis to stderr in table order and returns 2, so callers can return its
// result directly as the exit status.
int Usage() {
  std::fputs("usage: vorelsaver-tool COMMAND ...\n", stderr);
  for (const TCommand& c : Commands)
    std::fprintf(stderr, "  %.*s\n", int(c.Usage.size()), c.Usage.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view name = argv[1];
  for (const TCommand& c : Commands) {
    // The first entry whose name equals argv[1] wins, and its handler gets argv[2] onward:
    // "vorelsaver-tool settings X --write" passes {X, --write}.
    if (c.Name == name) return c.Run(TArgs(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "vorelsaver-tool: unknown command '%s'\n", argv[1]);
  return Usage();
}
