#include "platform/text_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/handles.h"
#include "platform/text.h"

namespace kelvo {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::optional<FileStamp> StampOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  FileStamp stamp;
  stamp.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.last_write = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime;
  stamp.file_index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.volume_serial = info.dwVolumeSerialNumber;
  return stamp;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD piece = static_cast<DWORD>(
        bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, piece, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

std::vector<std::string> SplitByteLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The mark at the start of a file that holds UTF-8 rather than the ANSI code page.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::wstring Decode(std::string_view bytes, bool utf8) {
  return utf8 ? FromUtf8(bytes) : FromAnsi(bytes);
}

std::string Encode(std::wstring_view text, bool utf8) { return utf8 ? ToUtf8(text) : ToAnsi(text); }

std::vector<std::wstring> SplitLines(std::string_view bytes) {
  const bool utf8 = bytes.starts_with(kUtf8Mark);
  if (utf8) bytes.remove_prefix(kUtf8Mark.size());
  std::vector<std::wstring> lines;
  // A line ends at CR LF, or at a lone LF as tools of other systems write it; a lone CR is a
  // character of its line.
  size_t start = 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1) {
    const size_t length = end > start && bytes[end - 1] == '\r' ? end - 1 - start : end - start;
    lines.push_back(Decode(bytes.substr(start, length), utf8));
  }
  if (start < bytes.size()) lines.push_back(Decode(bytes.substr(start), utf8));
  return lines;
}

// The rest of an open file, read to its end; nothing when a read fails.
std::optional<std::string> ReadToEnd(HANDLE file) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

bool Fail(uint32_t* error) {
  if (error) *error = ::GetLastError();
  return false;
}

// The folder part of a path, where the temporary file of a rewrite goes.
std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  return folder;
}

}  // namespace

std::optional<FileStamp> GetFileStamp(const std::wstring& path) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  return StampOf(file.get());
}

std::optional<std::vector<std::wstring>> ReadTextLines(const std::wstring& path,
                                                       FileStamp* stamp) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  const auto found = StampOf(file.get());
  if (!found) return std::nullopt;
  if (stamp) *stamp = *found;

  const std::optional<std::string> bytes = ReadToEnd(file.get());
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

std::optional<std::vector<std::string>> ReadByteLines(const std::wstring& path) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  const std::optional<std::string> bytes = ReadToEnd(file.get());
  if (!bytes) return std::nullopt;
  return SplitByteLines(*bytes);
}

namespace {

// Puts `bytes` in place of `path` (or makes the file) in one step: they are written completely to
// a staging file named by `prefix` in the same folder, flushed, and moved over the file with
// write-through. Windows refuses to move over a read-only file: unless `attributes` (the file's
// own) are FILE_ATTRIBUTE_NORMAL, they are cleared for the move and come back when it fails. On
// failure the old file stays as it was, the staging file is removed and the system's error
// code is left for GetLastError.
bool MoveStagedBytes(const std::wstring& path, std::string_view bytes, const wchar_t* prefix,
                     DWORD attributes) {
  const std::wstring folder = FolderOf(path);
  if (folder.size() > MAX_PATH - 14) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  wchar_t staging[MAX_PATH + 1] = {};
  if (!::GetTempFileNameW(folder.c_str(), prefix, 0, staging)) return false;
  bool cleared = false;
  if (WriteFileFlushed(staging, bytes)) {
    cleared = attributes != FILE_ATTRIBUTE_NORMAL &&
              ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (::MoveFileExW(staging, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
  }
  const DWORD error = ::GetLastError();
  if (cleared) ::SetFileAttributesW(path.c_str(), attributes);
  ::DeleteFileW(staging);
  ::SetLastError(error);
  return false;
}

// Puts `bytes` in place of the file, or makes the file, in one step (MoveStagedBytes). A read-only
// file is not replaced (the list's owner made it so).
bool PutBytesInPlace(const std::wstring& path, const std::string& bytes, uint32_t* error) {
  // Windows refuses to move over a read-only file; not every implementation of MoveFileEx does,
  // so it is checked here first.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return Fail(error);
  }
  return MoveStagedBytes(path, bytes, L"kvl", FILE_ATTRIBUTE_NORMAL) || Fail(error);
}

bool ReadAt(HANDLE file, int64_t offset, void* buffer, DWORD size) {
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  DWORD got = 0;
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         ::ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

}  // namespace

bool AppendTextLine(const std::wstring& path, std::wstring_view line, uint32_t* error) {
  if (HoldsControlCharacter(line)) {
    ::SetLastError(ERROR_INVALID_DATA);
    return Fail(error);
  }
  // Windows opens no read-only file for writing; not every implementation enforces that for
  // every user, so it is checked here first.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return Fail(error);
  }
  std::string existing;
  bool line_break = false;
  {
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                        FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Fail(error);

    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return Fail(error);
    char mark[3] = {};
    const bool utf8 = size.QuadPart >= 3 && ReadAt(file.get(), 0, mark, 3) &&
                      std::string_view(mark, 3) == kUtf8Mark;
    const int64_t text_start = utf8 ? 3 : 0;
    if (size.QuadPart > text_start) {
      // When the last line lacks its end, CR LF comes first so that the new line stands alone.
      char end = '\n';
      line_break = ReadAt(file.get(), size.QuadPart - 1, &end, 1) && end != '\n';
    }

    if (utf8 || FitsAnsi(line)) {
      std::string bytes = line_break ? "\r\n" : "";
      bytes += Encode(line, utf8);
      bytes += "\r\n";
      // FILE_APPEND_DATA without FILE_WRITE_DATA writes at the end whatever the file pointer says.
      return WriteAll(file.get(), bytes) || Fail(error);
    }

    // The line holds characters the code page cannot: the file becomes UTF-8, so the whole of it
    // is read for the rewrite below.
    existing.resize(static_cast<size_t>(size.QuadPart));
    if (!existing.empty() &&
        !ReadAt(file.get(), 0, existing.data(), static_cast<DWORD>(existing.size()))) {
      return Fail(error);
    }
  }
  // Every line it held keeps its text; only the encoding changes, in one step.
  std::string bytes(kUtf8Mark);
  bytes += ToUtf8(FromAnsi(existing));
  if (line_break) bytes += "\r\n";
  bytes += ToUtf8(line);
  bytes += "\r\n";
  return PutBytesInPlace(path, bytes, error);
}

bool ReplaceTextFile(const std::wstring& path, const std::vector<std::wstring>& lines,
                     uint32_t* error) {
  if (std::any_of(lines.begin(), lines.end(), HoldsControlCharacter)) {
    ::SetLastError(ERROR_INVALID_DATA);
    return Fail(error);
  }
  const bool utf8 = !std::all_of(lines.begin(), lines.end(), FitsAnsi);
  std::string bytes = utf8 ? std::string(kUtf8Mark) : std::string();
  for (const auto& line : lines) {
    bytes += Encode(line, utf8);
    bytes += "\r\n";
  }
  return PutBytesInPlace(path, bytes, error);
}

bool WriteFileFlushed(const std::wstring& path, std::string_view bytes) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
}

bool ReplaceFileBytes(const std::wstring& path, std::string_view bytes) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  return MoveStagedBytes(path, bytes, L"kvr", attributes);
}

}  // namespace kelvo
