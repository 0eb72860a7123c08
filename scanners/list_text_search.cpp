#include "scanners/list_text_search.h"

#include <algorithm>

namespace kelvo {
namespace {

// Ends every text inside the automaton, so that no match runs from one text into the next. A
// noncharacter: no code page conversion produces it, and a text that holds it anyway is kept
// aside and searched directly.
constexpr wchar_t kSeparator = 0xFFFF;

}  // namespace

TextsContaining::TextsContaining() { states_.emplace_back(); }

void TextsContaining::Add(std::wstring_view text, size_t line) {
  first_any_ = std::min(first_any_, line);
  if (text.find(kSeparator) != std::wstring_view::npos) {
    odd_.emplace_back(std::wstring(text), line);
    return;
  }
  for (const wchar_t c : text) Extend(c, line);
  Extend(kSeparator, kNoLine);
  settled_ = false;
}

// The usual online construction; each new state ends at one position of one text.
void TextsContaining::Extend(wchar_t c, size_t line) {
  const int current = static_cast<int>(states_.size());
  states_.push_back({states_[last_].length + 1, -1, line, {}});
  int p = last_;
  while (p != -1 && !states_[p].next.count(c)) {
    states_[p].next[c] = current;
    p = states_[p].link;
  }
  if (p == -1) {
    states_[current].link = 0;
  } else {
    const int q = states_[p].next[c];
    if (states_[p].length + 1 == states_[q].length) {
      states_[current].link = q;
    } else {
      const int clone = static_cast<int>(states_.size());
      State copy = states_[q];
      copy.length = states_[p].length + 1;
      copy.first_line = kNoLine;
      states_.push_back(std::move(copy));
      while (p != -1) {
        const auto edge = states_[p].next.find(c);
        if (edge == states_[p].next.end() || edge->second != q) break;
        edge->second = clone;
        p = states_[p].link;
      }
      states_[q].link = clone;
      states_[current].link = clone;
    }
  }
  last_ = current;
}

// A state's texts are those of every state whose suffix link leads to it: pass the lowest line
// up the links, longest states first.
void TextsContaining::Settle() const {
  if (settled_) return;
  std::vector<int> order(states_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return states_[a].length > states_[b].length; });
  for (const int s : order) {
    const int link = states_[s].link;
    if (link >= 0) states_[link].first_line = std::min(states_[link].first_line, states_[s].first_line);
  }
  settled_ = true;
}

size_t TextsContaining::First(std::wstring_view query) const {
  if (query.empty()) return first_any_;
  size_t first = kNoLine;
  for (const auto& [text, line] : odd_) {
    if (line < first && std::wstring_view(text).find(query) != std::wstring_view::npos) first = line;
  }
  if (query.find(kSeparator) != std::wstring_view::npos) return first;
  Settle();
  int s = 0;
  for (const wchar_t c : query) {
    const auto edge = states_[s].next.find(c);
    if (edge == states_[s].next.end()) return first;
    s = edge->second;
  }
  return std::min(first, states_[s].first_line);
}

TextsContainedIn::TextsContainedIn() { nodes_.emplace_back(); }

uint32_t TextsContainedIn::Next(uint32_t node, wchar_t c) const {
  const Node& n = nodes_[node];
  if (n.child != 0 && n.key == c) return n.child;
  if (!n.more) return 0;
  const auto edge = edges_.find(EdgeKey(node, c));
  return edge == edges_.end() ? 0 : edge->second;
}

void TextsContainedIn::Add(std::wstring_view text, size_t line) {
  uint32_t node = 0;
  for (const wchar_t c : text) {
    uint32_t child = Next(node, c);
    if (child == 0) {
      child = static_cast<uint32_t>(nodes_.size());
      nodes_.emplace_back();
      Node& parent = nodes_[node];
      if (parent.child == 0) {
        parent.child = child;
        parent.key = c;
      } else {
        parent.more = true;
        edges_.emplace(EdgeKey(node, c), child);
        more_children_[node].emplace_back(c, child);
      }
    }
    node = child;
  }
  const uint32_t number = line < UINT32_MAX ? static_cast<uint32_t>(line) : UINT32_MAX;
  nodes_[node].own_line = std::min(nodes_[node].own_line, number);
  settled_ = false;
}

// Failure links breadth first, so that every node's suffix node is complete before the node
// itself; each node's best line is its own or that of its failure node.
void TextsContainedIn::Settle() const {
  if (settled_) return;
  std::vector<uint32_t> queue{0};
  for (size_t i = 0; i < queue.size(); ++i) {
    const uint32_t node = queue[i];
    Node& n = nodes_[node];
    n.best_line = node == 0 ? n.own_line : std::min(n.own_line, nodes_[n.fail].best_line);
    const auto settle_child = [&](wchar_t c, uint32_t child) {
      uint32_t fail = node == 0 ? 0 : nodes_[node].fail;
      while (fail != 0 && Next(fail, c) == 0) fail = nodes_[fail].fail;
      const uint32_t target = Next(fail, c);
      nodes_[child].fail = target == child ? 0 : target;
      queue.push_back(child);
    };
    if (n.child != 0) settle_child(n.key, n.child);
    if (n.more) {
      for (const auto& [c, child] : more_children_.at(node)) settle_child(c, child);
    }
  }
  settled_ = true;
}

size_t TextsContainedIn::First(std::wstring_view query) const {
  Settle();
  uint32_t first = nodes_[0].best_line;
  uint32_t node = 0;
  for (const wchar_t c : query) {
    uint32_t next = Next(node, c);
    while (next == 0 && node != 0) {
      node = nodes_[node].fail;
      next = Next(node, c);
    }
    node = next;
    first = std::min(first, nodes_[node].best_line);
  }
  return first == UINT32_MAX ? kNoLine : first;
}

}  // namespace kelvo
