#pragma once
// How the registry value scanner finds the first approval-list line that settles a value.
//
// For every value the list is searched from its start, and the first line that settles the
// value decides what happens to it. Comparing every value with every line would make a pass
// over N values and an N-line list cost N x N; instead the lines are indexed once per version
// of the list, so that the usual case (a line that is contained in the value's text) costs a
// single pass over the value's text, whatever the length of the list or of the value.

#include <cstddef>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
  // Texts mapped to the first line that has them, all searched for at once: one pass over a
  // value finds which of them it contains, whatever their number and lengths (an Aho-Corasick
  // automaton over the texts).
  class TextIndex {
   public:
    TextIndex();
    void Add(const std::wstring& text, size_t line);
    // Completes the index once every text is added; Add may not be called after it.
    void Build();
    // The first line whose text occurs inside `haystack`; npos when none does.
    size_t FirstContainedIn(std::wstring_view haystack) const;

   private:
    // Most nodes have one child (the rest of a line): it is kept in the node itself, and only
    // further children go to the shared table, so a long line is a plain run of nodes.
    struct Node {
      uint32_t fail = 0;   // the node of the longest proper suffix that is a node too
      uint32_t first;      // the first line among the texts that end here (or at a suffix)
      uint32_t child = 0;  // the first child, by `key`
      wchar_t key = 0;
      bool more = false;   // further children are in `edges_`
    };
    static uint64_t EdgeKey(uint32_t node, wchar_t c) {
      return (static_cast<uint64_t>(node) << 16) | static_cast<uint16_t>(c);
    }
    uint32_t Next(uint32_t node, wchar_t c) const;  // the child by c, or 0 when there is none
    void AddChild(uint32_t node, wchar_t c, uint32_t child);

    std::vector<Node> nodes_;
    std::unordered_map<uint64_t, uint32_t> edges_;
    // The children beyond the first of each node, for Build only.
    std::unordered_map<uint32_t, std::vector<std::pair<wchar_t, uint32_t>>> more_children_;
  };
  struct Line {
    size_t index;
    std::wstring text;  // lower case
  };

  TextIndex trimmed_;             // every non-blank line, trimmed
  TextIndex approving_;           // approving lines of 2 characters or more, as they stand
  TextIndex blocked_remainders_;  // blocking lines without their "-", trimmed
  TextIndex blocking_remainders_;  // blocking lines without their "-", as they stand
  std::vector<Line> approving_lines_;
  std::vector<Line> blocking_lines_;
};

}  // namespace kelvo
