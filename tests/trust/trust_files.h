#pragma once
// Real files for the trust tests: scratch files in the temporary folder and the fixture
// programs built beside the test executable.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/scratch_files.h"

namespace kelvo::trust_test {

inline std::wstring TempPath(std::wstring_view name) {
  wchar_t folder[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + L"kelvo_trust_" + std::wstring(name);
}

// A file that is deleted at the end of the test, whatever its attributes.
class TempFile {
 public:
  explicit TempFile(std::wstring_view name, std::string_view bytes = {})
      : path_(TempPath(name)) {
    test::WriteBytes(path_, bytes);
  }
  ~TempFile() { test::RemovePath(path_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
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
