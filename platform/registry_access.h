#pragma once
// RegistryAccess: the one way the program reads and writes the registry. A key is named by
// one text, root name first ("HKEY_LOCAL_MACHINE\Software\Torvane Pro" or "HKLM\..."). Every
// operation opens the key, does one thing and closes it again; no operation throws: failures
// show up as the default of a read, false from a write or -1 from an enumeration.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// One entry of EnumValues: a text, a 32-bit number, or nothing (expandable strings,
// multi-strings and other types are listed by name only).
struct RegValue {
  enum class Kind { None, Text, Number };
  Kind kind = Kind::None;
  std::wstring text;
  uint32_t number = 0;

  bool operator==(const RegValue&) const = default;
};

// Registry value types, as the registry numbers them.
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;

// A value exactly as stored: its type and every byte of its data.
struct RegData {
  uint32_t type = kRegSz;
  std::vector<uint8_t> bytes;

  bool operator==(const RegData&) const = default;
};

// True for the two types Windows reads as one command text (REG_SZ, REG_EXPAND_SZ). A Run-type
// value of any other type starts nothing.
inline bool IsCommandType(uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

// Which view of the registry an accessor works in. On 64-bit Windows, 32-bit programs see their
// own view of HKEY_LOCAL_MACHINE\SOFTWARE and of HKEY_CLASSES_ROOT (kept under "WOW6432Node");
// the native view is the one this program sees by default.
enum class RegistryView { Native, Bits32 };

// The key path as the registry editor shows it in `view`: for the 32-bit view, "WOW6432Node" is
// inserted after "HKEY_LOCAL_MACHINE\SOFTWARE" and after "HKEY_CLASSES_ROOT" (long or short root
// names). Other paths, and every path of the native view, are returned as they are.
std::wstring ViewKeyPath(std::wstring_view path, RegistryView view);
// The view that a key path shown by ViewKeyPath belongs to: 32-bit when it names a
// "WOW6432Node" key (any letter case).
RegistryView ViewOfKeyPath(std::wstring_view path);

class RegistryAccess {
 public:
  RegistryAccess() = default;
  explicit RegistryAccess(RegistryView view) : View(view) {}

  // While true, writes create a missing key (and the keys above it) first.
  bool CreateKeyIfDoesntExists = true;
  // The view every operation opens its keys in.
  RegistryView View = RegistryView::Native;

  // The value's text with leading blanks removed and cut at its first NUL; values of any length
  // and any type are read. A missing key or value gives `default_text` (cut at its first NUL).
  std::wstring ReadString(std::wstring_view path, std::wstring_view name,
                          std::wstring_view default_text = {}) const;
  // The stored text exactly as it is (cut at its first NUL, nothing trimmed), or
  // `default_text` when the key or value is missing. Used where a value must match a text
  // exactly, blanks included.
  std::wstring ReadStoredText(std::wstring_view path, std::wstring_view name,
                              std::wstring_view default_text = {}) const;
  // Stores a REG_SZ value; the name "@" stands for the key's default value.
  bool WriteString(std::wstring_view path, std::wstring_view name, std::wstring_view text);
  // The value's type and data exactly as stored, or nothing when the key or value is missing.
  std::optional<RegData> ReadValue(std::wstring_view path, std::wstring_view name) const;
  // The value's type alone (its data is not read), or nothing when it is missing.
  std::optional<uint32_t> ReadValueType(std::wstring_view path, std::wstring_view name) const;
  // Stores `data` as it is, type and bytes; the name "@" stands for the key's default value.
  bool WriteValue(std::wstring_view path, std::wstring_view name, const RegData& data);
  // Replaces the text that a string value holds up to its first NUL (what ReadStoredText
  // gives) with `text`, keeping the value's type (REG_SZ, REG_EXPAND_SZ or REG_MULTI_SZ) and
  // every byte from that NUL on: the further strings of a multi-string, data behind an
  // embedded NUL. A missing value is created as REG_SZ. A value of any other type is left as it
  // is and false is returned. The name "@" stands for the key's default value. This is how the
  // guard changes a value it disables or enables: nothing but the text it means to change.
  bool WriteStringKeepingType(std::wstring_view path, std::wstring_view name,
                              std::wstring_view text);
  uint32_t ReadDWORD(std::wstring_view path, std::wstring_view name, uint32_t default_value) const;
  bool WriteDWORD(std::wstring_view path, std::wstring_view name, uint32_t value);

  // Number of subkeys listed, or -1 when the key cannot be opened.
  long EnumKeys(std::wstring_view path, std::vector<std::wstring>& names) const;
  // Number of values listed, or -1 (lists untouched) when the key cannot be opened. Names are
  // trimmed of blanks; REG_SZ and REG_DWORD values are read again by the trimmed name, binary
  // values are shown as hexadecimal bytes ("0A 00").
  long EnumValues(std::wstring_view path, std::vector<std::wstring>& names,
                  std::vector<RegValue>& values) const;

  // The names EnumValues lists (trimmed, in the same order), without reading the values.
  long EnumValueNames(std::wstring_view path, std::vector<std::wstring>& names) const;

  void KillValue(std::wstring_view path, std::wstring_view name);
  // Deletes the key itself; a key that still has subkeys stays.
  void KillKey(std::wstring_view path);
  // True when the key can be opened with full access.
  bool KeyExists(std::wstring_view path) const;
  bool CreateKey(std::wstring_view path);
};

// The stored text of a value's data (what ReadStoredText gives): every pair of bytes one
// character, cut at the first NUL.
std::wstring StoredTextOf(const RegData& data);

// One key opened for reading and kept open for several reads: each read is a single question to
// the registry instead of an open, the read and a close. For a walk over many values of one key,
// or several values of one key. The reads give what RegistryAccess's reads of the same names
// give; a key that cannot be opened reads as missing.
class RegistryKeyReader {
 public:
  RegistryKeyReader(std::wstring_view path, RegistryView view);
  ~RegistryKeyReader();
  RegistryKeyReader(const RegistryKeyReader&) = delete;
  RegistryKeyReader& operator=(const RegistryKeyReader&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  std::optional<RegData> ReadValue(std::wstring_view name) const;
  uint32_t ReadDWORD(std::wstring_view name, uint32_t default_value) const;

 private:
  void* key_ = nullptr;  // the open key (an HKEY)
};

}  // namespace kelvo
