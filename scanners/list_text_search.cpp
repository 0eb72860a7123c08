#include "scanners/list_text_search.h"

#include <algorithm>
#include <deque>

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

void TextsContainedIn::Add(std::wstring_view text, size_t line) {
  int node = 0;
  for (const wchar_t c : text) {
    const auto edge = nodes_[node].next.find(c);
    if (edge != nodes_[node].next.end()) {
      node = edge->second;
      continue;
    }
    const int added = static_cast<int>(nodes_.size());
    nodes_[node].next.emplace(c, added);
    nodes_.emplace_back();
    node = added;
  }
  nodes_[node].own_line = std::min(nodes_[node].own_line, line);
  settled_ = false;
}

// Failure links breadth first; each node's best line is its own or that of its failure node.
void TextsContainedIn::Settle() const {
  if (settled_) return;
  nodes_[0].best_line = nodes_[0].own_line;
  std::deque<int> queue;
  for (const auto& [c, child] : nodes_[0].next) {
    nodes_[child].fail = 0;
    queue.push_back(child);
  }
  while (!queue.empty()) {
    const int u = queue.front();
    queue.pop_front();
    nodes_[u].best_line = std::min(nodes_[u].own_line, nodes_[nodes_[u].fail].best_line);
    for (const auto& [c, v] : nodes_[u].next) {
      int f = nodes_[u].fail;
      while (f != 0 && !nodes_[f].next.count(c)) f = nodes_[f].fail;
      const auto edge = nodes_[f].next.find(c);
      nodes_[v].fail = edge != nodes_[f].next.end() && edge->second != v ? edge->second : 0;
      queue.push_back(v);
    }
  }
  settled_ = true;
}

size_t TextsContainedIn::First(std::wstring_view query) const {
  Settle();
  size_t first = nodes_[0].best_line;
  int s = 0;
  for (const wchar_t c : query) {
    while (s != 0 && !nodes_[s].next.count(c)) s = nodes_[s].fail;
    const auto edge = nodes_[s].next.find(c);
    if (edge != nodes_[s].next.end()) s = edge->second;
    first = std::min(first, nodes_[s].best_line);
  }
  return first;
}

}  // namespace kelvo
