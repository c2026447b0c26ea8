#include "shell/CommandLine.h"

#include <algorithm>

#include "base/StrUtil.h"

namespace {

// A screen-saver host's conventions: "-root" (the host's window, named by
// its window variable) and "-window-id <id>", anywhere on the line. Without
// either, the variable alone counts when no screen-saver switch is given.
// "-root" outside a host (no usable variable) is no hosting: the run is a
// full-screen one of its own that input ends, as "/s". An id that does not
// read is an error, quoted as given.
std::optional<THosting> ParseHosted(const std::vector<std::string>& args, std::string_view variable,
                                    std::string& error) {
  bool root = false;
  bool byWindowId = false;
  std::optional<uint64_t> id;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-root" || args[i] == "--root") {
      root = true;
    } else if (args[i] == "-window-id" || args[i] == "--window-id") {
      if (i + 1 == args.size()) {
        error = args[i] + " needs a window id";
        return std::nullopt;
      }
      id = ParseWindowId(args[++i]);
      byWindowId = true;
      if (!id) {
        error = "bad window id '" + args[i] + "' (decimal, or hexadecimal after 0x)";
        return std::nullopt;
      }
    }
  }
  if (!id && (root || args.empty())) id = ParseWindowId(variable);
  if (!id) return std::nullopt;
  return THosting{true, *id, byWindowId};
}

// "-root" alone, or with a host's other switches ("-install"): a run of
// its own.
bool AsksForRoot(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "-root" || a == "--root"; });
}

// A window handle as the system writes it: 32 bits, in decimal usually
// unsigned, so values above 2^31 - 1 come as they are; older hosts' signed
// and "$" hexadecimal forms are read as before.
uint32_t WindowHandleArgument(std::string_view text) {
  if (const std::optional<int32_t> signedValue = ParseInt32(text))
    return static_cast<uint32_t>(*signedValue);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return static_cast<uint32_t>(ParseWindowId(text).value_or(0));
}

}  // namespace

std::optional<uint64_t> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  if (value == 0 || value > UINT32_MAX) return std::nullopt;
  return value;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              std::string_view hostWindowVariable) {
  TCommandLine line;
  if (const std::optional<THosting> hosting = ParseHosted(args, hostWindowVariable, line.Error)) {
    line.Mode = rmFullScreen;
    line.Hosting = *hosting;
    return line;
  }
  if (!line.Error.empty()) return line;
  if (AsksForRoot(args)) {
    line.Mode = rmFullScreen;
    return line;
  }
  if (args.empty()) return line;
  // Only the character after the first one counts: "/s", "-S" and "/s:0"
  // all mean S. A one-character argument leaves nothing to look at and opens
  // the settings.
  const std::string first = UpperCase(args[0]);
  if (first.size() < 2) return line;
  switch (first[1]) {
    case 'A':
    case 'P':
      if (args.size() >= 2) {
        line.Mode = first[1] == 'A' ? rmChangePassword : rmPreview;
        line.PreviewParent = WindowHandleArgument(args[1]);
      }
      break;
    case 'C':
      // The settings' owner: "/c:<window>", or the next argument.
      line.Mode = rmConfigureChild;
      if (first.size() > 3 && first[2] == ':')
        line.PreviewParent = WindowHandleArgument(std::string_view(args[0]).substr(3));
      else if (args.size() >= 2)
        line.PreviewParent = WindowHandleArgument(args[1]);
      break;
    default:
      line.Mode = rmFullScreen;
      break;
  }
  return line;
}
