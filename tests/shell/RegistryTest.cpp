/*
 * Checks that ReadRegistryString and RegistryKeyExists read the current user's keys through a
 * TScratchRegistry rooted in a temporary folder. The first test loads keys from text and checks
 * the lookup rules: key paths and value names match regardless of case, a leading backslash is
 * ignored, and the empty name reads the "@" value. A missing value reads as std::nullopt while its
 * key still exists. On Windows a second test stores typed values with the Win32 calls and checks
 * which ones read as text.
 */
#include "system/Registry.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include "common/TempDir.h"
#include "common/TestSupport.h"

namespace {

// The same keys read the same on both systems: the real registry on Windows,
// the emulated one on Linux.
TEST(Registry, ReadsTheCurrentUsersKeys) {
  TTempDir dir;
  TScratchRegistry registry(dir.Path());
  registry.Set(
      "[Software\\Brontal\\VorelPro]\n@=C:\\Program Files\\Vorel\nPath=Été 🌅\n"
      "[Software\\Brontal\\Empty]\nOther=1\n");
  // Value and KeyExists are separate because a key can exist without the value asked for. The
  // "Empty" key has only "Other", so its default value is missing but the key is found.
  struct TCase {
    const char* Key;
    const char* Name;
    std::optional<std::string> Value;
    bool KeyExists;
  } cases[] = {
      {"Software\\Brontal\\VorelPro", "", "C:\\Program Files\\Vorel", true},
      {"\\Software\\Brontal\\VorelPro", "", "C:\\Program Files\\Vorel", true},
      {"SOFTWARE\\brontal\\vorelpro", "", "C:\\Program Files\\Vorel", true},
      {"Software\\Brontal\\VorelPro", "path", "Été 🌅", true},
      {"Software\\Brontal\\VorelPro", "Missing", std::nullopt, true},
      {"Software\\Brontal\\Empty", "", std::nullopt, true},
      {"Software\\Brontal\\Nowhere", "", std::nullopt, false},
  };
  for (const TCase& c : cases) {
    // Streaming the key and name labels each failure with its case, since all cases share these
    // two lines.
    EXPECT_EQ(ReadRegistryString(c.Key, c.Name), c.Value) << c.Key << " " << c.Name;
    EXPECT_EQ(RegistryKeyExists(c.Key), c.KeyExists) << c.Key;
  }
}

#if defined(_WIN32)
// Values that are not plain text: expandable text reads as it is stored,
// other types read as missing, text without its terminator reads whole.
TEST(Registry, ValueTypes) {
  TTempDir dir;
  TScratchRegistry registry(dir.Path());
  HKEY key = nullptr;
  // The key is created with the Win32 call, not through Set, so values can be stored with types
  // and byte counts that the text form cannot express.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Brontal\\Types", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  struct TCase {
    const wchar_t* Name;
    DWORD Type;
    // The explicit lengths keep embedded nulls and leave terminators out. For example, L"a\0b\0"
    // with 5 characters stores "a", a null, "b", a null and a final null. L"abc" stores three
    // characters and no terminator.
    std::wstring Data;  // raw bytes as wide characters
    std::optional<std::string> Value;
  } cases[] = {
      {L"Expand", REG_EXPAND_SZ, std::wstring(L"%TEMP%\\x", 9), "%TEMP%\\x"},
      {L"Unterminated", REG_SZ, L"abc", "abc"},
      {L"Several", REG_SZ, std::wstring(L"a\0b\0", 5), "a"},
      {L"Empty", REG_SZ, std::wstring(L"", 1), ""},
      {L"Number", REG_DWORD, std::wstring(L"\x0001\x0000", 2), std::nullopt},
      {L"Binary", REG_BINARY, L"ab", std::nullopt},
      {L"List", REG_MULTI_SZ, std::wstring(L"a\0b\0\0", 5), std::nullopt},
  };
  for (const TCase& c : cases) {
    // The byte count is characters times sizeof(wchar_t). "Several" stores 5 × 2 = 10 bytes,
    // "Number" stores 2 × 2 = 4 bytes, which is the size of one DWORD.
    ASSERT_EQ(::RegSetValueExW(key, c.Name, 0, c.Type, reinterpret_cast<const BYTE*>(c.Data.data()),
                               static_cast<DWORD>(c.Data.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  ::RegCloseKey(key);
  for (const TCase& c : cases) {
    const std::wstring wide = c.Name;
    // Copying each wide character into a char is enough here only because every case name is
    // ASCII.
    const std::string name(wide.begin(), wide.end());
    EXPECT_EQ(ReadRegistryString("Software\\Brontal\\Types", name), c.Value) << name;
  }
}
#endif

}  // namespace
