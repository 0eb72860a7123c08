#include "scanners/hosts_file_guard.h"

#include <optional>
#include <unordered_set>

#include "guard/alert_presenter.h"
#include "guard/decision_record.h"
#include "platform/path_helpers.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "scanners/list_text_search.h"
#include "scanners/list_verdict.h"
#include "scanners/scan_walk.h"
#include "trust/approval_list.h"

namespace kelvo {

namespace {

constexpr wchar_t kApprovedHost[] = L"Host: ";
constexpr wchar_t kDeniedHost[] = L"-Host: ";
constexpr size_t kShortestDeniedText = 5;

bool IsFieldSeparator(wchar_t c) { return c == L' ' || c == L'\t'; }

// The approval list's lines, trimmed and lower-cased, searched for one that contains a hosts
// line: an index built once for each state of the list, so that a decision appended during the
// run counts for the next line. A line the list has decided on is found whole, by one lookup
// per form of its decision; only a line found so in no form is searched for inside every list
// line, by an index built the first time that is needed.
class HostsListIndex {
 public:
  explicit HostsListIndex(const std::vector<std::wstring>& lines) {
    lowered_.reserve(lines.size());
    for (const std::wstring& line : lines) {
      lowered_.push_back(ToLower(Trim(line)));
      whole_.insert(lowered_.back());
    }
  }

  bool Knows(std::wstring_view line) const {
    const std::wstring wanted = ToLower(Trim(line));
    for (const std::wstring_view form : {L"host: ", L"-host: ", L""}) {
      if (whole_.count(std::wstring(form) + wanted) != 0) return true;
    }
    if (!containing_) {
      containing_.emplace();
      for (size_t i = 0; i < lowered_.size(); ++i) {
        if (!lowered_[i].empty()) containing_->Add(lowered_[i], i);
      }
    }
    return containing_->First(wanted) != kNoLine;
  }

 private:
  std::vector<std::wstring> lowered_;
  std::unordered_set<std::wstring> whole_;
  mutable std::optional<TextsContaining> containing_;
};

}  // namespace

std::wstring FindHostsFile() {
  for (std::wstring candidate : {GetSystemDir() + L"\\drivers\\etc\\hosts",
                                 GetWindowsDir() + L"\\hosts"}) {
    const std::wstring path = candidate;
    if (FileExistsEx(candidate)) return path;
  }
  return L"";
}

bool IsActiveHostsLine(std::wstring_view line) {
  const size_t first = line.find_first_not_of(L' ');
  return first != std::wstring_view::npos && line[first] != L'#';
}

bool IsLocalhostLine(std::wstring_view line) {
  if (!Contains(line, L" localhost")) return false;
  const std::wstring_view fields = line.substr(0, line.find(L'#'));
  size_t index = 0;   // 0: the address; 1 and up: host names
  size_t i = 0;
  while (i < fields.size()) {
    while (i < fields.size() && IsFieldSeparator(fields[i])) ++i;
    if (i == fields.size()) break;
    size_t end = i;
    while (end < fields.size() && !IsFieldSeparator(fields[end])) ++end;
    if (index > 0 && !StartsWith(fields.substr(i, end - i), L"localhost")) return false;
    ++index;
    i = end;
  }
  return index >= 2;
}

bool IsKnownHostsLine(std::wstring_view line) {
  return ApprovalListPresent() && IndexOfCurrentList<HostsListIndex>()->Knows(line);
}

std::string RewrittenHostsFile(const std::vector<std::string>& lines,
                               const std::vector<std::wstring>& denied) {
  std::string out;
  size_t size = 0;
  for (const std::string& bytes : lines) size += bytes.size() + 3;
  out.reserve(size);
  for (const std::string& bytes : lines) {
    bool comment_out = false;
    if (!denied.empty()) {
      const std::wstring line = FromAnsi(bytes);
      if (!StartsWith(Trim(line), L"#")) {
        for (const std::wstring& text : denied) {
          if (text.size() >= kShortestDeniedText && Contains(line, text)) {
            comment_out = true;
            break;
          }
        }
      }
    }
    if (comment_out) out += '#';
    out += bytes;
    out += "\r\n";
  }
  return out;
}

void GuardHostsFile(GuardContext& context) {
  GuardState& state = context.state;
  if (state.Restoring()) return;
  // Position 0 holds a placeholder; this run's denials follow it.
  state.DeniedHosts.assign(1, L"");
  const std::wstring path = FindHostsFile();
  if (path.empty()) return;

  // Check pass. A file that cannot be read is neither checked nor written back.
  const auto lines = ReadByteLines(path);
  if (!lines) return;
  const ScanWalk walk;
  bool asked = false;
  for (const std::string& bytes : *lines) {
    const std::wstring line = FromAnsi(bytes);
    if (!IsActiveHostsLine(line) || IsLocalhostLine(line) || IsKnownHostsLine(line)) continue;
    state.CurrentItemPath = path;
    const bool deny = context.presenter.PresentHostEntry({line, path}) == AlertAnswer::Deny;
    asked = true;
    if (deny) {
      // A line commented out redirects nothing and is never asked about again, so the block
      // holds even when the list cannot take its line (the user is told).
      state.DeniedHosts.push_back(line);
      RecordCarriedOutBlock(&context.presenter, kDeniedHost + line, Trim(line));
    } else {
      // Allowing counts only once it is in the list; unsaved, the line is asked about again.
      RecordDecision(&context.presenter, kApprovedHost + line, true, Trim(line));
    }
  }

  // Rewrite pass: the file as it is now, denied lines commented out. After an alert (the person
  // may have taken their time) it is read again; without one, the check pass's reading is the
  // file as it is now. The temporary file is written completely first; only then is the hosts
  // file replaced, in one step.
  std::optional<std::vector<std::string>> reread;
  if (asked) reread = ReadByteLines(path);
  const auto& current = asked ? reread : lines;
  if (!current) return;
  const std::string content = RewrittenHostsFile(
      *current, std::vector<std::wstring>(state.DeniedHosts.begin() + 1, state.DeniedHosts.end()));
  if (!WriteFileFlushed(path + L".tmp", content)) return;
  ReplaceFileBytes(path, content);
}

}  // namespace kelvo
