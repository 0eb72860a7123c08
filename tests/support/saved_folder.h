#pragma once
// Keeps the files of one folder of the test prefix as they were (the quarantine folder, the
// Windows "Tasks" folder, a Startup folder): at the end, files that appeared are deleted and
// files that changed or went away get their bytes back. Subfolders are left alone. A folder
// that did not exist is created for the test and removed again at the end.
//
//   SavedFolder keep(QuarantineFolderPath());  // the test may add, move and remove files there

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::test {

// The names of the files (not folders) in `folder`, in the order the system lists them.
std::vector<std::wstring> FileNames(const std::wstring& folder);

class SavedFolder {
 public:
  explicit SavedFolder(std::wstring folder);
  ~SavedFolder();
  SavedFolder(const SavedFolder&) = delete;
  SavedFolder& operator=(const SavedFolder&) = delete;

  // The folder, without a trailing backslash.
  const std::wstring& Path() const { return folder_; }
  // The folder, a backslash and `name`.
  std::wstring File(std::wstring_view name) const;
  // Deletes every file of the folder for the test (they come back at the end).
  void Empty() const;

 private:
  std::wstring folder_;
  std::wstring created_top_;
  std::map<std::wstring, std::string> files_;  // lower-case name -> bytes
  std::map<std::wstring, std::wstring> names_;  // lower-case name -> name as found
};

}  // namespace kelvo::test
