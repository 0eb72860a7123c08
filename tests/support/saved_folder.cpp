/*
 * Takes a snapshot of the plain files of a folder, keyed by lower-case name, and restores them
 * when destroyed. New files are deleted, and changed or missing files are rewritten under their
 * original spelling. A folder the constructor had to create is removed whole instead.
 */
#include "tests/support/saved_folder.h"

#include <windows.h>

#include <vector>

#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"

namespace kelvo::test {

std::vector<std::wstring> FileNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

}  // namespace

SavedFolder::SavedFolder(std::wstring folder) : folder_(std::move(folder)) {
  if (!folder_.empty() && folder_.back() == L'\\') folder_.pop_back();
  // The search starts at index 3 to step past a drive root such as "C:\"; for "C:\a\b" the parts
  // are "C:\a", then "C:\a\b". CreateDirectoryW fails on folders that already exist, so
  // created_top_ becomes the first folder actually made.
  for (size_t slash = folder_.find(L'\\', 3);; slash = folder_.find(L'\\', slash + 1)) {
    const std::wstring part = folder_.substr(0, slash);
    if (::CreateDirectoryW(part.c_str(), nullptr) && created_top_.empty()) created_top_ = part;
    if (slash == std::wstring::npos) break;
  }
  for (const std::wstring& name : FileNames(folder_)) {
    files_[Lower(name)] = ReadAllBytes(File(name)).value_or("");
    names_[Lower(name)] = name;
  }
}

SavedFolder::~SavedFolder() {
  if (!created_top_.empty()) {
    RemovePath(created_top_);
    return;
  }
  for (const std::wstring& name : FileNames(folder_)) {
    // Names are compared in lower case, so a file whose name changed only in case counts as the
    // same file.
    if (!files_.count(Lower(name))) RemovePath(File(name));
  }
  for (const auto& [lower, bytes] : files_) {
    const std::wstring path = File(names_[lower]);
    // Only files whose bytes differ, or that are gone, are rewritten.
    if (ReadAllBytes(path) != bytes) WriteBytes(path, bytes);
  }
}

void SavedFolder::Empty() const {
  for (const std::wstring& name : FileNames(folder_)) RemovePath(File(name));
}

std::wstring SavedFolder::File(std::wstring_view name) const {
  return folder_ + L"\\" + std::wstring(name);
}

}  // namespace kelvo::test
