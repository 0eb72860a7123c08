#include "platform/path_helpers.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/handles.h"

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

bool IsAsciiLetterOrDigit(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

bool IsAscii(std::wstring_view text) {
  for (const wchar_t c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i];
    wchar_t y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

// The files of one folder whose names begin with one letter or digit, from one directory search,
// to answer many existence questions about names in that folder with a single question to the
// file system. Only questions it answers exactly as an attribute query would are answered from
// it: names of letters, digits and other ASCII characters, none holding "~" (a short name may
// stand for a longer one), while no listed name holds a character beyond ASCII (whose upper case
// might be an ASCII letter). Anything else is asked about on its own.
class FolderListing {
 public:
  // `folder` ends with its backslash; `initial` is the letter every name asked about begins with.
  FolderListing(const std::wstring& folder, wchar_t initial) : folder_(folder) {
    WIN32_FIND_DATAW found;
    const std::wstring pattern = folder + initial + L"*";
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      // No such file, or no such folder: then no name in it is a file.
      usable_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      return;
    }
    const UniqueFindHandle owner(search);
    usable_ = true;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      for (const wchar_t* name : {found.cFileName, found.cAlternateFileName}) {
        if (*name == L'\0') continue;
        if (!IsAscii(name)) usable_ = false;
        names_.emplace_back(name);
      }
    } while (usable_ && ::FindNextFileW(search, &found));
  }

  // True when `name` (a name inside the folder) is an existing file, not a folder.
  bool HoldsFile(std::wstring_view name) const {
    if (!usable_ || !IsAscii(name) || name.find(L'~') != std::wstring_view::npos) {
      return IsExistingFile(folder_ + std::wstring(name));
    }
    for (const std::wstring& listed : names_) {
      if (EqualsAsciiNoCase(listed, name)) return true;
    }
    return false;
  }

 private:
  const std::wstring folder_;
  bool usable_ = false;
  std::vector<std::wstring> names_;
};

// The longest prefix search of ResolveCommandPath: the length of the longest prefix of `c` that
// FileExistsEx finds, among the prefixes longer than the last backslash (the search stops at the
// folder boundary). Nothing when none is a file.
//
// Every such prefix is a name inside one folder, and the file system ignores dots and blanks at
// the end of a name: a prefix names the same file as the prefix cut before its trailing dots and
// blanks. So the prefixes fall into groups that share that cut form, and one question per group
// answers every prefix in it; the longest prefix of a group is the one the search would give. A
// name longer than 255 characters, and a path longer than 32,767, names no file, so only the
// groups within those limits are asked about: at most 256 questions for a command of any length,
// and one pass over its text. A path in the "\\?\" form is taken literally by the file system:
// there every prefix is a group of its own. Where more than two groups are to be asked about in
// a folder named from its drive, one listing of the folder's files that begin like the names
// answers them (FolderListing).
std::optional<size_t> LongestFilePrefix(std::wstring_view c) {
  constexpr size_t kLongestName = 255;
  constexpr size_t kLongestPath = 32767;
  const size_t slash = c.rfind(L'\\');
  const size_t folder_end = slash == std::wstring_view::npos ? 0 : slash + 1;
  // Wildcards name no file: no prefix that holds one is asked about.
  if (folder_end > kLongestPath ||
      c.substr(0, folder_end).find_first_of(L"*?") != std::wstring_view::npos) {
    return std::nullopt;
  }
  const bool literal = StartsWith(c, L"\\\\?\\");
  const size_t wildcard = c.find_first_of(L"*?", folder_end);
  const size_t longest = wildcard == std::wstring_view::npos ? c.size() : wildcard;

  // From the longest prefix down, one group at a time: the group of a prefix is every prefix
  // from its cut form up to it. Each group is kept as its longest prefix and its cut form.
  std::vector<std::pair<size_t, size_t>> groups;
  for (size_t length = longest; length > folder_end;) {
    size_t named = length;
    while (!literal && named > folder_end && (c[named - 1] == L'.' || c[named - 1] == L' ')) {
      --named;
    }
    // The rules of FileExistsEx that need no file system; a name of dots and blanks alone
    // names the folder itself.
    const bool may_name_file = named > folder_end && named - folder_end <= kLongestName &&
                               named <= kLongestPath && length > 1 && !EqualsNoCase(c.substr(0, length), L"kelvo.exe");
    if (may_name_file) groups.emplace_back(length, named);
    if (named == folder_end) break;
    length = named - 1;
  }
  const bool from_drive = folder_end >= 3 && c[1] == L':' && c[2] == L'\\';
  if (groups.size() > 2 && !literal && from_drive && IsAsciiLetterOrDigit(c[folder_end])) {
    const FolderListing listing(std::wstring(c.substr(0, folder_end)), c[folder_end]);
    for (const auto& [length, named] : groups) {
      if (listing.HoldsFile(c.substr(folder_end, named - folder_end))) return length;
    }
    return std::nullopt;
  }
  for (const auto& [length, named] : groups) {
    if (IsExistingFile(std::wstring(c.substr(0, named)))) return length;
  }
  return std::nullopt;
}

// The folder names remembered during walks.
struct FolderNames {
  std::optional<std::wstring> user_startup;
  std::optional<std::wstring> common_startup;
  std::optional<std::wstring> system_root;
  std::optional<std::wstring> program_files;
};
int g_walks = 0;
FolderNames g_names;

// `read`'s answer, remembered in `slot` while a walk is alive.
template <typename Read>
std::wstring Remembered(std::optional<std::wstring>& slot, Read read) {
  if (g_walks == 0) return read();
  if (!slot) slot = read();
  return *slot;
}

}  // namespace

FolderNamesWalk::FolderNamesWalk() {
  if (g_walks++ == 0) g_names = FolderNames{};
}

FolderNamesWalk::~FolderNamesWalk() {
  if (--g_walks == 0) g_names = FolderNames{};
}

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
  return Remembered(g_names.user_startup, [] {
    return RegistryAccess().ReadString(kUserShellFolders, L"Startup");
  });
}

std::wstring CommonStartupFolder() {
  return Remembered(g_names.common_startup, [] {
    return RegistryAccess().ReadString(kCommonShellFolders, L"Common Startup");
  });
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

void CompleteWithFolder(std::wstring& path, const std::wstring& folder) {
  if (FileExistsEx(path)) return;
  std::wstring candidate = folder + L"\\" + path;
  if (FileExistsEx(candidate)) path = folder + L"\\" + path;
}

std::wstring ExpandSystemPath(std::wstring& text) {
  const std::wstring system_root = Remembered(g_names.system_root, [] {
    return RegistryAccess().ReadString(
        L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"SystemRoot");
  });
  const std::wstring program_files = Remembered(g_names.program_files, [] {
    return RegistryAccess().ReadString(
        L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir");
  });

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
  if (const auto found = LongestFilePrefix(c)) return Trim(std::wstring_view(c).substr(0, *found));
  // Without a file the search ends at the folder's backslash, or, when there is none, the
  // command comes back as it was given.
  if (c.find(L'\\') != std::wstring::npos) return Trim(c);
  return original;
}

}  // namespace kelvo
