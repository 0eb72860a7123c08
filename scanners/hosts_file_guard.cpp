#include "scanners/hosts_file_guard.h"

#include <memory>
#include <unordered_set>

#include "alerts/alert_presenter.h"
#include "platform/path_helpers.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "trust/approval_list.h"

namespace kelvo {

namespace {

constexpr wchar_t kApprovedHost[] = L"Host: ";
constexpr wchar_t kDeniedHost[] = L"-Host: ";
constexpr size_t kShortestDeniedText = 5;

bool IsFieldSeparator(wchar_t c) { return c == L' ' || c == L'\t'; }

// The approval list, trimmed and lower-cased once for each state of the file: a decision
// appended during the run makes the list read again for the next line.
class KnownHosts {
 public:
  bool Knows(std::wstring_view line) {
    if (!ApprovalListPresent()) return false;
    auto lines = ReadApprovalLines();
    if (lines != source_) {
      source_ = std::move(lines);
      lowered_.clear();
      whole_.clear();
      for (const std::wstring& entry : *source_) {
        lowered_.push_back(ToLower(Trim(entry)));
        whole_.insert(lowered_.back());
      }
    }
    // A list line that is the decision on this very line contains it: found without going
    // through the list. Any other line is searched for in every list line.
    const std::wstring wanted = ToLower(Trim(line));
    if (!wanted.empty() && (whole_.count(L"host: " + wanted) != 0 ||
                            whole_.count(L"-host: " + wanted) != 0 || whole_.count(wanted) != 0)) {
      return true;
    }
    return IsKnownHostsLine(line, lowered_);
  }

 private:
  std::shared_ptr<const std::vector<std::wstring>> source_;
  std::vector<std::wstring> lowered_;
  std::unordered_set<std::wstring> whole_;  // the lines of lowered_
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
  const std::wstring trimmed = Trim(line);
  return !trimmed.empty() && trimmed.front() != L'#';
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
  const ApprovalListWalk walk;
  const FolderNamesWalk folder_names;
  KnownHosts known;
  for (const std::string& bytes : *lines) {
    const std::wstring line = FromAnsi(bytes);
    if (!IsActiveHostsLine(line) || IsLocalhostLine(line) || known.Knows(line)) continue;
    state.CurrentItemPath = path;
    const AlertAnswer answer = context.presenter.PresentHostEntry({line, path});
    if (answer == AlertAnswer::Deny) {
      state.DeniedHosts.push_back(line);
      AppendApprovalLine(kDeniedHost + line);
    } else {
      AppendApprovalLine(kApprovedHost + line);
    }
  }

  // Rewrite pass: the file as it is now, denied lines commented out. The temporary file is
  // written completely first; only then is the hosts file replaced, in one step.
  const auto current = ReadByteLines(path);
  if (!current) return;
  const std::string content = RewrittenHostsFile(
      *current, std::vector<std::wstring>(state.DeniedHosts.begin() + 1, state.DeniedHosts.end()));
  if (!WriteFileFlushed(path + L".tmp", content)) return;
  ReplaceFileBytes(path, content);
}

}  // namespace kelvo
