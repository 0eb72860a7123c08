/*
 * Wraps the Win32 registry calls behind text key paths. ParseKeyPath turns a path such as
 * "HKEY_LOCAL_MACHINE\Software" into a root handle and a subkey, and OpenKey opens it with
 * whatever access and view bits the caller adds. RegistryAccess opens a fresh key for every call,
 * while RegistryKeyReader keeps one open for repeated reads; both read data through QueryBytes and
 * QueryDword. Writes go through OpenForWriting, which consults KeyExists and
 * CreateKeyIfDoesntExists before opening. The enumerations grow their name and data buffers and
 * retry the same index when the registry reports more data, within kNameLimit and kDataLimit.
 */
#include "platform/registry_access.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <optional>

#include "platform/handles.h"
#include "platform/text.h"

namespace kelvo {
namespace {

// Pairs each long root name with its four-letter short form and its predefined handle;
// ParseKeyPath compares the uppercased root only against short_name.
struct RootName {
  const wchar_t* long_name;
  const wchar_t* short_name;
  HKEY key;
};

// In this order: the long names are shortened one after the other, anywhere in the path.
const std::array<RootName, 7> kRoots = {{
    {L"HKEY_CURRENT_USER", L"HKCU", HKEY_CURRENT_USER},
    {L"HKEY_LOCAL_MACHINE", L"HKLM", HKEY_LOCAL_MACHINE},
    {L"HKEY_CLASSES_ROOT", L"HKCR", HKEY_CLASSES_ROOT},
    {L"HKEY_USERS", L"HKUS", HKEY_USERS},
    {L"HKEY_PERFORMANCE_DATA", L"HKPD", HKEY_PERFORMANCE_DATA},
    {L"HKEY_DYN_DATA", L"HKDD", HKEY_DYN_DATA},
    {L"HKEY_CURRENT_CONFIG", L"HKCC", HKEY_CURRENT_CONFIG},
}};

// Registry names are at most 16383 characters; data beyond this size is not read.
constexpr size_t kNameLimit = 32768;
// 64u << 20 is 67108864 bytes (64 MiB). QueryBytes stops growing its buffer past this size, and
// EnumValues lists a larger value by name and type without its data.
constexpr DWORD kDataLimit = 64u << 20;

// A path split into the predefined root handle and the part after the root's backslash.
struct KeyPath {
  HKEY root = nullptr;  // null for a root name outside the table: every open then fails
  // Everything after the first backslash; it is empty when the path is a root name alone.
  std::wstring subkey;
};

// Long root names are first replaced case-blind by their short forms. For example,
// "hkey_local_machine\Software" becomes "HKLM\Software", which gives root HKEY_LOCAL_MACHINE and
// subkey "Software".
KeyPath ParseKeyPath(std::wstring_view path) {
  std::wstring text(path);
  for (const auto& root : kRoots) text = ReplaceAllNoCase(text, root.long_name, root.short_name);

  KeyPath parsed;
  std::wstring root_name;
  const auto slash = text.find(L'\\');
  if (slash == std::wstring::npos) {
    root_name = ToUpper(text);
  } else {
    // With a backslash present, only the first four characters are taken as the root name, which
    // after shortening is the short form: "hklm\x" gives "HKLM".
    root_name = ToUpper(text.substr(0, 4));
    parsed.subkey = text.substr(slash + 1);
  }
  // The short names are distinct, so at most one entry matches; when none matches, root stays
  // null.
  for (const auto& root : kRoots) {
    if (root_name == root.short_name) parsed.root = root.key;
  }
  return parsed;
}

// Only the 32-bit view adds an access bit. The native view adds none, so its keys open in the view
// the process sees by default.
REGSAM ViewAccess(RegistryView view) {
  return view == RegistryView::Bits32 ? KEY_WOW64_32KEY : 0;
}

// Gives an empty handle when the root is unknown or the open fails; callers test it through its
// bool conversion.
UniqueHkey OpenKey(std::wstring_view path, REGSAM access) {
  UniqueHkey key;
  const KeyPath parsed = ParseKeyPath(path);
  if (parsed.root == nullptr) return key;
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(parsed.root, parsed.subkey.c_str(), 0, access, &opened) == ERROR_SUCCESS) {
    key.reset(opened);
  }
  return key;
}

// The raw bytes of a value, whatever its size and type. A value that grows between the size
// query and the read is read again with its new size; where the registry does not report the
// size it needs (performance data), the buffer grows by doubling up to a sane limit.
std::optional<RegData> QueryBytes(HKEY key, const std::wstring& name) {
  // Most values fit a small buffer: they are read in one question, without asking the size first.
  constexpr DWORD kFirstTry = 1024;
  RegData data;
  data.bytes.assign(kFirstTry, 0);
  DWORD size = kFirstTry;
  DWORD type = 0;
  LONG status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, data.bytes.data(), &size);
  if (status == ERROR_SUCCESS) {
    // Shrinks the buffer to the byte count the registry actually wrote.
    data.bytes.resize(size);
    data.type = type;
    return data;
  }
  // On ERROR_MORE_DATA, `size` holds the bytes needed. A reported size no larger than the first
  // buffer means no usable size came back, so the retry starts from 2048 bytes. Any other status,
  // such as a missing value, skips the loop and gives nothing.
  if (status == ERROR_MORE_DATA && size <= kFirstTry) size = kFirstTry * 2;
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    // One spare byte: the registry reports the size it needs, but data may still grow.
    data.bytes.assign(size + 1, 0);
    const DWORD offered = static_cast<DWORD>(data.bytes.size());
    DWORD capacity = offered;
    status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, data.bytes.data(), &capacity);
    if (status == ERROR_SUCCESS) {
      data.bytes.resize(capacity);
      data.type = type;
      return data;
    }
    // Takes the newly reported size when it exceeds what was offered, otherwise doubles. For
    // example, offering 2049 bytes with no larger report gives 4098 next.
    size = capacity > offered ? capacity : offered * 2;
    // Past 64 MiB the read is given up and the value reads as missing.
    if (size > kDataLimit) break;
  }
  return std::nullopt;
}

// A 32-bit number value as the registry gives it, or `default_value` when the value is missing
// or does not fit four bytes.
uint32_t QueryDword(HKEY key, const std::wstring& name, uint32_t default_value) {
  // The value's type is not checked. A value shorter than four bytes succeeds and leaves the
  // remaining bytes of the zero-initialized number at zero.
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS) {
    return default_value;
  }
  return value;
}

// The text ReadString gives for a value that is there: leading blanks dropped, cut at its first
// NUL; blanks behind it stay.
std::wstring ReadText(const RegData& data) { return TrimLeft(StoredTextOf(data)); }

// Maps "@" to the empty string, which is the registry's name for a key's default value; every
// other name passes through unchanged.
std::wstring ValueName(std::wstring_view name) {
  return name == L"@" ? std::wstring() : std::wstring(name);
}

// Opens the key for a write; while CreateKeyIfDoesntExists is set, a missing key (and the keys
// above it) is created first.
UniqueHkey OpenForWriting(RegistryAccess& registry, std::wstring_view path, REGSAM access) {
  // The result of CreateKey is not checked. If creating fails, the OpenKey below fails too and the
  // caller gets an empty handle.
  if (!registry.KeyExists(path)) {
    if (!registry.CreateKeyIfDoesntExists) return UniqueHkey();
    registry.CreateKey(path);
  }
  // The view bit is added here, so callers pass only the access they need.
  return OpenKey(path, access | ViewAccess(registry.View));
}

// These are the three types whose text WriteStringKeepingType will replace.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

std::wstring StoredTextOf(const RegData& data) {
  // (size + 1) / 2 characters hold every byte. For example, five bytes give three characters, with
  // the high byte of the last one left zero by the fill. No bytes give an empty text.
  std::wstring text((data.bytes.size() + 1) / sizeof(wchar_t), L'\0');
  if (!data.bytes.empty()) std::memcpy(text.data(), data.bytes.data(), data.bytes.size());
  return CutAtNul(text);
}

// Takes the handle out of the UniqueHkey, so the raw HKEY lives in key_ until the destructor
// closes it. A failed open leaves key_ null.
RegistryKeyReader::RegistryKeyReader(std::wstring_view path, RegistryView view)
    : key_(OpenKey(path, KEY_READ | ViewAccess(view)).release()) {}

RegistryKeyReader::~RegistryKeyReader() {
  if (key_ != nullptr) ::RegCloseKey(static_cast<HKEY>(key_));
}

// A reader whose key failed to open reports every value as missing.
std::optional<RegData> RegistryKeyReader::ReadValue(std::wstring_view name) const {
  if (key_ == nullptr) return std::nullopt;
  return QueryBytes(static_cast<HKEY>(key_), std::wstring(name));
}

uint32_t RegistryKeyReader::ReadDWORD(std::wstring_view name, uint32_t default_value) const {
  if (key_ == nullptr) return default_value;
  return QueryDword(static_cast<HKEY>(key_), std::wstring(name), default_value);
}

std::wstring ViewKeyPath(std::wstring_view path, RegistryView view) {
  std::wstring text(path);
  // Native-view requests and paths that already name a WOW6432Node key come back unchanged; a bare
  // root name does too, at the next test.
  if (view != RegistryView::Bits32 || ViewOfKeyPath(text) == RegistryView::Bits32) return text;
  const auto root_end = text.find(L'\\');
  if (root_end == std::wstring::npos) return text;
  // The root is uppercased so that any letter case of the long or short name matches.
  const std::wstring root = ToUpper(text.substr(0, root_end));
  if (root == L"HKEY_CLASSES_ROOT" || root == L"HKCR") {
    // For HKEY_CLASSES_ROOT the node goes right after the root: "HKCR\CLSID" becomes
    // "HKCR\WOW6432Node\CLSID".
    return text.insert(root_end + 1, L"WOW6432Node\\");
  }
  // software_end is the index of the backslash after SOFTWARE. For "HKLM\SOFTWARE\Foo", root_end
  // is 4 and software_end is 13, so inserting at 14 gives "HKLM\SOFTWARE\WOW6432Node\Foo". The
  // size test requires that backslash, so "HKLM\SOFTWARE" alone is returned as it is.
  const auto software_end = root_end + 9;  // "\SOFTWARE\"
  if ((root == L"HKEY_LOCAL_MACHINE" || root == L"HKLM") && text.size() > software_end &&
      EqualsNoCase(std::wstring_view(text).substr(root_end, 10), L"\\SOFTWARE\\")) {
    return text.insert(software_end + 1, L"WOW6432Node\\");
  }
  return text;
}

RegistryView ViewOfKeyPath(std::wstring_view path) {
  // The appended backslash lets a path ending in WOW6432Node match, as well as one that continues
  // past it.
  const std::wstring lowered = ToLower(std::wstring(path)) + L"\\";
  return Contains(lowered, L"\\wow6432node\\") ? RegistryView::Bits32 : RegistryView::Native;
}

std::wstring RegistryAccess::ReadString(std::wstring_view path, std::wstring_view name,
                                           std::wstring_view default_text) const {
  // ReadValue reads through a temporary RegistryKeyReader in this accessor's view, so the key is
  // opened and closed for this one read.
  const auto data = ReadValue(path, name);
  return data ? ReadText(*data) : CutAtNul(default_text);
}

std::wstring RegistryAccess::ReadStoredText(std::wstring_view path, std::wstring_view name,
                                               std::wstring_view default_text) const {
  // This is the same lookup as ReadString, but the leading blanks of the stored text are kept.
  const auto data = ReadValue(path, name);
  return data ? StoredTextOf(*data) : CutAtNul(default_text);
}

bool RegistryAccess::WriteString(std::wstring_view path, std::wstring_view name,
                                    std::wstring_view text) {
  const std::wstring value_name = ValueName(name);
  const UniqueHkey key = OpenForWriting(*this, path, KEY_WRITE);
  if (!key) return false;
  // The byte count includes the terminating NUL that c_str supplies, so "ab" is written as six
  // bytes.
  const std::wstring data(text);
  return ::RegSetValueExW(key.get(), value_name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) ==
         ERROR_SUCCESS;
}

std::optional<RegData> RegistryAccess::ReadValue(std::wstring_view path,
                                                   std::wstring_view name) const {
  // The reader is a temporary, so its key is closed when this statement ends.
  return RegistryKeyReader(path, View).ReadValue(name);
}

std::optional<uint32_t> RegistryAccess::ReadValueType(std::wstring_view path,
                                                        std::wstring_view name) const {
  const UniqueHkey key = OpenKey(path, KEY_READ | ViewAccess(View));
  if (!key) return std::nullopt;
  DWORD type = 0;
  const std::wstring value_name(name);
  // Passing no data buffer asks only for the type; ERROR_MORE_DATA is also accepted as proof that
  // the value exists.
  const LONG status =
      ::RegQueryValueExW(key.get(), value_name.c_str(), nullptr, &type, nullptr, nullptr);
  if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return std::nullopt;
  return type;
}

bool RegistryAccess::WriteValue(std::wstring_view path, std::wstring_view name,
                                   const RegData& data) {
  const UniqueHkey key = OpenForWriting(*this, path, KEY_WRITE);
  if (!key) return false;
  const std::wstring value_name = ValueName(name);
  // The bytes are written exactly as given, with no terminator added.
  return ::RegSetValueExW(key.get(), value_name.c_str(), 0, data.type, data.bytes.data(),
                          static_cast<DWORD>(data.bytes.size())) == ERROR_SUCCESS;
}

bool RegistryAccess::WriteStringKeepingType(std::wstring_view path, std::wstring_view name,
                                               std::wstring_view text) {
  const std::wstring value_name = ValueName(name);
  // Read access is requested as well, because the current value is read before it is replaced.
  const UniqueHkey key = OpenForWriting(*this, path, KEY_READ | KEY_WRITE);
  if (!key) return false;

  RegData data;
  std::vector<uint8_t> rest = {0, 0};  // a new value: the text and its terminating NUL
  // When the read fails, including for a missing value, the type stays REG_SZ and the tail is only
  // the two NUL bytes.
  if (auto stored = QueryBytes(key.get(), value_name)) {
    if (!IsStringType(stored->type)) return false;
    data.type = stored->type;
    // The stored text ends at the first NUL character; that NUL and everything after it stay.
    size_t end = 0;
    // Steps two bytes at a time until a UTF-16 NUL. For a multi-string "a\0b\0\0" (bytes 61 00 00
    // 00 62 00 00 00 00 00), end stops at 2 and the kept tail is 00 00 62 00 00 00 00 00, so
    // writing "xy" stores "xy\0b\0\0". With no NUL, the tail holds only an odd trailing byte, if
    // there is one.
    while (end + 1 < stored->bytes.size() && (stored->bytes[end] | stored->bytes[end + 1]) != 0) {
      end += 2;
    }
    rest.assign(stored->bytes.begin() + static_cast<std::ptrdiff_t>(end), stored->bytes.end());
  }
  // The new text goes in without a terminator of its own; any terminator comes from the kept tail.
  data.bytes.resize(text.size() * sizeof(wchar_t));
  if (!text.empty()) std::memcpy(data.bytes.data(), text.data(), data.bytes.size());
  data.bytes.insert(data.bytes.end(), rest.begin(), rest.end());
  return ::RegSetValueExW(key.get(), value_name.c_str(), 0, data.type, data.bytes.data(),
                          static_cast<DWORD>(data.bytes.size())) == ERROR_SUCCESS;
}

uint32_t RegistryAccess::ReadDWORD(std::wstring_view path, std::wstring_view name,
                                      uint32_t default_value) const {
  return RegistryKeyReader(path, View).ReadDWORD(name, default_value);
}

bool RegistryAccess::WriteDWORD(std::wstring_view path, std::wstring_view name,
                                   uint32_t value) {
  const UniqueHkey key = OpenForWriting(*this, path, KEY_WRITE);
  if (!key) return false;
  const DWORD data = value;
  const std::wstring value_name(name);
  return ::RegSetValueExW(key.get(), value_name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
}

long RegistryAccess::EnumKeys(std::wstring_view path, std::vector<std::wstring>& names) const {
  // names is cleared before the open, so a failed open leaves it empty and returns -1.
  names.clear();
  const UniqueHkey key = OpenKey(path, KEY_READ | ViewAccess(View));
  if (!key) return -1;
  // longest receives the longest subkey name in characters, without its NUL; it stays 0 if the
  // unchecked query fails. The buffer holds at least 255 characters plus one for the terminator.
  DWORD longest = 0;
  ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr);
  std::wstring buffer(std::max<DWORD>(longest, 255) + 1, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    const LONG status = ::RegEnumKeyExW(key.get(), index, buffer.data(), &length, nullptr, nullptr,
                                        nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // A subkey name longer than the buffer doubles it and retries the same index, with --index
    // undoing the loop's increment. Once the buffer has reached kNameLimit, ERROR_MORE_DATA ends
    // the listing instead.
    if (status == ERROR_MORE_DATA && buffer.size() < kNameLimit) {
      buffer.assign(buffer.size() * 2, L'\0');
      --index;
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    // length is the name's character count without the NUL, so only the name is copied.
    names.emplace_back(buffer.data(), length);
  }
  return static_cast<long>(names.size());
}

long RegistryAccess::EnumValues(std::wstring_view path, std::vector<std::wstring>& names,
                                   std::vector<RegValue>& values) const {
  const UniqueHkey key = OpenKey(path, KEY_READ | ViewAccess(View));
  // The lists are cleared only after the open succeeds.
  if (!key) return -1;
  names.clear();
  values.clear();
  DWORD longest_name = 0;
  DWORD longest_data = 0;
  ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &longest_name, &longest_data, nullptr, nullptr);
  std::wstring name_buffer(std::max<DWORD>(longest_name, 255) + 1, L'\0');
  // The data buffer starts at the key's largest value size, at least 255 bytes and at most
  // kDataLimit.
  std::vector<BYTE> data(std::min<DWORD>(std::max<DWORD>(longest_data, 255), kDataLimit));
  for (DWORD index = 0;; ++index) {
    DWORD name_length = static_cast<DWORD>(name_buffer.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    LONG status = ::RegEnumValueW(key.get(), index, name_buffer.data(), &name_length, nullptr,
                                  &type, data.data(), &data_size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_MORE_DATA) {
      // A value was added or grew while we listed: make room and read this index again.
      const size_t wanted = std::max<size_t>(data.size() * 2, data_size);
      if (wanted <= kDataLimit) {
        if (name_buffer.size() < kNameLimit) name_buffer.assign(name_buffer.size() * 2, L'\0');
        data.resize(wanted);
        --index;
        continue;
      }
      // Too large to read: the value is still listed, by its name and type.
      name_length = static_cast<DWORD>(name_buffer.size());
      data_size = 0;
      status = ::RegEnumValueW(key.get(), index, name_buffer.data(), &name_length, nullptr, &type,
                               nullptr, nullptr);
    }
    if (status != ERROR_SUCCESS) break;

    // Names are trimmed of spaces, and the reads below look the value up by the trimmed name. When
    // that name matches no value, the text stays empty or the number stays zero.
    const std::wstring name = Trim(std::wstring_view(name_buffer.data(), name_length));
    RegValue value;
    switch (type) {
      case REG_SZ:
        value.kind = RegValue::Kind::Text;
        // REG_SZ text is read again by name rather than taken from the enumeration buffer, and it
        // goes through the trim and NUL cut of ReadText.
        if (const auto stored = QueryBytes(key.get(), name)) value.text = ReadText(*stored);
        break;
      case REG_DWORD:
        value.kind = RegValue::Kind::Number;
        value.number = QueryDword(key.get(), name, 0);
        break;
      case REG_BINARY:
        value.kind = RegValue::Kind::Text;
        // Each byte becomes two uppercase hex digits, with one space between bytes; hex[4] fits "
        // %02X" and its NUL.
        for (DWORD i = 0; i < data_size; ++i) {
          wchar_t hex[4];
          ::wsprintfW(hex, i == 0 ? L"%02X" : L" %02X", data[i]);
          value.text += hex;
        }
        break;
      default:
        break;  // expandable strings, multi-strings and the rest are listed by name only
    }
    // Every value that enumerates successfully is listed whatever its type, so names and values
    // stay the same length and order.
    names.push_back(name);
    values.push_back(std::move(value));
  }
  return static_cast<long>(names.size());
}

long RegistryAccess::EnumValueNames(std::wstring_view path,
                                       std::vector<std::wstring>& names) const {
  const UniqueHkey key = OpenKey(path, KEY_READ | ViewAccess(View));
  if (!key) return -1;
  names.clear();
  DWORD longest_name = 0;
  ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &longest_name, nullptr, nullptr, nullptr);
  std::wstring name_buffer(std::max<DWORD>(longest_name, 255) + 1, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD name_length = static_cast<DWORD>(name_buffer.size());
    const LONG status = ::RegEnumValueW(key.get(), index, name_buffer.data(), &name_length, nullptr,
                                        nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // This is the same retry as in EnumKeys: the index is repeated with a doubled buffer until the
    // buffer reaches kNameLimit.
    if (status == ERROR_MORE_DATA && name_buffer.size() < kNameLimit) {
      name_buffer.assign(name_buffer.size() * 2, L'\0');  // a longer name came in meanwhile
      --index;
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    names.push_back(Trim(std::wstring_view(name_buffer.data(), name_length)));
  }
  return static_cast<long>(names.size());
}

void RegistryAccess::KillValue(std::wstring_view path, std::wstring_view name) {
  // Only KEY_SET_VALUE is requested, the access that deleting a value needs. A missing key, or a
  // delete that fails, goes unreported.
  const UniqueHkey key = OpenKey(path, KEY_SET_VALUE | ViewAccess(View));
  if (!key) return;
  const std::wstring value_name(name);
  ::RegDeleteValueW(key.get(), value_name.c_str());
}

void RegistryAccess::KillKey(std::wstring_view path) {
  // Only a key that opens with full access is deleted; a root key itself never is.
  if (!KeyExists(path)) return;
  // The path is parsed again because RegDeleteKeyExW takes the root handle and subkey, not a
  // handle to the key itself.
  const KeyPath parsed = ParseKeyPath(path);
  if (parsed.subkey.empty()) return;
  // Not recursive: the registry refuses to delete a key that still has subkeys.
  ::RegDeleteKeyExW(parsed.root, parsed.subkey.c_str(), ViewAccess(View), 0);
}

bool RegistryAccess::KeyExists(std::wstring_view path) const {
  // The temporary handle closes at once; only whether the open succeeded is kept.
  return static_cast<bool>(OpenKey(path, KEY_ALL_ACCESS | ViewAccess(View)));
}

bool RegistryAccess::CreateKey(std::wstring_view path) {
  const KeyPath parsed = ParseKeyPath(path);
  if (parsed.root == nullptr) return false;
  UniqueHkey created;
  // RegCreateKeyExW creates each missing key along the subkey and opens one that already exists,
  // so an existing key also gives true. The handle in created is closed when the function returns.
  return ::RegCreateKeyExW(parsed.root, parsed.subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS | ViewAccess(View), nullptr, created.put(),
                           nullptr) == ERROR_SUCCESS;
}

}  // namespace kelvo
