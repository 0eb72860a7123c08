/*
 * Reads, writes and deletes registry values directly through the Win32 API, and builds two
 * fixtures on that. ScratchRegistryKey clears a key tree, remembers the highest key it had to
 * create, and deletes that tree at the end. SavedRegistryValue takes a snapshot of one value's
 * type and bytes, then writes them back at the end, or deletes the value if it was missing. Each
 * helper opens and closes its own key handle, so no state is kept between calls.
 */
#include "registry_sandbox.h"

namespace kelvo::test {
namespace {

const wchar_t* RootName(HKEY root) {
  if (root == HKEY_CURRENT_USER) return L"HKEY_CURRENT_USER";
  if (root == HKEY_LOCAL_MACHINE) return L"HKEY_LOCAL_MACHINE";
  if (root == HKEY_CLASSES_ROOT) return L"HKEY_CLASSES_ROOT";
  if (root == HKEY_USERS) return L"HKEY_USERS";
  if (root == HKEY_CURRENT_CONFIG) return L"HKEY_CURRENT_CONFIG";
  return L"?";
}

// The value name as stored, in its own letter case (value names match without regard to case):
// a value deleted by a test comes back under the very same name.
std::wstring StoredName(HKEY root, const std::wstring& subkey, const std::wstring& name) {
  HKEY key = nullptr;
  // If the key cannot be opened, the name is used as given.
  if (::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return name;
  std::wstring stored = name;
  // 16384 characters hold the longest value name the registry allows, plus its NUL. The length is
  // reset before each call because RegEnumValueW overwrites it with the length of the name it
  // found.
  wchar_t buffer[16384];
  for (DWORD index = 0;; ++index) {
    DWORD length = 16384;
    if (::RegEnumValueW(key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    // TRUE makes the ordinal comparison ignore case, the same way the registry matches value
    // names.
    if (::CompareStringOrdinal(buffer, static_cast<int>(length), name.c_str(),
                               static_cast<int>(name.size()), TRUE) == CSTR_EQUAL) {
      stored.assign(buffer, length);
      break;
    }
  }
  ::RegCloseKey(key);
  return stored;
}

// Neither result is checked, so a key that is already missing is not an error.
void DeleteTree(HKEY root, const std::wstring& subkey) {
  ::RegDeleteTreeW(root, subkey.c_str());
  ::RegDeleteKeyW(root, subkey.c_str());
}

}  // namespace

void PrintTo(const RawRegValue& value, std::ostream* out) {
  *out << "type " << value.type << ", bytes";
  for (const BYTE b : value.data) {
    // Each byte prints as two upper-case hex digits, high nibble first: 0x4D gives "4D".
    const char* hex = "0123456789ABCDEF";
    *out << ' ' << hex[b >> 4] << hex[b & 15];
  }
}

bool PutRegValue(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD type,
                 const void* data, size_t size) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status = ::RegSetValueExW(key, name.c_str(), 0, type,
                                       static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  ::RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool PutRegString(HKEY root, const std::wstring& subkey, const std::wstring& name,
                  std::wstring_view text, DWORD type) {
  const std::wstring data(text);
  // The size counts the terminator: "abc" is stored as 4 wide characters, which is 8 bytes.
  return PutRegValue(root, subkey, name, type, data.c_str(), (data.size() + 1) * sizeof(wchar_t));
}

bool PutRegDword(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD value) {
  return PutRegValue(root, subkey, name, REG_DWORD, &value, sizeof(value));
}

std::optional<RawRegValue> GetRegValue(HKEY root, const std::wstring& subkey,
                                       const std::wstring& name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  RawRegValue value;
  DWORD size = 0;
  // The first query, with a null buffer, only reports the size. The second fills the buffer, and
  // the resize after it trims the data to the bytes actually returned. A missing value fails here
  // and yields nothing.
  LONG status = ::RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.data.resize(size);
    status = ::RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
    value.data.resize(size);
  }
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

std::optional<std::wstring> GetRegString(HKEY root, const std::wstring& subkey,
                                         const std::wstring& name) {
  const auto value = GetRegValue(root, subkey, name);
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  std::wstring text(reinterpret_cast<const wchar_t*>(value->data.data()),
                    value->data.size() / sizeof(wchar_t));
  // Text stored without a terminator keeps all its characters, because find then returns npos.
  return text.substr(0, text.find(L'\0'));
}

bool DeleteRegValue(HKEY root, const std::wstring& subkey, const std::wstring& name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
  const LONG status = ::RegDeleteValueW(key, name.c_str());
  ::RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool RegKeyPresent(HKEY root, const std::wstring& subkey) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

ScratchRegistryKey::ScratchRegistryKey(HKEY root, std::wstring subkey)
    : root_(root), subkey_(std::move(subkey)) {
  DeleteTree(root_, subkey_);
  // The highest missing key on the way down is the one to remove at the end.
  for (size_t slash = subkey_.find(L'\\');; slash = subkey_.find(L'\\', slash + 1)) {
    const std::wstring key = subkey_.substr(0, slash);
    if (!RegKeyPresent(root_, key)) {
      created_top_ = key;
      break;
    }
    if (slash == std::wstring::npos) break;
  }
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root_, subkey_.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
    ::RegCloseKey(key);
  }
}

ScratchRegistryKey::~ScratchRegistryKey() {
  // If nothing above the key was created, only the key and its subtree are removed, and the
  // existing parents stay.
  DeleteTree(root_, created_top_.empty() ? subkey_ : created_top_);
}

std::wstring ScratchRegistryKey::Path() const {
  return std::wstring(RootName(root_)) + L"\\" + subkey_;
}

SavedRegistryValue::SavedRegistryValue(HKEY root, std::wstring subkey, std::wstring name)
    : root_(root),
      subkey_(std::move(subkey)),
      name_(StoredName(root_, subkey_, name)),
      key_existed_(RegKeyPresent(root_, subkey_)),
      original_(GetRegValue(root_, subkey_, name_)) {}

SavedRegistryValue::~SavedRegistryValue() {
  if (original_) {
    // The original type and bytes go back under the stored spelling of the name, and the key is
    // recreated if the test removed it.
    PutRegValue(root_, subkey_, name_, original_->type, original_->data.data(),
                original_->data.size());
  } else {
    DeleteRegValue(root_, subkey_, name_);
    if (!key_existed_) ::RegDeleteKeyW(root_, subkey_.c_str());  // only succeeds when empty
  }
}

}  // namespace kelvo::test
