// One algorithm guards both kinds of folder; FolderRules holds what sets them apart.
//
// A call collects its entries once: the folder's files first (in directory order), then every
// approval-list line that belongs to the folder, approved or blocked, with its "-" dropped. Then
// each entry is checked against the list lines that name it, in file order:
//   a. an approving line and the file exists: settled;
//   b. a blocking line and the file is in its place: it goes into quarantine;
//   c. an approving line and the file is in quarantine: it comes back to its place;
//   d. a blocking line and the file is in quarantine already: nothing more to do.
// An entry that none of these settles raises the new-program alert; Approve or Deny appends a
// line, which counts for the entries that follow. Every entry is examined, however many there
// are. In restore mode the collection brings quarantined files back and the call ends there.
//
// Every move into or out of the quarantine folder goes through Quarantine, which keys the
// copies by the path they came from (see guard/quarantine.cpp): a file is deleted from its
// place only once its copy exists, and no quarantined file is ever replaced by another one of
// the same name. A file is never copied over an existing one in a guarded folder either.

#include "scanners/folder_scanner.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "guard/new_program_alert.h"
#include "guard/quarantine.h"
#include "platform/failure_trace.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/text.h"
#include "scanners/scan_walk.h"
#include "trust/approval_list.h"

namespace kelvo {

namespace {

// What sets a Startup folder and the scheduled-task folder apart.
struct FolderRules {
  // Lower-case names of files that are never entries, besides every name ending in ".ini".
  std::vector<std::wstring> skipped_names;
  // A list line is an entry of the folder when it contains every one of these (lower case; the
  // line is compared without regard to case).
  std::vector<std::wstring> entry_marks;
  // A line takes part in the list actions only when it contains this (lower case, likewise).
  std::wstring action_mark;
  // Where the list actions look for the file and put it back, with a trailing backslash.
  std::wstring place;
  PathDisplay display;
};

FolderRules StartupFolderRules(const std::wstring& folder) {
  const std::wstring lowered = ToLower(folder);
  return {{L"desktop.ini"}, {lowered}, lowered, folder, PathDisplay::StartupFolder};
}

FolderRules TaskFolderRules() {
  return {{L"desktop.ini", L"sa.dat"},
          {L"\\tasks\\", L".job"},
          L".job",
          GetWindowsDir() + L"\\Tasks\\",
          PathDisplay::Cut55};
}

bool FileIsThere(const std::wstring& path) {
  std::wstring probe = path;  // FileExistsEx may rewrite its argument
  return FileExistsEx(probe);
}

bool IsSkippedFile(const FolderRules& rules, const std::wstring& name) {
  const std::wstring lowered = ToLower(name);
  return EndsWith(lowered, L".ini") ||
         std::find(rules.skipped_names.begin(), rules.skipped_names.end(), lowered) !=
             rules.skipped_names.end();
}

bool ContainsAll(const std::wstring& lowered_line, const std::vector<std::wstring>& marks) {
  return std::all_of(marks.begin(), marks.end(),
                     [&](const std::wstring& mark) { return Contains(lowered_line, mark); });
}

// The text a line records: the line without its leading "-", if it has one.
std::wstring_view Recorded(std::wstring_view line) {
  return StartsWith(line, L"-") ? line.substr(1) : line;
}

// The approval list, with its line numbers grouped by the entry text each line can concern: a
// line concerns E when the trimmed line, or the trimmed line without its leading "-", equals the
// trimmed E. Only those lines can settle E, so an entry is checked against its own few lines
// rather than the whole list. The grouping is rebuilt only when the list reader hands out a new
// reading (the file changed, or an alert appended a line).
class ListIndex {
 public:
  void Refresh() {
    auto lines = ReadApprovalLines();
    if (lines == lines_) return;
    lines_ = std::move(lines);
    by_entry_.clear();
    for (size_t i = 0; i < lines_->size(); ++i) {
      const std::wstring& line = (*lines_)[i];
      std::wstring whole = Trim(line);
      std::wstring recorded = Trim(Recorded(line));
      if (recorded != whole) by_entry_[std::move(recorded)].push_back(i);
      by_entry_[std::move(whole)].push_back(i);
    }
  }

  const std::vector<std::wstring>& Lines() const { return *lines_; }

  // The number of the first line at or after `from` that concerns `trimmed_entry`, or the
  // number of lines when there is none.
  size_t NextLineFor(const std::wstring& trimmed_entry, size_t from) const {
    const auto found = by_entry_.find(trimmed_entry);
    if (found == by_entry_.end()) return lines_->size();
    const auto& numbers = found->second;
    const auto next = std::lower_bound(numbers.begin(), numbers.end(), from);
    return next == numbers.end() ? lines_->size() : *next;
  }

 private:
  std::shared_ptr<const std::vector<std::wstring>> lines_;
  std::unordered_map<std::wstring, std::vector<size_t>> by_entry_;
};

class FolderGuard {
 public:
  FolderGuard(GuardContext& context, const std::wstring& folder, FolderRules rules)
      : context_(context), folder_(folder), rules_(std::move(rules)) {}

  void Run() {
    list_present_ = ApprovalListPresent();
    std::vector<std::wstring> entries;
    try {
      entries = CollectEntries();
    } catch (...) {
      TraceFailure(L"listing", folder_);
      return;
    }
    if (context_.state.Restoring()) return;
    for (std::wstring& entry : entries) {
      try {
        Examine(entry);
      } catch (...) {
        // The entry is skipped; the next one is examined.
        TraceFailure(L"examining", entry);
      }
    }
  }

 private:
  // The folder's files, then the list lines that belong to the folder. In restore mode each such
  // line first brings its file back from quarantine when the name is free in its place.
  std::vector<std::wstring> CollectEntries() {
    std::vector<std::wstring> entries;
    for (const std::wstring& name : ListFolderFiles(folder_)) {
      if (!IsSkippedFile(rules_, name)) entries.push_back(folder_ + name);
    }
    if (!list_present_) return entries;
    const auto lines = ReadApprovalLines();
    for (const std::wstring& line : *lines) {
      if (!ContainsAll(ToLower(line), rules_.entry_marks)) continue;
      std::wstring entry(Recorded(line));
      if (context_.state.Restoring()) {
        const std::wstring home = PlaceOf(entry);
        if (!FileIsThere(home)) quarantine_.CopyOut(home, home);
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }

  // Where the list actions keep the file that `recorded` names.
  std::wstring PlaceOf(const std::wstring& recorded) const {
    return rules_.place + FileNameOf(Trim(recorded));
  }

  void Examine(std::wstring& entry) {
    if (entry.empty()) return;
    bool settled = false;
    if (list_present_) {
      index_.Refresh();
      const auto& lines = index_.Lines();
      // The entry may be rewritten by the existence test; the lines it is compared with follow it.
      for (size_t n = index_.NextLineFor(Trim(entry), 0); n < lines.size();
           n = index_.NextLineFor(Trim(entry), n + 1)) {
        settled = ApplyLine(lines[n], entry, settled);
      }
    }
    context_.state.CurrentItemPath = entry;
    if (entry.empty() || settled) return;
    Ask(entry);
  }

  // Tests a to d for one line that concerns `entry`; returns whether the entry is settled.
  bool ApplyLine(const std::wstring& line, std::wstring& entry, bool settled) {
    // a. Approved and present (checked even when already settled).
    if (!line.empty() && Trim(line) == Trim(entry) && FileExistsEx(entry)) settled = true;
    if (settled || line.size() < 2) return settled;
    const std::wstring named = Trim(Recorded(line));
    if (named != Trim(entry) || !Contains(ToLower(line), rules_.action_mark)) return settled;

    const std::wstring home = PlaceOf(named);
    const bool blocked = StartsWith(line, L"-");
    if (blocked && FileIsThere(home)) {
      // b. Blocked, yet in its place: into quarantine (a failed copy leaves it for next time).
      quarantine_.MoveIn(home);
      return true;
    }
    if (!quarantine_.Holds(home)) return false;
    if (!blocked) {
      // c. Approved again while in quarantine: back to its place, never over another file.
      if (!FileIsThere(home)) quarantine_.MoveOut(home, home);
    } else if (named != home && FileIsThere(named)) {
      // d. Blocked and kept in quarantine; a copy put back where the line names it (outside the
      // place the list actions look at) is quarantined too rather than deleted outright.
      quarantine_.MoveIn(named);
    }
    return true;
  }

  void Ask(const std::wstring& entry) {
    NewProgramAlert alert(context_.state);
    AlertRequest& request = alert.Request();
    alert.NameIfUnnamed(FileNameOf(entry));
    request.EntryName = entry;
    alert.ShowFilePath(rules_.display);
    request.SourceLocation = L"";
    alert.Show(context_.presenter);
  }

  GuardContext& context_;
  const std::wstring folder_;
  const FolderRules rules_;
  bool list_present_ = false;
  ListIndex index_;
  Quarantine quarantine_;
};

// Both scanners: the folder text gets its trailing backslash; an empty one (a missing Shell
// Folders value) would name the current drive's root, whose name every list line contains, so
// nothing is scanned.
void ScanGuardedFolder(GuardContext& context, std::wstring& folder,
                       FolderRules (*rules_for)(const std::wstring&)) {
  context.state.CurrentItemPath.clear();
  if (Trim(folder).empty()) return;
  if (folder.back() != L'\\') folder += L'\\';
  try {
    const ScanWalk walk;
    FolderGuard(context, folder, rules_for(folder)).Run();
  } catch (...) {
    // Resume after error: the pass goes on with its next step.
    TraceFailure(L"scanning", folder);
  }
}

}  // namespace

void ScanStartupFolder(GuardContext& context, std::wstring& folder) {
  ScanGuardedFolder(context, folder, StartupFolderRules);
}

void ScanTaskFolder(GuardContext& context, std::wstring& folder) {
  ScanGuardedFolder(context, folder, [](const std::wstring&) { return TaskFolderRules(); });
}

}  // namespace kelvo
