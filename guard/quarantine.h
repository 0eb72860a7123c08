#pragma once
// The quarantine folder "KVQuarantine" in the Windows directory, where denied and blocked
// Startup-folder files and scheduled tasks are kept. See quarantine.cpp for how files of the
// same name from different places are kept apart.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/text_file.h"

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
  // The record file as last read, with its lookups: record numbers by lower-case source, and
  // the lower-case names of the recorded copies.
  struct RecordTable {
    std::vector<Record> records;
    std::unordered_map<std::wstring, std::vector<size_t>> by_source;
    std::unordered_set<std::wstring> stored;
  };
  // The records, read again only when the record file has changed since the last reading.
  const RecordTable& Table() const;
  std::vector<Record> LoadRecords() const { return Table().records; }
  bool SaveRecords(const std::vector<Record>& records) const;
  std::wstring FindStored(const RecordTable& table, const std::wstring& source) const;
  std::wstring UniqueName(const std::vector<Record>& records, const std::wstring& name) const;
  bool Exists(const std::wstring& stored) const;

  std::wstring folder_;
  mutable std::shared_ptr<const RecordTable> table_;
  mutable std::optional<FileStamp> table_stamp_;
  mutable uint64_t table_generation_ = 0;
};

}  // namespace kelvo
