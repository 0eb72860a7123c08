/*
 * Checks the three text indexes TextsContaining, TextsContainedIn and TextsEqual: after Add(text,
 * line), First(query) must return the lowest line whose text qualifies, or kNoLine. Random texts
 * from a four-letter alphabet are compared with a brute-force scan. Fixed cases check that texts
 * never join across entries and that odd characters and empty input work.
 */
#include "scanners/list_text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kelvo {
namespace {

// The lowest line whose text stands in `relation` to the query, found by trying every text.
template <typename Relation>
size_t FirstByHand(const std::vector<std::wstring>& texts, const std::vector<size_t>& lines,
                   Relation relation) {
  // Stays kNoLine when no text qualifies; a line replaces it only when lower.
  size_t first = kNoLine;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (relation(texts[i]) && lines[i] < first) first = lines[i];
  }
  return first;
}

// Lengths run from 0 to `max_length` inclusive, so empty texts and queries occur.
std::wstring RandomText(std::mt19937& random, size_t max_length) {
  // A small alphabet makes many texts overlap, repeat and contain one another.
  static constexpr wchar_t kLetters[] = L"ab\\.";
  std::wstring text(random() % (max_length + 1), L' ');
  for (wchar_t& c : text) c = kLetters[random() % 4];
  return text;
}

TEST(ListTextSearch, EverySearchFindsTheLowestLineThatQualifies) {
  // A fixed seed makes every failing round repeat exactly.
  std::mt19937 random(20261216);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::wstring> texts;
    std::vector<size_t> lines;
    TextsContaining containing;
    TextsContainedIn contained;
    TextsEqual equal;
    for (int i = 0; i < 30; ++i) {
      texts.push_back(RandomText(random, 8));
      // Lines are added in file order; a few numbers repeat (one line, several texts).
      lines.push_back(static_cast<size_t>(i - (i % 7 == 3 ? 1 : 0)));
      containing.Add(texts.back(), lines.back());
      contained.Add(texts.back(), lines.back());
      equal.Add(texts.back(), lines.back());
    }
    for (int q = 0; q < 200; ++q) {
      // Queries may be longer than any text, which exercises the contained-in search.
      const std::wstring query = RandomText(random, 10);
      SCOPED_TRACE(query);
      EXPECT_EQ(containing.First(query), FirstByHand(texts, lines, [&](const std::wstring& t) {
                  return t.find(query) != std::wstring::npos;
                }));
      EXPECT_EQ(contained.First(query), FirstByHand(texts, lines, [&](const std::wstring& t) {
                  return query.find(t) != std::wstring::npos;
                }));
      EXPECT_EQ(equal.First(query),
                FirstByHand(texts, lines, [&](const std::wstring& t) { return t == query; }));
    }
  }
}

TEST(ListTextSearch, TextsDoNotRunIntoOneAnotherAndOddCharactersAreFound) {
  TextsContaining containing;
  containing.Add(L"c:\\one", 4);
  containing.Add(L"two.dll", 7);
  containing.Add(std::wstring(L"odd") + wchar_t(0xFFFF) + L"text", 9);
  // "c:\one" followed by "two.dll" must not form "onetwo".
  EXPECT_EQ(containing.First(L"onetwo"), kNoLine) << "no match across two lines";
  EXPECT_EQ(containing.First(L"two"), 7u);
  EXPECT_EQ(containing.First(L"text"), 9u);
  EXPECT_EQ(containing.First(std::wstring(L"d") + wchar_t(0xFFFF)), 9u);
  // The empty query is in every text, so the lowest line, 4, wins.
  EXPECT_EQ(containing.First(L""), 4u);

  TextsContainedIn contained;
  EXPECT_EQ(contained.First(L"anything"), kNoLine);
  contained.Add(L"x.dll", 5);
  contained.Add(L"dll", 8);
  // Both "x.dll" and "dll" lie inside the query; the lower line, 5, is returned. For "y.dll" only
  // "dll" fits, giving 8.
  EXPECT_EQ(contained.First(L"c:\\tools\\x.dll"), 5u);
  EXPECT_EQ(contained.First(L"c:\\tools\\y.dll"), 8u);
}

}  // namespace
}  // namespace kelvo
