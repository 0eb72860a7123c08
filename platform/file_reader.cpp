/*
 * Opens the file with full sharing and a sequential-scan hint, and keeps the handle only when
 * opening succeeded, so every other method checks IsOpen first and gives nothing or false on a
 * reader that never opened.
 */
#include "platform/file_reader.h"

#include <windows.h>

#include <limits>

namespace kelvo {

void FileReader::Closer::operator()(void* handle) const { ::CloseHandle(handle); }

FileReader::FileReader(const std::wstring& path) {
  if (path.empty()) return;
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file != INVALID_HANDLE_VALUE) handle_.reset(file);
}

bool FileReader::IsOpen() const { return handle_ != nullptr; }

std::optional<uint64_t> FileReader::Size() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !::GetFileSizeEx(handle_.get(), &size) || size.QuadPart < 0) return std::nullopt;
  return static_cast<uint64_t>(size.QuadPart);
}

std::optional<size_t> FileReader::Read(void* buffer, size_t count) {
  if (!IsOpen()) return std::nullopt;
  // One ReadFile call takes at most a DWORD count, so larger requests are clamped and the caller
  // sees a short read it must repeat.
  const DWORD want = static_cast<DWORD>(
      count > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : count);
  DWORD got = 0;
  if (!::ReadFile(handle_.get(), buffer, want, &got, nullptr)) return std::nullopt;
  return static_cast<size_t>(got);
}

bool FileReader::Rewind() {
  LARGE_INTEGER zero{};
  return IsOpen() && ::SetFilePointerEx(handle_.get(), zero, nullptr, FILE_BEGIN);
}

}  // namespace kelvo
