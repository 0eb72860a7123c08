#pragma once
// How the registry value scanner finds the first approval-list line that settles a value.
//
// For every value the list is searched from its start, and the first line that settles the
// value decides what happens to it. Comparing every value with every line would make a pass
// over N values and an N-line list cost N x N; instead the lines are indexed once per version
// of the list, so that the usual case (a line that is contained in the value's text) costs a
// few hash lookups per value, whatever the length of the list.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvo {

// The entry text of a stored registry value: "rundll32" commands lose their first eight
// characters, blanks around are removed and "_kvdisabled" goes. A value disabled by a leading
// "-" keeps that "-" in front, for rundll32 commands too.
std::wstring RegistryEntryText(const std::wstring& stored);

// What the first settling line of the list says about a value.
enum class ListVerdict {
  None,              // no line settles the value
  Approved,          // an approving line matches the enabled value
  ApprovedDisabled,  // an approving line matches a disabled value: enable it again
  BlockedEnabled,    // a blocking line matches an enabled value: disable it again
  Blocked,           // a blocking line matches the disabled value
};

class RegistryListIndex {
 public:
  explicit RegistryListIndex(const std::vector<std::wstring>& lines);

  // The verdict of the first line (in file order) that settles `entry_text`.
  ListVerdict Match(const std::wstring& entry_text) const;

  // The index for the approval list as it is now; rebuilt only when the list changed.
  static std::shared_ptr<const RegistryListIndex> ForCurrentList();

 private:
  // Texts mapped to the first line that has them, with the lengths that occur, so that the
  // texts contained in a value are found by sliding a window of each length over it.
  struct TextIndex {
    std::unordered_map<std::wstring, size_t> first_line;
    std::vector<size_t> lengths;
    void Add(std::wstring text, size_t line);
    // The first line whose text occurs inside `haystack`; npos when none does.
    size_t FirstContainedIn(const std::wstring& haystack) const;
  };
  struct Line {
    size_t index;
    std::wstring text;  // lower case
  };

  TextIndex trimmed_;             // every non-blank line, trimmed
  TextIndex approving_;           // approving lines of 2 characters or more, as they stand
  TextIndex blocked_remainders_;  // blocking lines without their "-", trimmed
  std::vector<Line> approving_lines_;
  std::vector<Line> blocking_lines_;
};

}  // namespace kelvo
