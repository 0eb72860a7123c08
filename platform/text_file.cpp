#include "platform/text_file.h"

#include <windows.h>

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

bool WriteAll(HANDLE file, const std::string& bytes) {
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

std::vector<std::wstring> SplitLines(const std::string& bytes) {
  std::vector<std::wstring> lines;
  for (const std::string& line : SplitByteLines(bytes)) lines.push_back(FromAnsi(line));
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

bool AppendTextLine(const std::wstring& path, std::wstring_view line) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                      FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;

  std::string bytes;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    LARGE_INTEGER last{};
    last.QuadPart = size.QuadPart - 1;
    char end = '\n';
    DWORD got = 0;
    if (::SetFilePointerEx(file.get(), last, nullptr, FILE_BEGIN) &&
        ::ReadFile(file.get(), &end, 1, &got, nullptr) && got == 1 && end != '\n' && end != '\r') {
      bytes = "\r\n";
    }
  }
  bytes += ToAnsi(line);
  bytes += "\r\n";
  // FILE_APPEND_DATA without FILE_WRITE_DATA writes at the end whatever the file pointer says.
  return WriteAll(file.get(), bytes);
}

bool ReplaceTextFile(const std::wstring& path, const std::vector<std::wstring>& lines) {
  // A read-only file is not replaced (Windows refuses to move over it; not every
  // implementation of MoveFileEx does, so it is checked here first).
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return false;
  }

  const std::wstring folder = FolderOf(path);
  wchar_t temp[MAX_PATH + 1] = {};
  if (folder.size() > MAX_PATH - 14 || !::GetTempFileNameW(folder.c_str(), L"kvl", 0, temp)) {
    return false;
  }

  std::string bytes;
  for (const auto& line : lines) {
    bytes += ToAnsi(line);
    bytes += "\r\n";
  }

  bool written = false;
  {
    UniqueFileHandle file(::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    written = file && WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
  }
  if (written &&
      ::MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  ::DeleteFileW(temp);
  return false;
}

bool WriteFileFlushed(const std::wstring& path, std::string_view bytes) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && WriteAll(file.get(), std::string(bytes)) && ::FlushFileBuffers(file.get());
}

bool ReplaceFileBytes(const std::wstring& path, std::string_view bytes) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  const std::wstring folder = FolderOf(path);
  wchar_t staging[MAX_PATH + 1] = {};
  if (folder.size() > MAX_PATH - 14 || !::GetTempFileNameW(folder.c_str(), L"kvr", 0, staging)) {
    return false;
  }
  if (!WriteFileFlushed(staging, bytes)) {
    ::DeleteFileW(staging);
    return false;
  }
  // Windows refuses to move over a read-only file: the file's attributes are cleared for the
  // move and come back when the move fails.
  const bool cleared = attributes != FILE_ATTRIBUTE_NORMAL &&
                       ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (::MoveFileExW(staging, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  if (cleared) ::SetFileAttributesW(path.c_str(), attributes);
  ::DeleteFileW(staging);
  return false;
}

}  // namespace kelvo
