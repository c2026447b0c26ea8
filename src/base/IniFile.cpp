#include "base/IniFile.h"

#include <map>
#include <optional>

#include "base/Diagnostics.h"
#include "base/StrUtil.h"
#include "system/Files.h"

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
// so every value takes its default. Only a file that is there and still
// cannot be read is worth a report.
std::string ReadFileOrNothing(const std::string& path) {
  std::string content;
  if (!ReadWholeFile(path, content)) {
    content.clear();
    if (FileExists(path)) {
      const std::string problem = FileReadProblem(path);
      ReportFailure("ReadSettings", path + ": " + (problem.empty() ? "cannot be read" : problem));
    }
  }
  return content;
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

// A line break inside a key or value would split it into lines of its own.
std::string OneLine(std::string_view text) {
  std::string clean(text);
  for (char& c : clean) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return clean;
}

// Sets section/key to `value` in the lines of a file, as WriteString
// describes.
void ApplyWrite(std::vector<std::string>& lines, std::string_view section, std::string_view key,
                std::string_view value) {
  const std::string clean = OneLine(value);

  // The first section of that name holds the key; a new key goes after the
  // section's last non-blank line.
  constexpr size_t None = static_cast<size_t>(-1);
  size_t keyAt = None, insertAfter = None;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLine line = ParseLine(lines[i]);
    if (line.IsSection) {
      if (insertAfter != None) break;
      inside = SameText(line.Name, section);
      if (inside) insertAfter = i;
    } else if (inside && !Trim(line.Text).empty()) {
      insertAfter = i;
      if (keyAt == None && !line.Name.empty() && SameText(line.Name, key)) {
        keyAt = i;
        break;
      }
    }
  }

  if (keyAt != None) {
    lines[keyAt] = std::string(ParseLine(lines[keyAt]).Name) + "=" + clean;
  } else if (insertAfter != None) {
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(insertAfter) + 1,
                 std::string(key) + "=" + clean);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(std::string(key) + "=" + clean);
  }
}

// Puts `entries` in place of every key line of `section`; see TSectionWrite.
void ApplySection(std::vector<std::string>& lines, std::string_view section,
                  const std::vector<TIniFile::TEntry>& entries) {
  std::vector<std::string> content;
  for (const TIniFile::TEntry& e : entries)
    content.push_back(OneLine(e.Key) + "=" + OneLine(e.Value));
  std::vector<std::string> out;
  bool inside = false, placed = false;
  for (std::string& line : lines) {
    const TLine parsed = ParseLine(line);
    if (parsed.IsSection) {
      inside = SameText(parsed.Name, section);
      out.push_back(std::move(line));
      if (inside && !placed) {
        out.insert(out.end(), content.begin(), content.end());
        placed = true;
      }
    } else if (!inside || Trim(parsed.Text).empty()) {
      // Blank lines stay: they part this section from the next one.
      out.push_back(std::move(line));
    }
  }
  if (!placed && !content.empty()) {
    if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back();
    out.push_back("[" + std::string(section) + "]");
    out.insert(out.end(), content.begin(), content.end());
  }
  lines = std::move(out);
}

}  // namespace

struct TIniFile::TParsed {
  explicit TParsed(std::string content) : Content(std::move(content)), Lines(SplitLines(Content)) {}
  const std::string Content;
  const std::vector<TLine> Lines;  // views into Content
};

TIniFile TIniFile::ReadOnce(std::string path) {
  TIniFile ini(std::move(path));
  ini.FParsed = std::make_shared<const TParsed>(ReadFileOrNothing(ini.FPath));
  return ini;
}

std::shared_ptr<const TIniFile::TParsed> TIniFile::Parsed() const {
  return FParsed ? FParsed : std::make_shared<const TParsed>(ReadFileOrNothing(FPath));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
  const std::shared_ptr<const TParsed> parsed = Parsed();
  std::optional<std::string> found;
  ForEachKey(parsed->Lines, section, [&](const TLine& line) {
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
  const std::shared_ptr<const TParsed> parsed = Parsed();
  std::vector<TEntry> entries;
  // A key stored twice reads as its first line, as ReadString does.
  std::map<std::string, std::string> firstValues;
  ForEachKey(parsed->Lines, section, [&](const TLine& line) {
    const auto first = firstValues.try_emplace(UpperCase(line.Name), StoredValue(line)).first;
    entries.push_back({std::string(line.Name), first->second});
    return true;
  });
  return entries;
}

bool TIniFile::WriteStrings(const std::vector<TWrite>& writes) {
  return WriteStrings(writes, {});
}

bool TIniFile::WriteStrings(const std::vector<TWrite>& writes,
                            const std::vector<TSectionWrite>& sections) {
  // A save never writes over content it could not read.
  std::string content;
  if (!ReadWholeFile(FPath, content)) {
    const std::string problem = FileReadProblem(FPath);
    if (problem != "no such file") {
      ReportFailure("WriteSettings", FPath + ": " + (problem.empty() ? "read error" : problem));
      return false;
    }
    content.clear();
  }
  const std::string eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::vector<std::string> lines;
  for (const TLine& line : SplitLines(content)) lines.emplace_back(line.Text);
  for (const TWrite& w : writes) ApplyWrite(lines, w.Section, w.Key, w.Value);
  for (const TSectionWrite& s : sections) ApplySection(lines, s.Section, s.Entries);
  std::string out;
  out.reserve(content.size() + writes.size() * 32);
  for (const std::string& line : lines) out.append(line).append(eol);
  return ReplaceFileContent(FPath, out);
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return WriteStrings({{section, key, std::string(value)}});
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}
