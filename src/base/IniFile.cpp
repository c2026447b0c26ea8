#include "base/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "base/Diagnostics.h"
#include "base/StrUtil.h"

namespace {

// A line of the file, split where it matters; `Text` keeps the line as stored
// (without its line ending) so untouched lines are written back unchanged.
struct TLine {
  std::string_view Text;
  bool IsSection = false;
  std::string_view Name;   // section name or key name, trimmed
  std::string_view Value;  // trimmed value of a key line
};

// A file that cannot be read (missing, a folder, an I/O error) reads as empty,
// so every value takes its default.
std::string ReadWholeFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    ReportCaughtFailure("ReadSettings", path);
    return {};
  }
}

TLine ParseLine(std::string_view text) {
  TLine line;
  line.Text = text;
  const std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    const size_t close = t.find(']');
    line.IsSection = true;
    line.Name =
        Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return line;
  }
  const size_t eq = t.find('=');
  line.Name = Trim(t.substr(0, eq));
  if (eq != std::string_view::npos) line.Value = Trim(t.substr(eq + 1));
  return line;
}

std::vector<TLine> SplitLines(std::string_view content) {
  std::vector<TLine> lines;
  while (!content.empty()) {
    const size_t nl = content.find('\n');
    std::string_view text = content.substr(0, nl);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back(ParseLine(text));
    if (nl == std::string_view::npos) break;
    content.remove_prefix(nl + 1);
  }
  return lines;
}

// Calls `f` with each key line of `section`, in file order, until it returns false.
template <typename F>
void ForEachKey(const std::vector<TLine>& lines, std::string_view section, F f) {
  bool inside = false;
  for (const TLine& line : lines) {
    if (line.IsSection) {
      inside = SameText(line.Name, section);
    } else if (inside && !line.Name.empty()) {
      if (!f(line)) return;
    }
  }
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// The value as a read returns it: without surrounding quotes, cut to length.
std::string StoredValue(const TLine& line) {
  return std::string(Unquote(line.Value).substr(0, TIniFile::MaxValueLength));
}

bool WriteFileReplacing(const std::string& path, const std::string& content);

}  // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
  const std::string content = ReadWholeFile(FPath);
  std::optional<std::string> found;
  ForEachKey(SplitLines(content), section, [&](const TLine& line) {
    if (!SameText(line.Name, key)) return true;
    found = StoredValue(line);
    return false;
  });
  return found ? *found : std::string(def.substr(0, MaxValueLength));
}

int32_t TIniFile::ToInteger(std::string_view value, int32_t def) {
  return ParseInt32(value).value_or(def);
}

bool TIniFile::ToBool(std::string_view value, bool def) {
  return ToInteger(value, def ? 1 : 0) != 0;
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  return ToInteger(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ToBool(ReadString(section, key, ""), def);
}

std::vector<std::string> TIniFile::ReadSectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  for (TEntry& e : ReadSection(section)) keys.push_back(std::move(e.Key));
  return keys;
}

std::vector<TIniFile::TEntry> TIniFile::ReadSection(std::string_view section) const {
  const std::string content = ReadWholeFile(FPath);
  std::vector<TEntry> entries;
  // A key stored twice reads as its first line, as ReadString does.
  std::map<std::string, std::string> firstValues;
  size_t used = 1;  // the list ends with an extra zero byte
  ForEachKey(SplitLines(content), section, [&](const TLine& line) {
    if (used + line.Name.size() + 1 > KeyListBytes) return false;
    used += line.Name.size() + 1;
    const auto first = firstValues.try_emplace(UpperCase(line.Name), StoredValue(line)).first;
    entries.push_back({std::string(line.Name), first->second});
    return true;
  });
  return entries;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string content = ReadWholeFile(FPath);
  const std::vector<TLine> lines = SplitLines(content);
  const std::string eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // A line break inside a value would split it into lines of its own.
  std::string clean(value);
  for (char& c : clean) {
    if (c == '\r' || c == '\n') c = ' ';
  }

  // The first section of that name holds the key; a new key goes after the
  // section's last non-blank line.
  constexpr size_t None = static_cast<size_t>(-1);
  size_t keyAt = None, insertAfter = None;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLine& line = lines[i];
    if (line.IsSection) {
      if (insertAfter != None) break;
      inside = SameText(line.Name, section);
      if (inside) insertAfter = i;
    } else if (inside && !Trim(line.Text).empty()) {
      insertAfter = i;
      if (keyAt == None && !line.Name.empty() && SameText(line.Name, key)) keyAt = i;
    }
  }

  std::string out;
  out.reserve(content.size() + key.size() + clean.size() + section.size() + 8);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == keyAt) {
      out.append(lines[i].Name).append("=").append(clean).append(eol);
      continue;
    }
    out.append(lines[i].Text).append(eol);
    if (keyAt == None && i == insertAfter) out.append(key).append("=").append(clean).append(eol);
  }
  if (insertAfter == None) {
    if (!lines.empty() && !Trim(lines.back().Text).empty()) out.append(eol);
    out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(clean).append(eol);
  }
  return WriteFileReplacing(FPath, out);
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

namespace {

// Writes a temporary file beside `path` and renames it over the original, so
// the file is never seen half written. A read-only file is refused as the
// system would refuse writing it in place, even to root: the lack of write bits
// is the file's read-only mark.
bool WriteFileReplacing(const std::string& path, const std::string& content) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) return false;
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (ok && exists) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace
