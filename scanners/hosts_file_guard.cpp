#include "scanners/hosts_file_guard.h"

#include <memory>
#include <optional>
#include <unordered_set>

#include "guard/alert_presenter.h"
#include "platform/path_helpers.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "scanners/scan_walk.h"
#include "trust/approval_list.h"

namespace kelvo {

namespace {

constexpr wchar_t kApprovedHost[] = L"Host: ";
constexpr wchar_t kDeniedHost[] = L"-Host: ";
constexpr size_t kShortestDeniedText = 5;

bool IsFieldSeparator(wchar_t c) { return c == L' ' || c == L'\t'; }

// The approval list, trimmed and lower-cased once for each state of the file. The list is asked
// about at the first line and again after every alert (Forget): a decision appended during the
// run counts for the next line.
class KnownHosts {
 public:
  bool Knows(std::wstring_view line) {
    if (!asked_) {
      asked_ = true;
      present_ = ApprovalListPresent();
      if (present_) Index(ReadApprovalLines());
    }
    if (!present_) return false;
    // A list line that is the decision on this very line contains it: found without going
    // through the list. Any other line is searched for in every list line.
    const size_t first = line.find_first_not_of(L' ');
    if (first != std::wstring_view::npos) {
      const std::wstring_view wanted = line.substr(first, line.find_last_not_of(L' ') + 1 - first);
      for (const std::wstring_view form : {L"host: ", L"-host: ", L""}) {
        probe_.assign(form).append(wanted);
        LowerInPlace(probe_);
        if (whole_.count(probe_) != 0) return true;
      }
    }
    if (lowered_.empty()) {
      for (const std::wstring& entry : *source_) lowered_.push_back(ToLower(Trim(entry)));
    }
    return IsKnownHostsLine(line, lowered_);
  }

  // The list may have changed: it is asked about again at the next line.
  void Forget() { asked_ = false; }

 private:
  void Index(std::shared_ptr<const std::vector<std::wstring>> lines) {
    if (lines == source_) return;
    source_ = std::move(lines);
    lowered_.clear();  // filled when a line is not found in `whole_`
    whole_.clear();
    for (const std::wstring& entry : *source_) {
      std::wstring text = Trim(entry);
      LowerInPlace(text);
      whole_.insert(std::move(text));
    }
  }

  bool asked_ = false;
  bool present_ = false;
  std::shared_ptr<const std::vector<std::wstring>> source_;
  std::vector<std::wstring> lowered_;       // every line, trimmed and lower case
  std::unordered_set<std::wstring> whole_;  // the same lines as a set
  std::wstring probe_;                      // the text looked up, kept to reuse its memory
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

bool IsKnownHostsLine(std::wstring_view line, const std::vector<std::wstring>& lowered_list) {
  const std::wstring wanted = ToLower(Trim(line));
  for (const std::wstring& entry : lowered_list) {
    if (!entry.empty() && Contains(entry, wanted)) return true;
  }
  return false;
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
  KnownHosts known;
  bool asked = false;
  for (const std::string& bytes : *lines) {
    const std::wstring line = FromAnsi(bytes);
    if (!IsActiveHostsLine(line) || IsLocalhostLine(line) || known.Knows(line)) continue;
    state.CurrentItemPath = path;
    const AlertAnswer answer = context.presenter.PresentHostEntry({line, path});
    known.Forget();
    asked = true;
    if (answer == AlertAnswer::Deny) {
      state.DeniedHosts.push_back(line);
      AppendApprovalLine(kDeniedHost + line);
    } else {
      AppendApprovalLine(kApprovedHost + line);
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
