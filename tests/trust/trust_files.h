#pragma once
// Real files for the trust tests: scratch files in the temporary folder, a file put aside and
// restored afterwards, and the fixture programs built beside the test executable. The Win32
// file API is used directly, so the tests set up and check files independently of the code
// under test.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::trust_test {

inline std::wstring TempPath(std::wstring_view name) {
  wchar_t folder[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + L"kelvo_trust_" + std::wstring(name);
}

inline bool WriteBytes(const std::wstring& path, std::string_view bytes) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr) &&
                  written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

inline std::optional<std::string> ReadBytes(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  ::CloseHandle(file);
  return bytes;
}

inline void RemoveFile(const std::wstring& path) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path.c_str());
}

// A file that is deleted at the end of the test, whatever its attributes.
class TempFile {
 public:
  explicit TempFile(std::wstring_view name, std::string_view bytes = {})
      : path_(TempPath(name)) {
    WriteBytes(path_, bytes);
  }
  ~TempFile() { RemoveFile(path_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

// Puts an existing file aside (its bytes and attributes) and removes it; at the end the file is
// as it was before, or absent again when there was none.
class SavedFile {
 public:
  explicit SavedFile(std::wstring path) : path_(std::move(path)) {
    attributes_ = ::GetFileAttributesW(path_.c_str());
    if (attributes_ != INVALID_FILE_ATTRIBUTES) bytes_ = ReadBytes(path_);
    RemoveFile(path_);
  }
  ~SavedFile() {
    RemoveFile(path_);
    if (bytes_) {
      WriteBytes(path_, *bytes_);
      ::SetFileAttributesW(path_.c_str(), attributes_);
    }
  }
  SavedFile(const SavedFile&) = delete;
  SavedFile& operator=(const SavedFile&) = delete;

 private:
  std::wstring path_;
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
  std::optional<std::string> bytes_;
};

// Wine's version ("8.0"), or empty when the tests run on Windows itself.
inline std::string WineVersion() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  using Fn = const char*(__cdecl*)();
  const auto fn = ntdll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(
                              ::GetProcAddress(ntdll, "wine_get_version")))
                        : nullptr;
  return fn ? std::string(fn()) : std::string();
}

// A fixture program built with the tests (see tests/fixtures.cmake).
inline std::wstring FixturePath(std::wstring_view name) {
  wchar_t module[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring folder(module);
  folder.erase(folder.find_last_of(L'\\') + 1);
  return folder + L"trust_fixtures\\" + std::wstring(name);
}

}  // namespace kelvo::trust_test
