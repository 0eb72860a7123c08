#pragma once
// Where the alert tests find their fixture programs: built beside the UI driver, in the
// "ui_driver" folder next to the test program.

#include <windows.h>

#include <string>

namespace kelvo::test {

inline std::wstring TestProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\'));
}

inline std::wstring TestProgram(const std::wstring& name) {
  return TestProgramFolder() + L"\\ui_driver\\" + name + L".exe";
}

// Copies the fixture program kvfix_<name>.exe to `target`.
inline bool CopyFixtureProgram(const std::wstring& name, const std::wstring& target) {
  return ::CopyFileW(TestProgram(L"kvfix_" + name).c_str(), target.c_str(), FALSE) != FALSE;
}

}  // namespace kelvo::test
