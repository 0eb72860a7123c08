/*
 * Thin wrappers over Win32 and shell calls that turn handles, buffers and result codes into plain
 * values: a failure shows up as 0, false, -1, an empty text or nothing, never as an exception.
 * Handles opened here are owned by the handles.h types or closed before returning, so no caller
 * ever holds one. YieldToWindows is the one routine that dispatches this thread's messages, and
 * IsProcessRunning calls it between process entries.
 */
#include "platform/platform_services.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "platform/handles.h"
#include "platform/text.h"

namespace kelvo {
namespace {

// A value outside the enum falls out of the switch to SW_SHOWNORMAL, the same as Normal.
int ShowCommand(WindowStyle style) {
  switch (style) {
    case WindowStyle::MinimizedWithFocus: return SW_SHOWMINIMIZED;
    case WindowStyle::MaximizedWithFocus: return SW_SHOWMAXIMIZED;
    case WindowStyle::Normal: break;
  }
  return SW_SHOWNORMAL;
}

// A folder that already ends in a backslash, such as a drive root "C:\", gets no second one.
std::wstring WithBackslash(const std::wstring& folder) {
  return EndsWith(folder, L"\\") ? folder : folder + L"\\";
}

}  // namespace

bool ShowMessageBox(std::wstring_view title, std::wstring_view text, BoxKind kind) {
  UINT flags = MB_SETFOREGROUND;
  switch (kind) {
    case BoxKind::Information: flags |= MB_OK | MB_ICONINFORMATION; break;
    case BoxKind::Warning: flags |= MB_OK | MB_ICONWARNING; break;
    case BoxKind::Question: flags |= MB_YESNO | MB_ICONQUESTION; break;
  }
  // Modal to the window the user works in; without one, to every window of this thread.
  HWND owner = ::GetActiveWindow();
  if (owner == nullptr) flags |= MB_TASKMODAL;
  // MessageBoxW needs NUL-terminated text, which a string_view does not promise, so both are
  // copied first.
  const std::wstring title_text(title);
  const std::wstring body(text);
  const int answer = ::MessageBoxW(owner, body.c_str(), title_text.c_str(), flags);
  return answer == IDOK || answer == IDYES;
}

std::wstring SystemErrorText(uint32_t code) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the buffer argument, hence the cast of &buffer; language 0 lets the system choose, and
  // LocalFree releases the text.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) ::LocalFree(buffer);
  for (wchar_t& c : text) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  text = Trim(text);
  while (!text.empty() && (text.back() == L'.' || text.back() == L' ')) text.pop_back();
  return text.empty() ? L"error " + std::to_wstring(code) : text;
}

void YieldToWindows() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Leave the quit request for the loop that owns it.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

uint32_t StartCommandLine(const std::wstring& command_line, WindowStyle style) {
  if (command_line.empty()) return 0;
  // CreateProcessW may write into its command-line buffer, so it gets a private writable copy.
  std::wstring mutable_line = command_line;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(ShowCommand(style));
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return 0;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return process.dwProcessId;
}

bool ShellOpen(const std::wstring& target, WindowStyle style) {
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, ShowCommand(style)));
  // ShellExecuteW returns an HINSTANCE whose values of 32 and below are error codes.
  return result > 32;
}

std::vector<std::wstring> ListFolderFiles(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const std::wstring pattern = WithBackslash(folder) + L"*";
  const UniqueFindHandle search(::FindFirstFileW(pattern.c_str(), &found));
  // UniqueFindHandle holds INVALID_HANDLE_VALUE as null, so a failed search tests false here.
  if (!search) return names;
  do {
    // The "." and ".." entries carry the directory attribute and are skipped with the other
    // folders.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
  } while (::FindNextFileW(search.get(), &found));
  return names;
}

bool OrdinaryFileExists(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const UniqueFindHandle search(::FindFirstFileW(path.c_str(), &found));
  if (!search) return false;
  // Read-only files are not excluded and still count as ordinary.
  const DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  // A pattern may match hidden entries before an ordinary one: the search goes on past them.
  do {
    if ((found.dwFileAttributes & excluded) == 0) return true;
  } while (::FindNextFileW(search.get(), &found));
  return false;
}

std::optional<FileSizeAndTime> QueryFileSizeAndTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  // The two 32-bit halves are joined: high 1 and low 5 give 4294967301.
  return FileSizeAndTime{
      (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
          data.ftLastWriteTime.dwLowDateTime};
}

int64_t FileLength(const std::wstring& path) {
  const auto file = QueryFileSizeAndTime(path);
  // A missing file and a folder both give -1.
  return file ? static_cast<int64_t>(file->size) : -1;
}

bool CopyFileReplacing(const std::wstring& from, const std::wstring& to) {
  if (!::CopyFileW(from.c_str(), to.c_str(), FALSE)) {
    // Windows refuses to overwrite a read-only or hidden target. A copy that keeps its source's
    // attributes (a read-only file moved into the quarantine folder) must still be replaceable.
    if (::GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    const DWORD target = ::GetFileAttributesW(to.c_str());
    // A missing source or target, or a target that is a folder, is a failure that clearing
    // attributes cannot cure.
    if (target == INVALID_FILE_ATTRIBUTES || (target & FILE_ATTRIBUTE_DIRECTORY)) return false;
    ::SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::CopyFileW(from.c_str(), to.c_str(), FALSE)) {
      ::SetFileAttributesW(to.c_str(), target);
      return false;
    }
  }
  // Even after a successful copy the result depends on the target being there.
  return ::GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MkDirSafe(const std::wstring& path) { ::CreateDirectoryW(path.c_str(), nullptr); }

std::string ReadFileStart(const std::wstring& path, size_t max_bytes) {
  std::string bytes;
  // Sharing read and write lets the file be read while another process has it open for writing.
  const UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return bytes;
  bytes.resize(max_bytes);
  DWORD read = 0;
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(max_bytes), &read, nullptr)) read = 0;
  // The buffer is cut back to the bytes actually read; a failed read leaves it empty.
  bytes.resize(read);
  return bytes;
}

std::wstring FileDateText(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
  SYSTEMTIME utc;
  SYSTEMTIME local;
  // Passing a null time zone converts with the current time zone.
  if (!::FileTimeToSystemTime(&data.ftLastWriteTime, &utc) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return {};
  }
  wchar_t date[128] = {};
  wchar_t time[128] = {};
  if (!::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 128)) return {};
  // A time of exactly 00:00:00 gives the date alone, and a time that cannot be formatted leaves
  // the date alone too.
  if (local.wHour == 0 && local.wMinute == 0 && local.wSecond == 0) return date;
  if (!::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, time, 128)) return date;
  return std::wstring(date) + L" " + time;
}

SingleInstance::SingleInstance(const wchar_t* name) {
  mutex_ = ::CreateMutexW(nullptr, FALSE, name);
  // GetLastError has to be read straight after CreateMutexW; ERROR_ALREADY_EXISTS means an
  // existing mutex was opened. A failed creation gives false.
  another_ = mutex_ != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
  if (mutex_ != nullptr) ::CloseHandle(mutex_);
}

std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A full buffer means the name was cut, so the buffer is doubled, 260 to 520, and the call
    // repeats.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Without a backslash find_last_of gives npos and the whole path is returned.
  return path.substr(0, path.find_last_of(L'\\'));
}

bool IsProcessRunning(std::wstring_view text) {
  // The snapshot reports failure as INVALID_HANDLE_VALUE, which only UniqueFileHandle treats as
  // none.
  const UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    // Notepad.exe with identifier 1234 becomes "notepad.exe1234", so upper-case letters in `text`
    // never match.
    const std::wstring name = ToLower(CutAtNul(entry.szExeFile) + std::to_wstring(entry.th32ProcessID));
    if (Contains(name, text)) return true;
    YieldToWindows();
  }
  return false;
}

// The milliseconds are divided down, so a part second is dropped.
uint64_t UptimeSeconds() { return ::GetTickCount64() / 1000; }

void SignalShellReady() {
  // EVENT_MODIFY_STATE is the access right SetEvent needs; the handle is closed when `event` goes
  // out of scope.
  const UniqueHandle event(::OpenEventW(EVENT_MODIFY_STATE, TRUE, L"msgina: ShellReadyEvent"));
  if (event) ::SetEvent(event.get());
}

}  // namespace kelvo
