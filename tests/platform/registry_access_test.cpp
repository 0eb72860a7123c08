// The registry accessor against the real registry of the test prefix. Fixtures are written and
// checked with the registry API directly, so the accessor never checks itself.

#include "platform/registry_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/support/registry_sandbox.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::GetRegValue;
using test::PutRegDword;
using test::PutRegString;
using test::PutRegValue;
using test::RegKeyPresent;
using test::ScratchRegistryKey;

using namespace std::string_literals;

// Members are initialized in declaration order, so scratch_ must come before subkey_ and path_,
// which are read from it. subkey_ is passed to the raw registry helpers, and path_ to the
// accessor.
class RegistryAccessTest : public ::testing::Test {
 protected:
  ScratchRegistryKey scratch_{HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Registry"};
  const std::wstring subkey_ = scratch_.Subkey();
  const std::wstring path_ = scratch_.Path();
  RegistryAccess registry_;
};

TEST_F(RegistryAccessTest, RootNamesLongOrShortInAnyCaseAddressTheSameKey) {
  // The machine-wide key checks the long and short forms of a second root, with a different marker
  // value.
  ScratchRegistryKey machine(HKEY_LOCAL_MACHINE, L"Software\\Kelvo Tests Roots");
  ASSERT_TRUE(PutRegString(HKEY_LOCAL_MACHINE, machine.Subkey(), L"Marker", L"machine"));
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"Marker", L"user"));

  const struct {
    std::wstring path;
    const wchar_t* expected;
  } cases[] = {
      {L"HKLM\\Software\\Kelvo Tests Roots", L"machine"},
      {L"hklm\\software\\Kelvo Tests Roots", L"machine"},
      {L"HKEY_LOCAL_MACHINE\\Software\\Kelvo Tests Roots", L"machine"},
      {L"hkey_Local_Machine\\SOFTWARE\\kelvo tests roots", L"machine"},
      {L"HKCU\\" + subkey_, L"user"},
      {L"hkcu\\" + subkey_, L"user"},
      {L"HKEY_CURRENT_USER\\" + subkey_, L"user"},
      {L"Hkey_Current_User\\" + subkey_, L"user"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry_.ReadString(c.path, L"Marker"), c.expected) << c.path;
    EXPECT_TRUE(registry_.KeyExists(c.path)) << c.path;
  }

  // A root name alone names the root key itself.
  std::vector<std::wstring> names;
  // The long and short root names must enumerate the same root: the standard "Software" key under
  // HKCU.
  for (const wchar_t* root : {L"HKCU", L"hkey_current_user"}) {
    EXPECT_GT(registry_.EnumKeys(root, names), 0) << root;
    EXPECT_NE(std::find(names.begin(), names.end(), L"Software"), names.end()) << root;
  }
}

TEST_F(RegistryAccessTest, LongRootNameInsideTheSubkeyPathIsShortenedToo) {
  ScratchRegistryKey machine(HKEY_LOCAL_MACHINE, L"Software\\Kelvo Tests Roots");
  // The fixture is stored under the literal name "HKUS", which is where a nested HKEY_USERS
  // component must lead.
  ASSERT_TRUE(PutRegString(HKEY_LOCAL_MACHINE, machine.Subkey() + L"\\HKUS", L"Marker", L"short"));

  // The long name in any case, as a path component below the root, is read and written as "HKUS".
  EXPECT_EQ(registry_.ReadString(L"HKEY_LOCAL_MACHINE\\Software\\Kelvo Tests Roots\\HKEY_USERS",
                                 L"Marker"),
            L"short");
  ASSERT_TRUE(registry_.WriteString(L"HKLM\\Software\\Kelvo Tests Roots\\hkey_users\\Deeper",
                                    L"Written", L"here"));
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, machine.Subkey() + L"\\HKUS\\Deeper", L"Written"),
            L"here");
}

// Performance data never reports the size it needs: the read must still end, with the data
// block's "PERF" signature in front.
TEST_F(RegistryAccessTest, PerformanceDataIsReadAlthoughItsSizeIsNotReported) {
  const std::wstring data = registry_.ReadString(L"HKEY_PERFORMANCE_DATA", L"Global", L"none");
  EXPECT_EQ(data.substr(0, 4), L"PERF");
}

TEST_F(RegistryAccessTest, UnknownRootFailsEveryOperation) {
  // "Software\\Microsoft" has no root prefix at all, so it fails the same way as the unknown root
  // "HKXX".
  for (const wchar_t* path : {L"HKXX\\Software", L"HKXX", L"Software\\Microsoft"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(registry_.ReadString(path, L"x", L"fallback"), L"fallback");
    EXPECT_EQ(registry_.ReadString(path, L"x"), L"");
    EXPECT_EQ(registry_.ReadDWORD(path, L"x", 77), 77u);

    // A failed enumeration of keys still clears the list.
    std::vector<std::wstring> keys = {L"stale"};
    EXPECT_EQ(registry_.EnumKeys(path, keys), -1);
    EXPECT_TRUE(keys.empty());

    // A failed enumeration of values leaves both lists as they were.
    std::vector<std::wstring> names = {L"kept"};
    // A single element, so an unchanged size shows the list was left alone.
    std::vector<RegValue> values(1);
    EXPECT_EQ(registry_.EnumValues(path, names, values), -1);
    EXPECT_EQ(names, std::vector<std::wstring>{L"kept"});
    EXPECT_EQ(values.size(), 1u);

    EXPECT_FALSE(registry_.WriteString(path, L"x", L"y"));
    EXPECT_FALSE(registry_.WriteDWORD(path, L"x", 1));
    EXPECT_FALSE(registry_.CreateKey(path));
    EXPECT_FALSE(registry_.KeyExists(path));
  }
}

TEST_F(RegistryAccessTest, AtNamesTheDefaultValueForWriteStringOnly) {
  // "@" is turned into the empty name, the key's default value, and no value literally named "@"
  // is created.
  ASSERT_TRUE(registry_.WriteString(path_, L"@", L"default text"));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, subkey_, L""), L"default text");
  EXPECT_FALSE(GetRegValue(HKEY_CURRENT_USER, subkey_, L"@"));
  EXPECT_EQ(registry_.ReadString(path_, L""), L"default text");

  // WriteDWORD and ReadDWORD keep "@" as an ordinary name, so this writes a separate value and
  // leaves the default text alone.
  ASSERT_TRUE(registry_.WriteDWORD(path_, L"@", 7));
  const auto at = GetRegValue(HKEY_CURRENT_USER, subkey_, L"@");
  ASSERT_TRUE(at);
  EXPECT_EQ(at->type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(registry_.ReadDWORD(path_, L"@", 0), 7u);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, subkey_, L""), L"default text");
}

TEST_F(RegistryAccessTest, WritesCreateMissingKeysAndStoreTheirTypes) {
  const std::wstring deep = subkey_ + L"\\One\\Two\\Three";
  ASSERT_FALSE(RegKeyPresent(HKEY_CURRENT_USER, subkey_ + L"\\One"));

  EXPECT_TRUE(registry_.WriteString(L"HKCU\\" + deep, L"Text", L"C:\\Tools\\upd.exe /min"));
  const auto text = GetRegValue(HKEY_CURRENT_USER, deep, L"Text");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, deep, L"Text"), L"C:\\Tools\\upd.exe /min");

  // The largest DWORD has to round-trip without a sign change or truncation.
  EXPECT_TRUE(registry_.WriteDWORD(L"HKCU\\" + subkey_ + L"\\Other\\Key", L"Number", 0xFFFFFFFFu));
  const auto number = GetRegValue(HKEY_CURRENT_USER, subkey_ + L"\\Other\\Key", L"Number");
  ASSERT_TRUE(number);
  EXPECT_EQ(number->type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(registry_.ReadDWORD(L"HKCU\\" + subkey_ + L"\\Other\\Key", L"Number", 0), 0xFFFFFFFFu);

  // With creation turned off, a write to a missing key writes nothing.
  RegistryAccess no_create;
  // With creation turned off, the missing key makes the write fail, and no key is left behind.
  no_create.CreateKeyIfDoesntExists = false;
  EXPECT_FALSE(no_create.WriteString(path_ + L"\\Absent", L"x", L"y"));
  EXPECT_FALSE(RegKeyPresent(HKEY_CURRENT_USER, subkey_ + L"\\Absent"));

  EXPECT_TRUE(registry_.CreateKey(path_ + L"\\Made\\Here"));
  EXPECT_TRUE(RegKeyPresent(HKEY_CURRENT_USER, subkey_ + L"\\Made\\Here"));
  EXPECT_TRUE(registry_.CreateKey(path_ + L"\\Made\\Here"));  // opening an existing key succeeds
}

TEST_F(RegistryAccessTest, KillKeyDeletesOnlyAKeyWithoutSubkeys) {
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_ + L"\\Parent\\Child", L"v", L"1"));
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_ + L"\\Parent", L"v", L"1"));

  // Parent still has the Child subkey, so it stays, value and all.
  registry_.KillKey(path_ + L"\\Parent");
  EXPECT_TRUE(RegKeyPresent(HKEY_CURRENT_USER, subkey_ + L"\\Parent"));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, subkey_ + L"\\Parent", L"v"), L"1");

  // A trailing backslash is accepted, and a key with values but no subkeys is deleted.
  registry_.KillKey(path_ + L"\\Parent\\Child\\");  // has a value, but no subkeys
  EXPECT_FALSE(RegKeyPresent(HKEY_CURRENT_USER, subkey_ + L"\\Parent\\Child"));
  // Child is gone, so Parent can now be deleted, with the root and the key name in a different
  // case.
  registry_.KillKey(L"hkcu\\" + subkey_ + L"\\PARENT");
  EXPECT_FALSE(RegKeyPresent(HKEY_CURRENT_USER, subkey_ + L"\\Parent"));

  registry_.KillKey(path_ + L"\\Never There");  // silent
  // The check below shows the scratch key under HKCU survived the attempt on the bare root.
  registry_.KillKey(L"HKCU");                     // a root key is never deleted
  EXPECT_TRUE(RegKeyPresent(HKEY_CURRENT_USER, subkey_));
}

TEST_F(RegistryAccessTest, KillValueRemovesOneValue) {
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"Gone", L"1"));
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"Stays", L"1"));
  registry_.KillValue(path_, L"Gone");
  registry_.KillValue(path_, L"Missing");
  // A missing key fails silently and does not reach the value of the same name in the parent key.
  registry_.KillValue(path_ + L"\\Missing Key", L"Stays");
  EXPECT_FALSE(GetRegValue(HKEY_CURRENT_USER, subkey_, L"Gone"));
  EXPECT_TRUE(GetRegValue(HKEY_CURRENT_USER, subkey_, L"Stays"));
}

// Stores `text` exactly as given, embedded NULs included, plus one terminating NUL.
void PutStoredText(const std::wstring& subkey, const std::wstring& name, const std::wstring& text) {
  // An ASSERT in a helper returns only from the helper. A failed store therefore shows up as a
  // mismatch in the read loop rather than stopping the test.
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey, name, text));
}

TEST_F(RegistryAccessTest, ReadStringDropsLeadingBlanksKeepsTrailingOnesAndReadsAnyLength) {
  // 16 characters of path and 300 blanks, 316 characters in all.
  const std::wstring padded_command = L"C:\\Evil\\evil.exe" + std::wstring(300, L' ');
  const struct {
    const wchar_t* name;
    std::wstring stored;
    std::wstring expected;
  } cases[] = {
      {L"Blanks", L" abc ", L"abc "},
      {L"OnlyBlanks", L"   ", L""},
      {L"Empty", L"", L""},
      {L"EmbeddedNul", L"ab\0cd"s, L"ab"},
      {L"Tab", L"\tx\t", L"\tx\t"},
      {L"Len254", std::wstring(254, L'a'), std::wstring(254, L'a')},
      // Values of 255 characters and more are read whole: a startup command padded with blanks
      // must not become invisible to the guard.
      {L"Len255", std::wstring(255, L'b'), std::wstring(255, L'b')},
      {L"Len300", std::wstring(299, L'c') + L'!', std::wstring(299, L'c') + L'!'},
      {L"Len5000", std::wstring(4999, L'd') + L'!', std::wstring(4999, L'd') + L'!'},
      {L"Padded", padded_command, padded_command},
  };
  // All values are stored before any is read, so every read happens with the full set present.
  for (const auto& c : cases) PutStoredText(subkey_, c.name, c.stored);
  for (const auto& c : cases) {
    EXPECT_EQ(registry_.ReadString(path_, c.name), c.expected) << c.name;
    // The fallback is used only when a value is missing. A present value that trims to empty, such
    // as "OnlyBlanks", still reads as "".
    EXPECT_EQ(registry_.ReadString(path_, c.name, L"fallback"), c.expected) << c.name;
  }
  // The exact reading keeps leading blanks too, and is cut at the first NUL all the same.
  EXPECT_EQ(registry_.ReadStoredText(path_, L"Blanks"), L" abc ");
  // ReadStoredText keeps the leading blank but cuts at the first NUL in the same way as
  // ReadString.
  EXPECT_EQ(registry_.ReadStoredText(path_, L"EmbeddedNul"), L"ab");
  EXPECT_EQ(registry_.ReadStoredText(path_, L"Len5000"), std::wstring(4999, L'd') + L'!');
  EXPECT_EQ(registry_.ReadStoredText(path_, L"Missing", L"fallback"), L"fallback");

  // Any stored type is read as text.
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"Expand", L" %SystemRoot%\\x.exe",
                           REG_EXPAND_SZ));
  // The expandable text is returned unexpanded, with its leading blank dropped.
  EXPECT_EQ(registry_.ReadString(path_, L"Expand"), L"%SystemRoot%\\x.exe");
  // A text stored without its terminating NUL keeps its last character.
  const std::wstring bare = L"C:\\x\\a.exe";
  // Ten characters stored as 20 bytes, with no terminator counted in the size.
  ASSERT_TRUE(PutRegValue(HKEY_CURRENT_USER, subkey_, L"NoNul", REG_SZ, bare.data(),
                          bare.size() * sizeof(wchar_t)));
  EXPECT_EQ(registry_.ReadString(path_, L"NoNul"), bare);
}

TEST_F(RegistryAccessTest, ReadsOfMissingValuesGiveTheDefault) {
  EXPECT_EQ(registry_.ReadString(path_, L"Missing"), L"");
  EXPECT_EQ(registry_.ReadString(path_, L"Missing", L"fallback"), L"fallback");
  // A default is returned exactly as given, blanks included, unlike a stored value.
  EXPECT_EQ(registry_.ReadString(path_ + L"\\No Key", L"Missing", L" spaced "), L" spaced ");
  // A default is cut at its first NUL as well.
  EXPECT_EQ(registry_.ReadString(path_, L"Missing", L"cut\0here"s), L"cut");

  ASSERT_TRUE(PutRegDword(HKEY_CURRENT_USER, subkey_, L"Number", 123456));
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"LongText", L"12345678"));
  EXPECT_EQ(registry_.ReadDWORD(path_, L"Number", 9), 123456u);
  EXPECT_EQ(registry_.ReadDWORD(path_, L"Missing", 9), 9u);
  EXPECT_EQ(registry_.ReadDWORD(path_ + L"\\No Key", L"Number", 9), 9u);
  EXPECT_EQ(registry_.ReadDWORD(path_, L"LongText", 9), 9u);  // more than 4 bytes
}

TEST_F(RegistryAccessTest, EnumKeysListsTheSubkeys) {
  for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma With Blanks "}) {
    // The last name ends in a blank, which the listing must keep.
    ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_ + L"\\" + name, L"v", L"1"));
  }
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_ + L"\\Alpha\\Nested", L"v", L"1"));
  std::vector<std::wstring> names = {L"stale"};
  // Only direct subkeys are counted, so Nested below Alpha is not, and the stale entry is
  // replaced.
  EXPECT_EQ(registry_.EnumKeys(path_, names), 3);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gamma With Blanks "}));

  // A key without subkeys gives 0 and an emptied list.
  EXPECT_EQ(registry_.EnumKeys(path_ + L"\\Beta", names), 0);
  EXPECT_TRUE(names.empty());
  names = {L"stale"};
  // A missing key gives -1 and also leaves the list empty.
  EXPECT_EQ(registry_.EnumKeys(path_ + L"\\Missing", names), -1);
  EXPECT_TRUE(names.empty());
}

// The bytes of a text as the registry stores it (UTF-16), embedded NULs included.
std::vector<BYTE> Utf16(std::wstring_view text) {
  const auto* first = reinterpret_cast<const BYTE*>(text.data());
  // The size counts embedded NULs when the view comes from an s-suffixed literal. wchar_t is 2
  // bytes on Windows, so each character takes two bytes.
  return {first, first + text.size() * sizeof(wchar_t)};
}

TEST_F(RegistryAccessTest, WriteStringKeepingTypeChangesOnlyTheTextBeforeTheFirstNul) {
  // These bytes spell UTF-16 text ending in a NUL, but the REG_BINARY type alone decides that the
  // value is refused.
  const BYTE binary[] = {'C', 0, ':', 0, '\\', 0, 'x', 0, 0, 0};
  const struct {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> stored;  // empty type 0: the value is missing
    std::wstring text;
    bool written;
    DWORD type_after;
    std::vector<BYTE> after;
  } cases[] = {
      {L"Expand", REG_EXPAND_SZ, Utf16(L"%SystemRoot%\\x.exe\0"s), L"-%SystemRoot%\\x.exe", true,
       REG_EXPAND_SZ, Utf16(L"-%SystemRoot%\\x.exe\0"s)},
      {L"Multi", REG_MULTI_SZ, Utf16(L"C:\\a.exe\0C:\\b.exe\0\0"s), L"-C:\\a.exe", true,
       REG_MULTI_SZ, Utf16(L"-C:\\a.exe\0C:\\b.exe\0\0"s)},
      {L"EmbeddedNul", REG_SZ, Utf16(L"C:\\a.exe\0hidden tail\0"s), L"-C:\\a.exe", true, REG_SZ,
       Utf16(L"-C:\\a.exe\0hidden tail\0"s)},
      {L"Shorter", REG_SZ, Utf16(L"-C:\\a.exe /x\0"s), L"C:\\a.exe /x", true, REG_SZ,
       Utf16(L"C:\\a.exe /x\0"s)},
      {L"Missing", 0, {}, L"C:\\new.exe", true, REG_SZ, Utf16(L"C:\\new.exe\0"s)},
      // Values that hold no text are never turned into one.
      {L"Binary", REG_BINARY, {std::begin(binary), std::end(binary)}, L"-C:\\x", false, REG_BINARY,
       {std::begin(binary), std::end(binary)}},
      {L"Number", REG_DWORD, {1, 0, 0, 0}, L"-1", false, REG_DWORD, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Type 0 marks the case with no value stored beforehand.
    if (c.type != 0) {
      ASSERT_TRUE(PutRegValue(HKEY_CURRENT_USER, subkey_, c.name, c.type, c.stored.data(),
                              c.stored.size()));
    }
    EXPECT_EQ(registry_.WriteStringKeepingType(path_, c.name, c.text), c.written) << c.name;
    const auto after = GetRegValue(HKEY_CURRENT_USER, subkey_, c.name);
    // Even a refused write must leave the value in place, with its old type and bytes.
    ASSERT_TRUE(after) << c.name;
    EXPECT_EQ(after->type, c.type_after) << c.name;
    EXPECT_EQ(after->data, c.after) << c.name;
  }

  // "@" names the default value; a missing key is created first.
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_ + L"\\Server", L"", L"C:\\s.dll", REG_EXPAND_SZ));
  // "@" reaches the default value, which keeps its REG_EXPAND_SZ type, and no value named "@"
  // appears.
  EXPECT_TRUE(registry_.WriteStringKeepingType(path_ + L"\\Server", L"@", L"-C:\\s.dll"));
  EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, subkey_ + L"\\Server", L"")->type,
            static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, subkey_ + L"\\Server", L""), L"-C:\\s.dll");
  EXPECT_FALSE(GetRegValue(HKEY_CURRENT_USER, subkey_ + L"\\Server", L"@"));
  // As with WriteString, missing keys on the path are created first.
  EXPECT_TRUE(registry_.WriteStringKeepingType(path_ + L"\\New\\Key", L"v", L"x"));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, subkey_ + L"\\New\\Key", L"v"), L"x");
}

TEST_F(RegistryAccessTest, TypedReadsAndWritesKeepEveryByte) {
  // Three bytes cannot hold whole UTF-16 characters, yet they are written and read back unchanged.
  const std::vector<BYTE> odd = {'a', 0, 'b'};  // an odd length is kept too
  const struct {
    const wchar_t* name;
    RegData data;
  } cases[] = {
      {L"Binary", {kRegBinary, {0x43, 0x00, 0x3a, 0x00, 0xff}}},
      {L"Multi", {kRegMultiSz, Utf16(L"a\0b\0\0"s)}},
      {L"Number", {kRegDword, {7, 0, 0, 0}}},
      {L"OddText", {kRegSz, odd}},
      {L"Empty", {kRegExpandSz, {}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(registry_.WriteValue(path_, c.name, c.data)) << c.name;
    const auto raw = GetRegValue(HKEY_CURRENT_USER, subkey_, c.name);
    ASSERT_TRUE(raw) << c.name;
    // The accessor's type constants are compared directly with the raw REG_* type, so their
    // numbers must match.
    EXPECT_EQ(raw->type, c.data.type) << c.name;
    EXPECT_EQ(raw->data, c.data.bytes) << c.name;
    EXPECT_EQ(registry_.ReadValue(path_, c.name), c.data) << c.name;
    EXPECT_EQ(registry_.ReadValueType(path_, c.name), c.data.type) << c.name;
  }
  const std::wstring big = std::wstring(300000, L'z');
  // 300000 characters plus the terminator is (300000 + 1) × 2 = 600002 bytes, which must all be
  // read.
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"Big", big));
  const auto read = registry_.ReadValue(path_, L"Big");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes.size(), (big.size() + 1) * sizeof(wchar_t));
  // A missing value, or a missing key, gives an empty result rather than a default.
  EXPECT_FALSE(registry_.ReadValue(path_, L"Missing"));
  EXPECT_FALSE(registry_.ReadValueType(path_, L"Missing"));
  EXPECT_FALSE(registry_.ReadValueType(path_ + L"\\No Key", L"Binary"));
}

RegValue Text(std::wstring text) { return {RegValue::Kind::Text, std::move(text), 0}; }
RegValue Number(uint32_t number) { return {RegValue::Kind::Number, {}, number}; }
// A default-constructed value is expected for the types that EnumValues leaves unconverted.
RegValue Nothing() { return {}; }

TEST_F(RegistryAccessTest, EnumValuesTagsEachValueByItsType) {
  const BYTE bytes[] = {10, 0};
  const BYTE more_bytes[] = {0xFF, 0x01, 0xab};
  const wchar_t multi[] = L"a\0b\0";
  const std::wstring long_name(300, L'N');
  const std::wstring long_text = std::wstring(999, L't') + L'!';
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"Expand", L"%SystemRoot%\\x.exe",
                           REG_EXPAND_SZ));
  ASSERT_TRUE(PutRegValue(HKEY_CURRENT_USER, subkey_, L"Binary", REG_BINARY, bytes, 2));
  ASSERT_TRUE(PutRegValue(HKEY_CURRENT_USER, subkey_, L"MoreBinary", REG_BINARY, more_bytes, 3));
  ASSERT_TRUE(PutRegValue(HKEY_CURRENT_USER, subkey_, L"EmptyBinary", REG_BINARY, nullptr, 0));
  ASSERT_TRUE(PutRegValue(HKEY_CURRENT_USER, subkey_, L"Multi", REG_MULTI_SZ, multi,
                          sizeof(multi)));
  ASSERT_TRUE(PutRegDword(HKEY_CURRENT_USER, subkey_, L"Number", 42));
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"Text", L" C:\\a.exe /x "));
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"", L"default"));
  // Names with blanks around them are listed trimmed, and read again under the trimmed name,
  // which names no value: a text then reads empty, a number 0.
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, L"  Padded Text ", L"hidden"));
  ASSERT_TRUE(PutRegDword(HKEY_CURRENT_USER, subkey_, L" Padded Number", 5));
  // Names and values beyond 255 characters are listed whole.
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, subkey_, long_name, long_text));

  std::vector<std::wstring> names;
  // The stale entry must be replaced, not added to.
  std::vector<RegValue> values = {Text(L"stale")};
  const long count = registry_.EnumValues(path_, names, values);
  // One per stored value: eleven names, the empty default name included.
  ASSERT_EQ(count, 11);
  ASSERT_EQ(names.size(), 11u);
  ASSERT_EQ(values.size(), 11u);
  std::map<std::wstring, RegValue> listed;
  // The enumeration order is not fixed, so the values are matched up by name.
  for (size_t i = 0; i < names.size(); ++i) listed[names[i]] = values[i];

  const std::map<std::wstring, RegValue> expected = {
      {L"Expand", Nothing()},
      {L"Binary", Text(L"0A 00")},
      {L"MoreBinary", Text(L"FF 01 AB")},
      {L"EmptyBinary", Text(L"")},
      {L"Multi", Nothing()},
      {L"Number", Number(42)},
      {L"Text", Text(L"C:\\a.exe /x ")},
      {L"", Text(L"default")},
      {L"Padded Text", Text(L"")},
      {L"Padded Number", Number(0)},
      {long_name, Text(long_text)},
  };
  EXPECT_EQ(listed.size(), expected.size());
  for (const auto& [name, value] : expected) {
    const auto hit = listed.find(name);
    ASSERT_NE(hit, listed.end()) << "missing name: " << testing::PrintToString(name);
    // The kind is compared as an int so that a failure prints a plain number. The name's length is
    // printed because the 300-character name would flood the output.
    EXPECT_EQ(static_cast<int>(hit->second.kind), static_cast<int>(value.kind)) << name.size();
    EXPECT_EQ(hit->second.text, value.text) << testing::PrintToString(name);
    EXPECT_EQ(hit->second.number, value.number) << testing::PrintToString(name);
  }

  // The key does not exist yet, so this is -1.
  EXPECT_EQ(registry_.EnumValues(path_ + L"\\Empty", names, values), -1);
  ASSERT_TRUE(registry_.CreateKey(path_ + L"\\Empty"));
  // An existing key with no values gives 0 and empties both lists, which still held the eleven
  // entries from before.
  EXPECT_EQ(registry_.EnumValues(path_ + L"\\Empty", names, values), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(values.empty());
}

}  // namespace
}  // namespace kelvo
