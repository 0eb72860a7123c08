/*
 * Wraps the shell calls the pages use: the file-system path of a special folder, a browser that
 * accepts folders and files, a test for whether a file can be opened, and the Properties sheet.
 * Paths from SHGetPathFromIDListW are cut at their first NUL. Item lists from the shell are freed
 * with CoTaskMemFree unless they are handed to the caller.
 */
#include "ui/shell_dialogs.h"

#include <shellapi.h>
#include <shlobj.h>

#include "platform/handles.h"
#include "platform/text.h"

namespace kelvo {

std::wstring GetSpecialFolderPath(int folder, void** items) {
  // The out-parameter is cleared first, so a caller sees null on every early return.
  if (items != nullptr) *items = nullptr;
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, folder, &list)) || list == nullptr) return {};
  wchar_t path[MAX_PATH] = {};
  const bool found = ::SHGetPathFromIDListW(list, path) != FALSE;
  // The caller then owns the list and must free it with CoTaskMemFree, even when no path was
  // found.
  if (items != nullptr) {
    *items = list;
  } else {
    ::CoTaskMemFree(list);
  }
  return found ? CutAtNul(path) + L"\\" : std::wstring();
}

std::wstring fBrowseForFolder(HWND owner, const std::wstring& prompt) {
  void* desktop = nullptr;
  // Only the desktop's item list is used here, as the browser's root; the returned path is
  // discarded.
  GetSpecialFolderPath(CSIDL_DESKTOP, &desktop);
  const ComScope com;
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.pidlRoot = static_cast<PCIDLIST_ABSOLUTE>(desktop);
  browse.lpszTitle = prompt.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_BROWSEINCLUDEFILES;
  std::wstring chosen;
  if (PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&browse)) {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(item, path)) chosen = CutAtNul(path);
    ::CoTaskMemFree(item);
  }
  if (desktop != nullptr) ::CoTaskMemFree(desktop);
  return chosen;
}

bool CanOpenFile(const std::wstring& path) {
  if (path.empty()) return false;
  const UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // True when the file opened; the handle is closed when this function returns.
  return static_cast<bool>(file);
}

INT_PTR ShowFileProperties(const std::wstring& path, HWND owner) {
  if (path.empty()) return 0;
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  // The properties verb needs SEE_MASK_INVOKEIDLIST. SEE_MASK_NOCLOSEPROCESS returns a process
  // handle, which UniqueHandle closes. The value returned is hInstApp, which by the ShellExecute
  // convention is greater than 32 on success.
  request.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  request.hwnd = owner;
  request.lpVerb = L"properties";
  request.lpFile = path.c_str();
  request.nShow = SW_HIDE;
  ::ShellExecuteExW(&request);
  const UniqueHandle process(request.hProcess);
  return reinterpret_cast<INT_PTR>(request.hInstApp);
}

}  // namespace kelvo
