#pragma once
// File fixtures for tests that work on real files of the test prefix. They use the file system
// directly, so a test can set up and check files independently of the code it tests.
//
//   ScratchFolder folder(L"C:\\kelvo-tests\\paths");  // created, removed with its contents at the end
//   ScratchFile file(folder.File(L"a.exe"), "MZ", FILE_ATTRIBUTE_HIDDEN);  // deleted at the end

#include <windows.h>

#include <string>
#include <string_view>

namespace kelvo::test {

// Writes `bytes` to `path`, replacing the file; true on success.
bool WriteBytes(const std::wstring& path, std::string_view bytes);
// The whole file, or the empty text when it cannot be read.
std::string ReadBytes(const std::wstring& path);
bool PathIsFile(const std::wstring& path);
// Deletes a file or a folder with everything in it, read-only, hidden and system files included.
void RemovePath(const std::wstring& path);

// A folder for the test. It is created with any missing folders above it; the folders it created
// are removed at the end with everything in them (folders that existed before stay).
class ScratchFolder {
 public:
  explicit ScratchFolder(std::wstring path);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& Path() const { return path_; }
  // The folder, a backslash and `name`.
  std::wstring File(std::wstring_view name) const;

 private:
  std::wstring path_;
  std::wstring created_top_;
};

// A file with the given bytes and attributes; deleted at the end whatever its attributes.
class ScratchFile {
 public:
  ScratchFile(std::wstring path, std::string_view bytes = "kelvo test file\r\n",
              DWORD attributes = 0);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

// A plain file put in place of a folder for the test: the folder is moved aside (with everything
// in it) and comes back at the end, or earlier through Restore.
class FileInPlaceOfFolder {
 public:
  explicit FileInPlaceOfFolder(std::wstring folder);
  ~FileInPlaceOfFolder() { Restore(); }
  FileInPlaceOfFolder(const FileInPlaceOfFolder&) = delete;
  FileInPlaceOfFolder& operator=(const FileInPlaceOfFolder&) = delete;

  bool Ready() const { return ready_; }
  void Restore();

 private:
  std::wstring folder_;
  std::wstring aside_;
  bool moved_ = false;
  bool ready_ = false;
};

}  // namespace kelvo::test
