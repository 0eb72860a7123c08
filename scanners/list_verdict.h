#pragma once
// What the scanners' approval-list searches answer (the number of the first line that settles an
// entry, or kNoLine, and what that line says about the entry), and how a verdict is carried out
// on the stored text of an entry.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvo {

// No line of the list qualifies.
inline constexpr size_t kNoLine = static_cast<size_t>(-1);

// What the first settling line of the list says about an entry.
enum class ListVerdict {
  None,              // no line settles the entry
  Approved,          // an approving line matches the enabled entry
  ApprovedDisabled,  // an approving line matches a disabled entry: enable it again
  BlockedEnabled,    // a blocking line matches an enabled entry: disable it again
  Blocked,           // a blocking line matches the disabled entry
};

// A text in its disabled form begins with "-".
inline bool StartsWithDash(std::wstring_view text) { return !text.empty() && text[0] == L'-'; }
// A stored text enabled again: the "-" in front of it (after any leading blanks) goes; every
// other character stays, so the command comes back whole.
inline std::wstring EnabledStoredText(std::wstring text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first != std::wstring::npos && text[first] == L'-') text.erase(first, 1);
  return text;
}
// A stored text disabled: "-" before its first non-blank character, nothing else changes.
inline std::wstring DisabledStoredText(std::wstring text) {
  const size_t first = text.find_first_not_of(L' ');
  text.insert(first == std::wstring::npos ? text.size() : first, 1, L'-');
  return text;
}

// Carries out the verdict of the first settling line: `enable` writes the entry back enabled,
// `block` disabled. True when the verdict settles the entry.
template <typename Enable, typename Block>
bool ApplyListVerdict(ListVerdict verdict, Enable enable, Block block) {
  switch (verdict) {
    case ListVerdict::None:
      return false;
    case ListVerdict::ApprovedDisabled:
      enable();
      return true;
    case ListVerdict::BlockedEnabled:
      block();
      return true;
    case ListVerdict::Approved:
    case ListVerdict::Blocked:
      return true;
  }
  return false;
}

}  // namespace kelvo
