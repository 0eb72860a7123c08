// The indexed list match of the registry scanner against the four list tests applied line by
// line, on lists and values whose texts overlap in every way a short alphabet allows.

#include "scanners/registry_list_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text.h"

namespace kelvo {
namespace {

// The list tests, one line after the other: the first line that settles the value decides.
ListVerdict MatchLineByLine(const std::vector<std::wstring>& lines, const std::wstring& entry) {
  const std::wstring d = ToLower(entry);
  const bool disabled = StartsWith(d, L"-");
  const std::wstring rest = disabled ? d.substr(1) : d;
  for (const std::wstring& line : lines) {
    const std::wstring l = ToLower(line);
    const std::wstring t = Trim(l);
    if (t.empty()) continue;
    if (!disabled && Contains(d, t)) return ListVerdict::Approved;
    if (l.size() < 2) continue;
    const bool blocking = StartsWith(l, L"-");
    const std::wstring l_rest = l.substr(1);
    if (disabled && !blocking && (Contains(l, rest) || Contains(rest, l))) {
      return ListVerdict::ApprovedDisabled;
    }
    if (!disabled && blocking && (Contains(l, d) || Contains(d, l_rest))) {
      return ListVerdict::BlockedEnabled;
    }
    if (disabled && blocking && (Contains(d, Trim(l_rest)) || d == t)) return ListVerdict::Blocked;
  }
  return ListVerdict::None;
}

std::wstring RandomText(std::mt19937& random, size_t longest) {
  static constexpr wchar_t kAlphabet[] = L"abcAB -x";
  std::uniform_int_distribution<size_t> length(0, longest);
  std::uniform_int_distribution<size_t> pick(0, std::size(kAlphabet) - 2);
  std::wstring text(length(random), L' ');
  for (wchar_t& c : text) c = kAlphabet[pick(random)];
  return text;
}

TEST(RegistryListIndex, DecidesAsTheLineByLineTestsDo) {
  std::mt19937 random(14);
  for (int list = 0; list < 300; ++list) {
    std::vector<std::wstring> lines;
    for (size_t n = std::uniform_int_distribution<size_t>(1, 8)(random); n > 0; --n) {
      lines.push_back(RandomText(random, 6));
    }
    const RegistryListIndex index(lines);
    for (int value = 0; value < 200; ++value) {
      const std::wstring entry = Trim(RandomText(random, 10));
      if (entry.empty()) continue;
      ASSERT_EQ(index.Match(entry), MatchLineByLine(lines, entry))
          << "value [" << ToAnsi(entry) << "] list " << testing::PrintToString(lines);
    }
  }
}

}  // namespace
}  // namespace kelvo
