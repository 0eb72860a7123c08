#pragma once
// The quarantine folder "KVQuarantine" in the Windows directory, where denied and blocked
// Startup-folder files and scheduled tasks are kept. See quarantine.cpp for how files of the
// same name from different places are kept apart.

#include <string>
#include <vector>

namespace kelvo {

// The Windows directory followed by "\KVQuarantine\".
std::wstring QuarantineFolderPath();
// Creates the folder; every error (it exists already, no access) is ignored.
void CreateQuarantineFolder();

class Quarantine {
 public:
  // The program's quarantine folder.
  Quarantine();
  // Another folder managed the same way (a trailing backslash is added when missing).
  explicit Quarantine(std::wstring folder);

  const std::wstring& Folder() const { return folder_; }

  // Copies the file at `source` into the folder and, once the copy exists, deletes it from its
  // place with DeleteFileForced. A failed copy leaves the file where it was. True when the file
  // is in quarantine and gone from its place. A later file from the same place replaces its
  // earlier copy; a file of the same name from another place never does.
  bool MoveIn(const std::wstring& source);

  // The full path of the quarantined copy of the file that lay at `source`, or the empty text.
  std::wstring Find(const std::wstring& source) const;
  bool Holds(const std::wstring& source) const { return !Find(source).empty(); }

  // Copies the quarantined copy of `source` to `target` (replacing a file there); the copy in
  // quarantine stays. True when the copy was made.
  bool CopyOut(const std::wstring& source, const std::wstring& target) const;
  // As CopyOut, and then the quarantined copy is removed; a failed copy removes nothing.
  bool MoveOut(const std::wstring& source, const std::wstring& target);
  // Deletes the quarantined copy of `source`, if there is one, and forgets where it came from.
  void Remove(const std::wstring& source);

  // The name of the record file kept in the folder.
  static constexpr const wchar_t* kRecordName = L"KVQuarantine.idx";

 private:
  struct Record {
    std::wstring stored;  // the file's name in the folder
    std::wstring source;  // the full path it came from; a bare name when that is unknown
  };
  std::vector<Record> LoadRecords() const;
  bool SaveRecords(const std::vector<Record>& records) const;
  std::wstring FindStored(const std::vector<Record>& records, const std::wstring& source) const;
  std::wstring UniqueName(const std::vector<Record>& records, const std::wstring& name) const;
  bool Exists(const std::wstring& stored) const;

  std::wstring folder_;
};

}  // namespace kelvo
