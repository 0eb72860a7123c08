#pragma once
// What the scanners' approval-list searches answer: the number of the first line that settles an
// entry (or kNoLine), and what that line says about the entry.

#include <cstddef>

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

}  // namespace kelvo
