#include "scanners/registry_list_match.h"

#include <algorithm>

#include "platform/text.h"

namespace kelvo {
namespace {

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

}  // namespace

std::wstring RegistryEntryText(const std::wstring& stored) {
  const std::wstring text = Trim(stored);
  if (StartsWithDash(text)) return L"-" + CommandEntryText(text.substr(1));
  return CommandEntryText(text);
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
      blocking_remainders_.Add(blocking.substr(1), i);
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
    const size_t approved = trimmed_.First(d);
    size_t blocked = blocking_remainders_.First(d);
    for (const Line& line : blocking_lines_) {
      if (line.index >= std::min(approved, blocked)) break;
      if (Contains(line.text, d)) blocked = line.index;
    }
    if (blocked < approved) return ListVerdict::BlockedEnabled;
    return approved != kNoLine ? ListVerdict::Approved : ListVerdict::None;
  }
  // Disabled: an approving line and the text without its "-" contain one another (enable it
  // again), or the text contains a blocking line's remainder (it stays disabled).
  const std::wstring enabled = d.substr(1);
  size_t approved = approving_.First(enabled);
  for (const Line& line : approving_lines_) {
    if (line.index >= approved) break;
    if (Contains(line.text, enabled)) approved = line.index;
  }
  const size_t blocked = blocked_remainders_.First(d);
  if (approved == kNoLine && blocked == kNoLine) return ListVerdict::None;
  return approved < blocked ? ListVerdict::ApprovedDisabled : ListVerdict::Blocked;
}

}  // namespace kelvo
