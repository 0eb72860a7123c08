/*
 * Plain file helpers plus three fixtures that undo their own changes in their destructors.
 * ScratchFolder removes the highest folder it created and ScratchFile deletes its file.
 * FileInPlaceOfFolder moves a folder aside, writes a file under its name, and moves the folder
 * back in Restore. Attributes are reset to normal before writes and deletes, so read-only, hidden
 * or system entries do not block them.
 */
#include "scratch_files.h"

namespace kelvo::test {

bool WriteBytes(const std::wstring& path, std::string_view bytes) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr);
  ::CloseHandle(file);
  // A short write counts as a failure.
  return ok && written == bytes.size();
}

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD read = 0;
  // A read error ends the loop and returns the bytes read so far.
  while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  ::CloseHandle(file);
  return bytes;
}

bool PathIsFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void RemovePath(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // "." and ".." are skipped so the recursion never turns back on the folder itself or its
      // parent. The contents go first because RemoveDirectoryW only removes an empty folder.
      if (name != L"." && name != L"..") RemovePath(path + L"\\" + name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(path.c_str());
}

ScratchFolder::ScratchFolder(std::wstring path) : path_(std::move(path)) {
  // Create the missing folders from the top down; the highest one created goes at the end.
  for (size_t slash = path_.find(L'\\', 3);; slash = path_.find(L'\\', slash + 1)) {
    const std::wstring folder = path_.substr(0, slash);
    if (::CreateDirectoryW(folder.c_str(), nullptr) && created_top_.empty()) created_top_ = folder;
    if (slash == std::wstring::npos) break;
  }
}

ScratchFolder::~ScratchFolder() {
  if (!created_top_.empty()) RemovePath(created_top_);
}

std::wstring ScratchFolder::File(std::wstring_view name) const {
  return path_ + L"\\" + std::wstring(name);
}

ScratchFile::ScratchFile(std::wstring path, std::string_view bytes, DWORD attributes)
    : path_(std::move(path)) {
  WriteBytes(path_, bytes);
  // Zero keeps the attributes that WriteBytes gave the file.
  if (attributes != 0) ::SetFileAttributesW(path_.c_str(), attributes);
}

ScratchFile::~ScratchFile() {
  ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path_.c_str());
}

FileInPlaceOfFolder::FileInPlaceOfFolder(std::wstring folder)
    : folder_(std::move(folder)), aside_(folder_ + L".kelvo-test-aside") {
  if (!folder_.empty() && folder_.back() == L'\\') folder_.pop_back();
  aside_ = folder_ + L".kelvo-test-aside";
  moved_ = ::MoveFileW(folder_.c_str(), aside_.c_str()) != FALSE;
  // ready_ holds only when the folder was moved and the replacement file was written. If the move
  // fails, nothing changes and Restore does nothing.
  ready_ = moved_ && WriteBytes(folder_, "not a folder");
}

void FileInPlaceOfFolder::Restore() {
  if (!moved_) return;
  ::SetFileAttributesW(folder_.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(folder_.c_str());
  ::MoveFileW(aside_.c_str(), folder_.c_str());
  // Cleared so that the destructor's call after an earlier Restore does nothing.
  moved_ = false;
}

}  // namespace kelvo::test
