#include "scanners/registry_list_match.h"

#include <algorithm>

#include "platform/text.h"
#include "trust/approval_list.h"

namespace kelvo {
namespace {

constexpr size_t kNone = std::wstring::npos;
constexpr wchar_t kDisabledSuffix[] = L"_kvdisabled";

// The entry text of a command without its disabling "-".
std::wstring CommandEntryText(const std::wstring& command) {
  std::wstring text = ContainsNoCase(command, L"rundll32") ? command.substr(std::min<size_t>(8, command.size()))
                                                           : command;
  return ReplaceAll(Trim(text), kDisabledSuffix, L"");
}

// A blocking line compared the way the value's entry text is derived, so that a blocked
// "rundll32" command (recorded whole by Deny) meets the value's shortened entry text.
std::wstring ComparableBlockingLine(const std::wstring& line) {
  const std::wstring rest = line.substr(1);
  return ContainsNoCase(rest, L"rundll32") ? L"-" + CommandEntryText(rest) : line;
}

bool StartsWithDash(const std::wstring& text) { return !text.empty() && text[0] == L'-'; }

}  // namespace

std::wstring RegistryEntryText(const std::wstring& stored) {
  const std::wstring text = Trim(stored);
  if (StartsWithDash(text)) return L"-" + CommandEntryText(text.substr(1));
  return CommandEntryText(text);
}

void RegistryListIndex::TextIndex::Add(std::wstring text, size_t line) {
  if (!first_line.emplace(text, line).second) return;  // an earlier line has it already
  if (std::find(lengths.begin(), lengths.end(), text.size()) == lengths.end()) {
    lengths.push_back(text.size());
  }
}

size_t RegistryListIndex::TextIndex::FirstContainedIn(const std::wstring& haystack) const {
  size_t first = kNone;
  std::wstring window;
  for (const size_t length : lengths) {
    if (length > haystack.size()) continue;
    for (size_t start = 0; start + length <= haystack.size(); ++start) {
      window.assign(haystack, start, length);
      const auto hit = first_line.find(window);
      if (hit != first_line.end()) first = std::min(first, hit->second);
      if (length == 0) break;
    }
  }
  return first;
}

RegistryListIndex::RegistryListIndex(const std::vector<std::wstring>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::wstring lower = ToLower(lines[i]);
    const std::wstring trimmed = Trim(lower);
    if (trimmed.empty()) continue;  // blank lines never match
    trimmed_.Add(trimmed, i);
    if (lower.size() < 2) continue;
    if (StartsWithDash(lower)) {
      const std::wstring blocking = ComparableBlockingLine(lower);
      blocked_remainders_.Add(Trim(blocking.substr(1)), i);
      blocking_lines_.push_back({i, blocking});
    } else {
      approving_.Add(lower, i);
      approving_lines_.push_back({i, lower});
    }
  }
}

ListVerdict RegistryListIndex::Match(const std::wstring& entry_text) const {
  const std::wstring d = ToLower(entry_text);
  if (!StartsWithDash(d)) {
    // Approved: a line that the value's text contains. Blocked but enabled: a blocking line that
    // contains the text, or whose remainder the text contains.
    const size_t approved = trimmed_.FirstContainedIn(d);
    size_t blocked = kNone;
    for (const Line& line : blocking_lines_) {
      if (line.index >= std::min(approved, blocked)) break;
      if (Contains(line.text, d) || Contains(d, std::wstring_view(line.text).substr(1))) {
        blocked = line.index;
      }
    }
    if (blocked < approved) return ListVerdict::BlockedEnabled;
    return approved != kNone ? ListVerdict::Approved : ListVerdict::None;
  }
  // Disabled: an approving line and the text without its "-" contain one another (enable it
  // again), or the text contains a blocking line's remainder (it stays disabled).
  const std::wstring enabled = d.substr(1);
  size_t approved = approving_.FirstContainedIn(enabled);
  for (const Line& line : approving_lines_) {
    if (line.index >= approved) break;
    if (Contains(line.text, enabled)) approved = line.index;
  }
  const size_t blocked = blocked_remainders_.FirstContainedIn(d);
  if (approved == kNone && blocked == kNone) return ListVerdict::None;
  return approved < blocked ? ListVerdict::ApprovedDisabled : ListVerdict::Blocked;
}

std::shared_ptr<const RegistryListIndex> RegistryListIndex::ForCurrentList() {
  static std::shared_ptr<const std::vector<std::wstring>> indexed_lines;
  static std::shared_ptr<const RegistryListIndex> index;
  auto lines = ReadApprovalLines();
  if (!index || lines != indexed_lines) {
    index = std::make_shared<const RegistryListIndex>(*lines);
    indexed_lines = std::move(lines);
  }
  return index;
}

}  // namespace kelvo
