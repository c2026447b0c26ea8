// The companion tool's subcommands. Each takes the arguments after its name
// and returns the process exit status.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "raster/Bitmap.h"

using TArgs = std::vector<std::string>;

// Exit statuses, as the man page lists them: 1 when a file cannot be read or
// written, 2 for bad arguments.
constexpr int StatusFileError = 1;
constexpr int StatusBadArguments = 2;

int SettingsCommand(const TArgs& args);
int LoadCommand(const TArgs& args);
int StylesCommand(const TArgs& args);
int RenderCommand(const TArgs& args);
int SheetCommand(const TArgs& args);
int RunCommand(const TArgs& args);
int NewCommand(const TArgs& args);

// Every command reads its words the same way and reports a mistake in one
// format: a single line "COMMAND: message" on standard error. The functions
// that return bool print that line themselves and return false.
void ReportError(std::string_view command, const std::string& message);

// "--name value" options by name (each value kept in the order given), and
// the words that do not start with "--" (the positional arguments).
using TOptions = std::multimap<std::string, std::string>;
struct TOptionSyntax {
  std::vector<std::string_view> Flags;       // options that take no value ("--random")
  std::vector<std::string_view> Repeatable;  // may come more than once; others: the last counts
  size_t Positional = 0;                     // how many positional words the command takes
};
bool ParseOptions(const TArgs& args, std::string_view command, const TOptionSyntax& syntax,
                  TOptions& options, TArgs& positional);
// Options only, each with a value.
bool ParseOptions(const TArgs& args, std::string_view command, TOptions& options);

// Takes --key from `options` when present; absent leaves `value` unchanged.
bool TakeNumber(TOptions& options, std::string_view command, const std::string& key, int low,
                int high, int& value);
// A required --key.
bool TakeText(TOptions& options, std::string_view command, const std::string& key,
              std::string& value);
// An optional --key; absent leaves `value` unchanged. An empty value counts
// as none given.
bool TakeOptionalText(TOptions& options, std::string_view command, const std::string& key,
                      std::string& value);
// Every value of a repeatable --key, in order; none may be empty.
bool TakeAll(TOptions& options, std::string_view command, const std::string& key,
             std::vector<std::string>& values);
// Whether the flag --key was given.
bool TakeFlag(TOptions& options, const std::string& key);
// The positional word at `index`, named `name` in the usage ("NAME").
bool TakePositional(const TArgs& positional, std::string_view command, size_t index,
                    std::string_view name, std::string& value);
// Options that no Take call asked for are unknown.
bool NoOptionsLeft(const TOptions& options, std::string_view command);
// True when there is a saver at `saverPath`: the file itself or its settings
// file beside it; else prints that there is none.
bool SaverExists(const std::string& saverPath, std::string_view command);
bool LoadPicturePair(const std::string& oldPath, const std::string& newPath,
                     std::string_view command, TBitmap& oldBitmap, TBitmap& newBitmap);
bool SavePng(const std::string& path, const TBitmap& bitmap, std::string_view command);
// "WxH" with both sides from 1 to maxSide.
bool ParseSize(const std::string& text, int maxSide, int& width, int& height);
