// The quarantine folder.
//
// How files are kept
// ------------------
// The folder is flat. A quarantined file is normally kept under its own file name, so that
// anyone who looks for "a file named X" in the folder finds it. Files from different places can
// share a name, though (a "Updater.lnk" in each Startup folder, a task and a shortcut), and a
// quarantined file must never be destroyed by another one. So:
//
//  * Every copy has a line in the record file "KVQuarantine.idx" in the same folder: the name
//    the copy has in the folder, a tab, and the full path it came from. Like the approval list
//    it is written in the system code page while every name fits it and in UTF-8 (with its mark)
//    once one does not, so every name is recorded exactly, whatever its characters; a tab cannot
//    occur in a Windows path, so the split is unambiguous. The record is replaced in one step
//    whenever it changes.
//  * The newest file of a name holds that name. When a file arrives whose name is taken by the
//    copy of a file from another place, that earlier copy is first copied to a unique name
//    ("<name>.<n>.kvq", the extension keeps it from being opened by accident) and its record
//    follows it; only then is the name given to the new file. When the earlier copy cannot be
//    set aside, the new file goes to a unique name itself.
//  * A file from the same place as an earlier copy replaces that copy, wherever it lies: it is
//    the same entry blocked again.
//  * A file in the folder without a record (left by an earlier version of the program) belongs
//    to whatever place its name is asked for; when it has to make room it keeps its original name
//    in its record in place of a source path, and is still found by that name.
//  * Lookups go by the source path: the copy recorded for exactly that path (letter case
//    ignored, as Windows paths are), else an unrecorded file of that name. A guard pass asks
//    once or more per entry, so the records are kept indexed and read again only when the
//    record file has changed.
//
// Files are always copied first: a source is deleted only once its copy exists, and a failed
// copy leaves everything where it was.

#include "guard/quarantine.h"

#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/text_file.h"
#include "platform/text.h"

namespace kelvo {

namespace {

// Bumped by every change of a record file made by this process, so that a reading taken before
// the change is never taken for the current one, however coarse the file times are.
uint64_t g_record_generation = 0;

bool PathExists(const std::wstring& path) {
  std::wstring probe = path;  // FileExistsEx may rewrite its argument
  return FileExistsEx(probe);
}

}  // namespace

std::wstring QuarantineFolderPath() { return GetWindowsDir() + L"\\KVQuarantine\\"; }

void CreateQuarantineFolder() {
  std::wstring folder = QuarantineFolderPath();
  folder.pop_back();
  MkDirSafe(folder);
}

Quarantine::Quarantine() : folder_(QuarantineFolderPath()) {}

Quarantine::Quarantine(std::wstring folder) : folder_(std::move(folder)) {
  if (folder_.empty() || folder_.back() != L'\\') folder_ += L'\\';
}

bool Quarantine::Exists(const std::wstring& stored) const { return PathExists(folder_ + stored); }

const Quarantine::RecordTable& Quarantine::Table() const {
  const std::wstring path = folder_ + kRecordName;
  const std::optional<FileStamp> stamp = GetFileStamp(path);
  if (table_ && table_generation_ == g_record_generation && table_stamp_ == stamp) return *table_;

  auto table = std::make_shared<RecordTable>();
  std::optional<FileStamp> read_stamp;
  if (stamp) {
    FileStamp found;
    if (auto lines = ReadTextLines(path, &found)) {
      read_stamp = found;
      for (const std::wstring& line : *lines) {
        const size_t tab = line.find(L'\t');
        if (tab != std::wstring::npos && tab > 0) {
          table->records.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
      }
    }
  }
  for (size_t i = 0; i < table->records.size(); ++i) {
    table->by_source[ToLower(table->records[i].source)].push_back(i);
    table->stored.insert(ToLower(table->records[i].stored));
  }
  table_ = std::move(table);
  table_stamp_ = read_stamp;
  table_generation_ = g_record_generation;
  return *table_;
}

bool Quarantine::SaveRecords(const std::vector<Record>& records) const {
  std::vector<std::wstring> lines;
  for (const Record& r : records) lines.push_back(r.stored + L"\t" + r.source);
  const bool saved = ReplaceTextFile(folder_ + kRecordName, lines);
  ++g_record_generation;
  return saved;
}

std::wstring Quarantine::FindStored(const RecordTable& table, const std::wstring& source) const {
  const auto recorded = [&](const std::wstring& key) -> std::wstring {
    const auto found = table.by_source.find(ToLower(key));
    if (found == table.by_source.end()) return {};
    for (size_t i : found->second) {
      if (Exists(table.records[i].stored)) return table.records[i].stored;
    }
    return {};
  };
  if (std::wstring stored = recorded(source); !stored.empty()) return stored;
  const std::wstring name = FileNameOf(source);
  if (name.empty() || EqualsNoCase(name, kRecordName)) return {};
  // A file of that name with no record at all, or one whose record only knows its name.
  if (!table.stored.count(ToLower(name)) && Exists(name)) return name;
  return recorded(name);
}

std::wstring Quarantine::UniqueName(const std::vector<Record>& records,
                                    const std::wstring& name) const {
  for (unsigned n = 1;; ++n) {
    std::wstring candidate = name + L"." + std::to_wstring(n) + L".kvq";
    bool recorded = false;
    for (const Record& r : records) {
      if (EqualsNoCase(r.stored, candidate)) recorded = true;
    }
    if (!recorded && !Exists(candidate)) return candidate;
  }
}

bool Quarantine::MoveIn(const std::wstring& source) {
  const std::wstring name = FileNameOf(source);
  if (name.empty() || !PathExists(source)) return false;

  std::vector<Record> records = LoadRecords();
  auto drop_record = [&records](const std::wstring& stored) {
    std::erase_if(records, [&](const Record& r) { return EqualsNoCase(r.stored, stored); });
  };

  std::wstring target;
  std::wstring set_aside;  // where the earlier holder of the name went, if it had to move
  for (const Record& r : records) {
    if (EqualsNoCase(r.source, source)) target = r.stored;
  }
  if (target.empty()) {
    if (EqualsNoCase(name, kRecordName)) {
      target = UniqueName(records, name);
    } else if (!Exists(name)) {
      target = name;
    } else {
      // The name is held by a file from another place: set that one aside first.
      std::wstring holder = name;  // an unrecorded file keeps its name as its origin
      for (const Record& r : records) {
        if (EqualsNoCase(r.stored, name)) holder = r.source;
      }
      const std::wstring aside = UniqueName(records, name);
      if (CopyFileReplacing(folder_ + name, folder_ + aside) && Exists(aside)) {
        set_aside = aside;
        drop_record(name);
        records.push_back({aside, holder});
        target = name;
      } else {
        DeleteFileForced(folder_ + aside);
        target = UniqueName(records, name);
      }
    }
  }

  if (!CopyFileReplacing(source, folder_ + target) || !Exists(target)) {
    // Nothing may be lost: put the name back to the way it was.
    if (!set_aside.empty()) DeleteFileForced(folder_ + set_aside);
    return false;
  }
  drop_record(target);
  records.push_back({target, source});
  SaveRecords(records);

  DeleteFileForced(source);
  return !PathExists(source);
}

std::wstring Quarantine::Find(const std::wstring& source) const {
  const std::wstring stored = FindStored(Table(), source);
  return stored.empty() ? std::wstring() : folder_ + stored;
}

bool Quarantine::CopyOut(const std::wstring& source, const std::wstring& target) const {
  const std::wstring copy = Find(source);
  return !copy.empty() && CopyFileReplacing(copy, target) && PathExists(target);
}

bool Quarantine::MoveOut(const std::wstring& source, const std::wstring& target) {
  if (!CopyOut(source, target)) return false;
  Remove(source);
  return true;
}

void Quarantine::Remove(const std::wstring& source) {
  const std::wstring stored = FindStored(Table(), source);
  if (stored.empty()) return;
  std::vector<Record> records = LoadRecords();
  DeleteFileForced(folder_ + stored);
  if (Exists(stored)) return;
  const size_t before = records.size();
  std::erase_if(records, [&](const Record& r) { return EqualsNoCase(r.stored, stored); });
  if (records.size() != before) SaveRecords(records);
}

}  // namespace kelvo
