// styles: the style numbers and their constants' names, one "N name" a line.
#include <cstdio>

#include "app/tool/Commands.h"
#include "effects/StyleNames.h"

int StylesCommand(const TArgs& args) {
  TOptions options;
  if (!ParseOptions(args, "styles", options) || !NoOptionsLeft(options, "styles"))
    return StatusBadArguments;
  for (int n = 1; n <= StyleCount; ++n) {
    const std::string_view name = StyleName(n);
    std::printf("%d %.*s\n", n, int(name.size()), name.data());
  }
  return 0;
}
