#pragma once
// The program's vocabulary for files: the Windows and system directories, its own existence
// test, the system-path notations of services and shell extensions, and the interpretation of a
// startup command as the file it runs. FileExistsEx, ExpandSystemPath and ResolveCommandPath
// rewrite the caller's text, and callers rely on it.

#include <string>
#include <string_view>

namespace kelvo {

// As the system reports them: no trailing backslash unless the folder is a drive's root.
std::wstring GetWindowsDir();
std::wstring GetSystemDir();

// Clears the file's attributes, then deletes it; both steps are tried, failures are ignored.
void DeleteFileForced(const std::wstring& path);

// The user's and the all-users Startup folder, as the Shell Folders keys name them ("Startup"
// and "Common Startup"); the empty text when a value is missing. Read anew on every call, except
// during a FolderNamesWalk.
std::wstring UserStartupFolder();
std::wstring CommonStartupFolder();

// While one is alive, the folder names that the path helpers read from the registry (the two
// Startup folders, SystemRoot and the Program Files folder) are read once and then remembered;
// when the last one ends they are forgotten. A scanner holds one for its walk over a location,
// which resolves many paths: a change made between passes is seen. They may nest.
class FolderNamesWalk {
 public:
  FolderNamesWalk();
  ~FolderNamesWalk();
  FolderNamesWalk(const FolderNamesWalk&) = delete;
  FolderNamesWalk& operator=(const FolderNamesWalk&) = delete;
};

// The text after the last backslash (the whole text without one, empty after a trailing one).
std::wstring FileNameOf(std::wstring_view path);

// True when `path` names an existing file (hidden, system and read-only files count,
// directories do not). A text with a "/" switch that fails the first test is cut before the
// "/", unquoted and trimmed; the cut text replaces the caller's text.
bool FileExistsEx(std::wstring& path);

// Completes a bare name with a folder: when `path` names no file (FileExistsEx, which may rewrite
// it) but `folder` + "\" + the text does, the text becomes that full path.
void CompleteWithFolder(std::wstring& path, const std::wstring& folder);

// Expands %SystemRoot%, %ProgramFiles%, a leading "system32", \SystemRoot\System32\,
// \systemroot\, %systemroot% and \??\ (exact case). The caller's text receives the result.
std::wstring ExpandSystemPath(std::wstring& text);

// The file that a startup command runs, or a fallback text; the caller's text receives the
// cleaned command. A command inside the user's or the all-users Startup folder is answered with
// the cleaned command; an empty or missing Shell Folders value takes no part in that test.
std::wstring ResolveCommandPath(std::wstring& command);

}  // namespace kelvo
