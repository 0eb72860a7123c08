#pragma once
// Registry fixtures for tests that work on the real registry of the test prefix. They talk to
// the registry directly (not through RegistryAccess), so a test can set up and check values
// independently of the code it tests.
//
//   ScratchRegistryKey key(HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Mine");
//     -> the key exists, empty, for the test; it is deleted with everything below it at the end.
//   SavedRegistryValue keep(HKEY_LOCAL_MACHINE, L"Software\\...", L"SystemRoot");
//     -> the test may change or delete the value; it is put back (type and data) at the end.

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::test {

struct RawRegValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;

  bool operator==(const RawRegValue&) const = default;
};
// How GoogleTest shows a value in a failed expectation: its type and its bytes.
void PrintTo(const RawRegValue& value, std::ostream* out);

// Stores `size` bytes as a value of `type`, creating the key (and the keys above it) when needed.
bool PutRegValue(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD type,
                 const void* data, size_t size);
// Stores `text` followed by one terminating NUL.
bool PutRegString(HKEY root, const std::wstring& subkey, const std::wstring& name,
                  std::wstring_view text, DWORD type = REG_SZ);
bool PutRegDword(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD value);
// The stored type and bytes, or nothing when the key or value is missing.
std::optional<RawRegValue> GetRegValue(HKEY root, const std::wstring& subkey,
                                       const std::wstring& name);
// The stored REG_SZ/REG_EXPAND_SZ text up to its first NUL, or nothing.
std::optional<std::wstring> GetRegString(HKEY root, const std::wstring& subkey,
                                         const std::wstring& name);
bool DeleteRegValue(HKEY root, const std::wstring& subkey, const std::wstring& name);
bool RegKeyPresent(HKEY root, const std::wstring& subkey);

// A key of the test's own, empty at the start and deleted with all its subkeys at the end (also
// at the start, in case an earlier run was cut short). Keys above it that it had to create go
// at the end too, with whatever is below them: scratch keys that share a parent must end in the
// reverse order of their creation (as members and locals do).
class ScratchRegistryKey {
 public:
  ScratchRegistryKey(HKEY root, std::wstring subkey);
  ~ScratchRegistryKey();
  ScratchRegistryKey(const ScratchRegistryKey&) = delete;
  ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

  HKEY Root() const { return root_; }
  const std::wstring& Subkey() const { return subkey_; }
  // The key path as the program writes it, long root name first
  // ("HKEY_CURRENT_USER\Software\Kelvo Tests\Mine").
  std::wstring Path() const;

 private:
  HKEY root_;
  std::wstring subkey_;
  std::wstring created_top_;
};

// Remembers one value (type and bytes, or that it was missing) and restores it at the end. When
// the key itself was missing, the key is removed again if it is empty.
class SavedRegistryValue {
 public:
  SavedRegistryValue(HKEY root, std::wstring subkey, std::wstring name);
  ~SavedRegistryValue();
  SavedRegistryValue(const SavedRegistryValue&) = delete;
  SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

  // The value as it was when the snapshot was taken.
  const std::optional<RawRegValue>& Original() const { return original_; }

 private:
  HKEY root_;
  std::wstring subkey_;
  std::wstring name_;
  bool key_existed_;
  std::optional<RawRegValue> original_;
};

}  // namespace kelvo::test
