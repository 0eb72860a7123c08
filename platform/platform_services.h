#pragma once
// The operating-system and window-system services the program leans on outside its own
// windows: message boxes, yielding, starting programs, the file system, the process list,
// the single-instance test and Winlogon's shell-ready event. Every service reports failure
// through its result and never throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

enum class BoxKind { Information, Warning, Question };
// A modal message box with one OK button, or Yes and No for a question. Returns true when OK
// or Yes was pressed.
bool ShowMessageBox(std::wstring_view title, std::wstring_view text, BoxKind kind);

// The system's own description of an error code (as GetLastError gives it), in one line without
// a final period; "error N" when the system has none.
std::wstring SystemErrorText(uint32_t code);

// Processes every pending window message of this thread, then returns.
void YieldToWindows();

enum class WindowStyle { Normal, MinimizedWithFocus, MaximizedWithFocus };
// Starts a command line (program and arguments). Returns the new process's identifier (the task
// identifier), or 0 when nothing was started.
uint32_t StartCommandLine(const std::wstring& command_line, WindowStyle style);
// Opens a document, file or address with its associated program; true when the shell reports
// success (a result above 32).
bool ShellOpen(const std::wstring& target, WindowStyle style);

// Names of the files in `folder` in the order the directory search returns them: hidden,
// system and read-only files included, directories skipped. A missing folder gives none.
std::vector<std::wstring> ListFolderFiles(const std::wstring& folder);
// A directory search for an ordinary file: a file marked hidden or system is not found (a
// pattern is found when any of its matches is an ordinary file).
bool OrdinaryFileExists(const std::wstring& path);
// The file's length in bytes, or -1 when it cannot be read.
int64_t FileLength(const std::wstring& path);
// A file's size and last-write time (in the system's 100-nanosecond units), from one attribute
// query; nothing for a missing file or a folder.
struct FileSizeAndTime {
  uint64_t size = 0;
  uint64_t last_write = 0;
  bool operator==(const FileSizeAndTime&) const = default;
};
std::optional<FileSizeAndTime> QueryFileSizeAndTime(const std::wstring& path);
// Copies a file, replacing the target (also a read-only or hidden one); true when the copy exists.
bool CopyFileReplacing(const std::wstring& from, const std::wstring& to);
// True when `path` names an existing folder (not a file).
bool FolderExists(const std::wstring& path);
// Creates one directory; every error (exists, no parent, no access) is ignored.
void MkDirSafe(const std::wstring& path);
// Up to `max_bytes` bytes from the start of a file (fewer for a shorter file, none on failure).
std::string ReadFileStart(const std::wstring& path, size_t max_bytes);
// The file's last-modified date and time in local time, as the user's short date, a blank and
// the user's long time (the date alone at midnight); empty when it cannot be read.
std::wstring FileDateText(const std::wstring& path);

// Holds a named mutex for the life of the process; `AnotherInstanceRunning` tells whether
// another process held it first.
class SingleInstance {
 public:
  explicit SingleInstance(const wchar_t* name);
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();
  bool AnotherInstanceRunning() const { return another_; }

 private:
  void* mutex_ = nullptr;
  bool another_ = false;
};

// The folder that holds the running executable, without a trailing backslash.
std::wstring ProgramFolder();

// True when some process's lower-cased executable name followed by its identifier contains
// `text` (a substring test). Lets window messages run between entries.
bool IsProcessRunning(std::wstring_view text);

// Whole seconds since the system started.
uint64_t UptimeSeconds();

// Opens Winlogon's named event "msgina: ShellReadyEvent" and sets it; nothing happens when it
// cannot be opened.
void SignalShellReady();

}  // namespace kelvo
