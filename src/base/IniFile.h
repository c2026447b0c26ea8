// Settings files in the INI layout, read and written with no cache, as
// private-profile access does: every read looks at the file as it is now and
// every write reaches the file at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
 public:
  // Longest string value a read returns; longer values are cut.
  static constexpr size_t MaxValueLength = 2047;

  explicit TIniFile(std::string path) : FPath(std::move(path)) {}
  // A reader over one reading of the file, for a pass over many keys (the
  // settings' load): the file is read, and reported when it cannot be, once.
  // Writes through it still start from the file as it is then.
  [[nodiscard]] static TIniFile ReadOnce(std::string path);

  [[nodiscard]] const std::string& Path() const { return FPath; }

  // The trimmed value (surrounding quotes removed), or `def` when the section
  // or key is missing. Names compare without regard to case.
  [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                       std::string_view def) const;
  // "0x"/"$" hexadecimal or decimal; `def` when missing, empty or not a number.
  [[nodiscard]] int32_t ReadInteger(std::string_view section, std::string_view key,
                                    int32_t def) const;
  [[nodiscard]] bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // Key names of the section in file order, every one of them.
  [[nodiscard]] std::vector<std::string> ReadSectionKeys(std::string_view section) const;

  // The keys ReadSectionKeys gives, each with the value ReadString gives it,
  // from one reading of the file: a long list section costs one parse, not
  // one per entry.
  struct TEntry {
    std::string Key;
    std::string Value;
  };
  [[nodiscard]] std::vector<TEntry> ReadSection(std::string_view section) const;

  // How ReadInteger and ReadBool convert a value read as a string.
  [[nodiscard]] static int32_t ToInteger(std::string_view value, int32_t def);
  [[nodiscard]] static bool ToBool(std::string_view value, bool def);

  // Replaces or adds section/key; false when the system refuses the write.
  // Everything else in the file stays as it was, line endings included, and
  // the file is replaced in one step so a failed write leaves it intact. A
  // file that is there but cannot be read is never written over: its content
  // would be lost.
  struct TWrite {
    std::string_view Section;
    std::string_view Key;
    std::string Value;
  };
  // Applies the writes in order and replaces the file once: readers see the
  // file before all of them or after all of them.
  [[nodiscard]] bool WriteStrings(const std::vector<TWrite>& writes);
  // A whole section's new content: its keys in order, nothing else.
  struct TSectionWrite {
    std::string_view Section;
    std::vector<TEntry> Entries;
  };
  // The writes, then each section's replacement, in one replacement of the
  // file. A replaced section keeps its place (its first header, where it has
  // several) and loses its old keys and comments; a new one goes at the end,
  // an empty new one is not added.
  [[nodiscard]] bool WriteStrings(const std::vector<TWrite>& writes,
                                  const std::vector<TSectionWrite>& sections);
  [[nodiscard]] bool WriteString(std::string_view section, std::string_view key,
                                 std::string_view value);
  [[nodiscard]] bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
  [[nodiscard]] bool WriteBool(std::string_view section, std::string_view key, bool value);

 private:
  // The file's content and its lines: the one reading of ReadOnce (parsed
  // once too, so that a pass over many keys of a long file stays linear),
  // else read now.
  struct TParsed;
  [[nodiscard]] std::shared_ptr<const TParsed> Parsed() const;

  std::string FPath;
  std::shared_ptr<const TParsed> FParsed;
};
