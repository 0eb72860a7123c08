#pragma once
// Substring searches over the lines of the approval list, for scanners that must find the first
// line (in file order) standing in a "contains" relation to an entry's text. A pass checks every
// entry against the list; comparing each entry with each line would make a pass over N entries
// and an N-line list cost N x N. These indexes are built once per reading of the list and answer
// in time that grows with the length of the entry's text, not with the number of lines.
//
// Texts are added with the number of the line they come from; every search answers the lowest
// number among the texts that qualify, or kNoLine.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scanners/list_verdict.h"
#include "trust/approval_list.h"

namespace kelvo {

// Texts that contain the query (a suffix automaton over all texts).
class TextsContaining {
 public:
  TextsContaining();
  void Add(std::wstring_view text, size_t line);
  // The first line whose text contains `query` (an empty query is in every text).
  size_t First(std::wstring_view query) const;

 private:
  struct State {
    size_t length = 0;
    int link = -1;
    size_t first_line = kNoLine;
    std::map<wchar_t, int> next;
  };
  void Extend(wchar_t c, size_t line);
  void Settle() const;

  mutable std::vector<State> states_;
  int last_ = 0;
  size_t first_any_ = kNoLine;
  mutable bool settled_ = true;
  std::vector<std::pair<std::wstring, size_t>> odd_;  // texts holding the separator
};

// Texts that the query contains (an Aho-Corasick automaton over all texts): one pass over the
// query finds which of them it contains, whatever their number and lengths.
class TextsContainedIn {
 public:
  TextsContainedIn();
  void Add(std::wstring_view text, size_t line);
  // The first line whose text occurs inside `query` (an empty text is inside every query).
  size_t First(std::wstring_view query) const;

 private:
  // Most nodes have one child (the rest of a line): it is kept in the node itself, and only
  // further children go to the shared table, so a long line is a plain run of small nodes. Line
  // numbers are kept in 32 bits; a list of four billion lines is no list a reader gets.
  struct Node {
    uint32_t fail = 0;                 // the node of the longest proper suffix that is a node too
    uint32_t child = 0;                // the first child, by `key`
    uint32_t own_line = UINT32_MAX;    // a text ending exactly here
    uint32_t best_line = UINT32_MAX;   // the lowest line of any text ending here or at a suffix
    wchar_t key = 0;
    bool more = false;                 // further children are in `edges_`
  };
  static uint64_t EdgeKey(uint32_t node, wchar_t c) {
    return (static_cast<uint64_t>(node) << 16) | static_cast<uint16_t>(c);
  }
  uint32_t Next(uint32_t node, wchar_t c) const;  // the child by c, or 0 when there is none
  void Settle() const;

  mutable std::vector<Node> nodes_;
  std::unordered_map<uint64_t, uint32_t> edges_;
  // The children beyond the first of each node, in the order they came: what Settle walks.
  std::unordered_map<uint32_t, std::vector<std::pair<wchar_t, uint32_t>>> more_children_;
  mutable bool settled_ = true;
};

// Texts equal to the query.
class TextsEqual {
 public:
  void Add(std::wstring_view text, size_t line) { first_.emplace(std::wstring(text), line); }
  size_t First(const std::wstring& query) const {
    const auto found = first_.find(query);
    return found == first_.end() ? kNoLine : found->second;
  }

 private:
  std::unordered_map<std::wstring, size_t> first_;  // texts are added in line order
};

// The index `Index` (built from the list's lines) of the approval list as it is now; built again
// only when the list has changed since the last call.
template <typename Index>
std::shared_ptr<const Index> IndexOfCurrentList() {
  static std::shared_ptr<const std::vector<std::wstring>> indexed_lines;
  static std::shared_ptr<const Index> index;
  auto lines = ReadApprovalLines();
  if (!index || lines != indexed_lines) {
    index = std::make_shared<const Index>(*lines);
    indexed_lines = std::move(lines);
  }
  return index;
}

}  // namespace kelvo
