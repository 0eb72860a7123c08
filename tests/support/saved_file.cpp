/*
 * Takes a snapshot of one file's bytes when constructed. When destroyed, it writes those bytes
 * back, or deletes the file if it was missing; ReadAllBytes supplies both cases.
 */
#include "tests/support/saved_file.h"

#include <windows.h>

#include "tests/support/scratch_files.h"

namespace kelvo::test {

std::optional<std::string> ReadAllBytes(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  bool ok = true;
  // The loop ends when ReadFile fails or reports zero bytes at the end of the file. ok records
  // which of the two happened, so a read error yields nothing instead of partial bytes.
  while ((ok = ::ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE) && read > 0) {
    bytes.append(buffer, read);
  }
  ::CloseHandle(file);
  if (!ok) return std::nullopt;
  return bytes;
}

SavedFile::SavedFile(std::wstring path) : path_(std::move(path)), original_(ReadAllBytes(path_)) {}

SavedFile::~SavedFile() {
  if (original_) {
    WriteBytes(path_, *original_);
  } else {
    RemovePath(path_);
  }
}

}  // namespace kelvo::test
