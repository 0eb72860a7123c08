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

// Line numbers are kept in 32 bits; a list of four billion lines is no list a reader gets.
constexpr uint32_t kNoLine = UINT32_MAX;

RegistryListIndex::TextIndex::TextIndex() : nodes_{Node{0, kNoLine}} {}

uint32_t RegistryListIndex::TextIndex::Next(uint32_t node, wchar_t c) const {
  const Node& n = nodes_[node];
  if (n.child != 0 && n.key == c) return n.child;
  if (!n.more) return 0;
  const auto edge = edges_.find(EdgeKey(node, c));
  return edge == edges_.end() ? 0 : edge->second;
}

void RegistryListIndex::TextIndex::AddChild(uint32_t node, wchar_t c, uint32_t child) {
  Node& n = nodes_[node];
  if (n.child == 0) {
    n.child = child;
    n.key = c;
  } else {
    n.more = true;
    edges_.emplace(EdgeKey(node, c), child);
    more_children_[node].emplace_back(c, child);
  }
}

void RegistryListIndex::TextIndex::Add(const std::wstring& text, size_t line) {
  uint32_t node = 0;
  for (const wchar_t c : text) {
    uint32_t child = Next(node, c);
    if (child == 0) {
      child = static_cast<uint32_t>(nodes_.size());
      nodes_.push_back(Node{0, kNoLine});
      AddChild(node, c, child);
    }
    node = child;
  }
  const uint32_t number = line < kNoLine ? static_cast<uint32_t>(line) : kNoLine;
  nodes_[node].first = std::min(nodes_[node].first, number);
}

void RegistryListIndex::TextIndex::Build() {
  // Breadth first, so that every node's suffix node is complete before the node itself.
  std::vector<std::pair<wchar_t, uint32_t>> children;
  const auto children_of = [&](uint32_t node) -> const std::vector<std::pair<wchar_t, uint32_t>>& {
    children.clear();
    if (nodes_[node].child != 0) children.emplace_back(nodes_[node].key, nodes_[node].child);
    if (const auto more = more_children_.find(node); more != more_children_.end()) {
      children.insert(children.end(), more->second.begin(), more->second.end());
    }
    return children;
  };
  std::vector<uint32_t> queue;
  for (const auto& [c, child] : children_of(0)) queue.push_back(child);
  for (size_t i = 0; i < queue.size(); ++i) {
    const uint32_t node = queue[i];
    nodes_[node].first = std::min(nodes_[node].first, nodes_[nodes_[node].fail].first);
    for (const auto& [c, child] : children_of(node)) {
      uint32_t fail = nodes_[node].fail;
      while (fail != 0 && Next(fail, c) == 0) fail = nodes_[fail].fail;
      const uint32_t target = Next(fail, c);
      nodes_[child].fail = target == child ? 0 : target;
      queue.push_back(child);
    }
  }
  more_children_.clear();
}

size_t RegistryListIndex::TextIndex::FirstContainedIn(std::wstring_view haystack) const {
  uint32_t first = nodes_[0].first;  // an empty text is inside every text
  uint32_t node = 0;
  for (const wchar_t c : haystack) {
    uint32_t next = Next(node, c);
    while (next == 0 && node != 0) {
      node = nodes_[node].fail;
      next = Next(node, c);
    }
    node = next;
    first = std::min(first, nodes_[node].first);
  }
  return first == kNoLine ? kNone : first;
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
  trimmed_.Build();
  approving_.Build();
  blocked_remainders_.Build();
  blocking_remainders_.Build();
}

ListVerdict RegistryListIndex::Match(const std::wstring& entry_text) const {
  const std::wstring d = ToLower(entry_text);
  if (!StartsWithDash(d)) {
    // Approved: a line that the value's text contains. Blocked but enabled: a blocking line that
    // contains the text, or whose remainder the text contains.
    const size_t approved = trimmed_.FirstContainedIn(d);
    size_t blocked = blocking_remainders_.FirstContainedIn(d);
    for (const Line& line : blocking_lines_) {
      if (line.index >= std::min(approved, blocked)) break;
      if (Contains(line.text, d)) blocked = line.index;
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
