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

// Shared by the commands. Each prints its one-line error itself and
// returns false.
using TOptions = std::map<std::string, std::string>;
bool ParseOptions(const TArgs& args, std::string_view command, TOptions& options);
// Takes --key from `options` when present; absent leaves `value` unchanged.
bool TakeNumber(TOptions& options, std::string_view command, const std::string& key, int low,
                int high, int& value);
bool TakeText(TOptions& options, std::string_view command, const std::string& key,
              std::string& value);
bool NoOptionsLeft(const TOptions& options, std::string_view command);
// True when there is a saver at `saverPath`: the file itself or its settings
// file beside it; else prints that there is none.
bool SaverExists(const std::string& saverPath, std::string_view command);
bool LoadPicturePair(const std::string& oldPath, const std::string& newPath,
                     std::string_view command, TBitmap& oldBitmap, TBitmap& newBitmap);
bool SavePng(const std::string& path, const TBitmap& bitmap, std::string_view command);
// "WxH" with both sides from 1 to maxSide.
bool ParseSize(const std::string& text, int maxSide, int& width, int& height);
