#include "platform/path_helpers.h"

#include <windows.h>

#include "platform/registry_access.h"
#include "platform/text.h"

namespace kelvo {
namespace {

constexpr wchar_t kUserShellFolders[] =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr wchar_t kCommonShellFolders[] =
    L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A file (not a directory) at exactly this path. Wildcards name no file.
bool IsExistingFile(const std::wstring& path) {
  if (path.find_first_of(L"*?") != std::wstring::npos) return false;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring RemoveQuotes(std::wstring_view text) { return ReplaceAll(text, L"\"", L""); }

// True when `folder` is a real (non-empty) folder text that `command` contains, ignoring case.
// A missing Shell Folders value takes no part: the empty text would be inside every command.
bool InFolder(std::wstring_view command, std::wstring_view folder) {
  return !folder.empty() && ContainsNoCase(command, folder);
}

}  // namespace

std::wstring GetWindowsDir() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetWindowsDirectoryW(buffer, MAX_PATH);
  return buffer;
}

std::wstring GetSystemDir() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetSystemDirectoryW(buffer, MAX_PATH);
  return buffer;
}

std::wstring UserStartupFolder() {
  return clsRegistryAccess().ReadString(kUserShellFolders, L"Startup");
}

std::wstring CommonStartupFolder() {
  return clsRegistryAccess().ReadString(kCommonShellFolders, L"Common Startup");
}

void DeleteFileForced(const std::wstring& path) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path.c_str());
}

std::wstring FileNameOf(std::wstring_view path) {
  const auto slash = path.find_last_of(L'\\');
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

bool FileExistsEx(std::wstring& path) {
  if (EndsWith(path, L"\\") || EqualsNoCase(path, L"kelvo.exe") || path.size() <= 1) {
    return false;
  }
  if (IsExistingFile(path)) return true;
  const auto slash = path.find(L'/');
  if (slash == std::wstring::npos) return false;
  path = Trim(RemoveQuotes(path.substr(0, slash)));
  return IsExistingFile(path);
}

std::wstring ExpandSystemPath(std::wstring& text) {
  const clsRegistryAccess registry;
  const std::wstring system_root = registry.ReadString(
      L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"SystemRoot");
  const std::wstring program_files = registry.ReadString(
      L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir");

  std::wstring t = ReplaceAll(text, L"%SystemRoot%", system_root);
  t = ReplaceAll(t, L"%ProgramFiles%", program_files);
  if (EqualsNoCase(std::wstring_view(t).substr(0, 8), L"system32")) t = GetWindowsDir() + L"\\" + t;
  t = ReplaceAll(t, L"\\SystemRoot\\System32\\", GetSystemDir() + L"\\");
  t = ReplaceAll(t, L"\\systemroot\\", system_root + L"\\");
  t = ReplaceAll(t, L"%systemroot%", system_root);
  t = ReplaceAll(t, L"\\??\\", L"");
  text = t;
  return t;
}

std::wstring ResolveCommandPath(std::wstring& command) {
  const std::wstring original = command;
  // A scheduled task names its own file.
  if (ContainsNoCase(command, L"\\tasks\\")) return command;

  std::wstring c = command;
  if (ContainsNoCase(c, L"rundll32")) c = c.size() > 8 ? c.substr(8) : std::wstring();
  if (StartsWith(c, L"-")) c.erase(0, 1);
  if (const auto slash = c.find(L'/'); slash != std::wstring::npos) c = Trim(c.substr(0, slash));
  if (const auto quote = c.find(L"\" "); quote != std::wstring::npos) {
    c = Trim(c.substr(0, quote));
  }
  c = RemoveQuotes(c);

  // A bare name is looked up in the system directory first, then in the Windows directory.
  if (c.find(L'\\') == std::wstring::npos) {
    std::wstring in_system = GetSystemDir() + L"\\" + c;
    std::wstring in_windows = GetWindowsDir() + L"\\" + c;
    if (FileExistsEx(in_system)) {
      c = in_system;
    } else if (FileExistsEx(in_windows)) {
      c = in_windows;
    }
  }
  // Whatever stands before the drive letter goes.
  if (const auto colon = c.find(L':'); colon != std::wstring::npos && colon >= 1) {
    c = c.substr(colon - 1);
  }
  command = c;

  if (InFolder(c, UserStartupFolder()) || InFolder(c, CommonStartupFolder())) {
    return c;
  }

  // The longest prefix that is an existing file, stopping at the first folder boundary.
  for (size_t length = c.size(); length > 0; --length) {
    std::wstring prefix = c.substr(0, length);
    if (EndsWith(prefix, L"\\")) return Trim(c);
    if (FileExistsEx(prefix)) return Trim(prefix);
  }
  return original;
}

}  // namespace kelvo
