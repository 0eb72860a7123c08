#pragma once
// Keeps one file of the test prefix as it was: its bytes (or that it was missing) are taken at
// the start and put back at the end, so a test may change, replace or delete it.
//
//   SavedFile keep(ApprovalListPath());  // the test may write the approval list freely

#include <optional>
#include <string>

namespace kelvo::test {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadAllBytes(const std::wstring& path);

class SavedFile {
 public:
  explicit SavedFile(std::wstring path);
  ~SavedFile();
  SavedFile(const SavedFile&) = delete;
  SavedFile& operator=(const SavedFile&) = delete;

 private:
  std::wstring path_;
  std::optional<std::string> original_;
};

}  // namespace kelvo::test
