#pragma once
// The shell's own dialogs that the main window opens: the folder browser set up to list files
// (to pick an alternate shell) and a file's Properties sheet.

#include <windows.h>

#include <string>

namespace kelvo {

// The path of a shell special folder (a CSIDL value) with a backslash appended, or the empty
// text when the folder or its path cannot be found. `items` receives the folder's item list
// (freed by the caller with CoTaskMemFree) when it is not null.
std::wstring GetSpecialFolderPath(int folder, void** items);

// The shell's folder browser over the desktop, listing files too, titled `prompt`. The chosen
// item's full path, or the empty text when the user cancels or picks nothing in the file system.
std::wstring fBrowseForFolder(HWND owner, const std::wstring& prompt);

// True when the file can be opened for reading and closed again; false for a missing file, a
// folder, the empty path or a file without read access.
bool CanOpenFile(const std::wstring& path);

// Opens the shell's Properties sheet of a file, owned by `owner`. The result is the request's
// instance code; 0 for an empty path, when nothing is done.
INT_PTR ShowFileProperties(const std::wstring& path, HWND owner);

}  // namespace kelvo
