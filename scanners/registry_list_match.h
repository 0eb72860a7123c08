#pragma once
// How the registry value scanner finds the first approval-list line that settles a value.
//
// For every value the list is searched from its start, and the first line that settles the
// value decides what happens to it. Comparing every value with every line would make a pass
// over N values and an N-line list cost N x N; instead the lines are indexed once per version
// of the list, so that the usual case (a line that is contained in the value's text) costs a
// single pass over the value's text, whatever the length of the list or of the value.

#include <string>
#include <vector>

#include "scanners/list_text_search.h"
#include "scanners/list_verdict.h"

namespace kelvo {

// The entry text of a stored registry value: "rundll32" commands lose their first eight
// characters, blanks around are removed and "_kvdisabled" goes. A value disabled by a leading
// "-" keeps that "-" in front, for rundll32 commands too.
std::wstring RegistryEntryText(const std::wstring& stored);

class RegistryListIndex {
 public:
  explicit RegistryListIndex(const std::vector<std::wstring>& lines);

  // The verdict of the first line (in file order) that settles `entry_text`.
  ListVerdict Match(const std::wstring& entry_text) const;

 private:
  struct Line {
    size_t index;
    std::wstring text;  // lower case
  };

  TextsContainedIn trimmed_;             // every non-blank line, trimmed
  TextsContainedIn approving_;           // approving lines of 2 characters or more, as they stand
  TextsContainedIn blocked_remainders_;  // blocking lines without their "-", trimmed
  TextsContainedIn blocking_remainders_;  // blocking lines without their "-", as they stand
  std::vector<Line> approving_lines_;
  std::vector<Line> blocking_lines_;
};

}  // namespace kelvo
