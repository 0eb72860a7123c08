/*
 * Tests for the wide-string helpers: trimming that touches only spaces, plain and case-blind
 * replacement, case folding of letters outside ASCII (as in user and folder names), an ANSI round
 * trip, and eight-digit hex formatting.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(Text, TrimRemovesSpacesOnly) {
  // Only spaces are trimmed: the trailing space goes, but the tab before it stays, so "  a b \t "
  // becomes "a b \t".
  EXPECT_EQ(Trim(L"  a b \t "), L"a b \t");
  EXPECT_EQ(Trim(L"   "), L"");
  // TrimLeft leaves the trailing space in place.
  EXPECT_EQ(TrimLeft(L"  x "), L"x ");
}

TEST(Text, ReplaceAllNoCaseKeepsTheRest) {
  // Both spellings match the upper-case pattern, so both are replaced.
  EXPECT_EQ(ReplaceAllNoCase(L"hkey_users\\HKEY_Users", L"HKEY_USERS", L"HKUS"), L"HKUS\\HKUS");
  // Replaced text is not searched again: "a--b--" gives "a-b-", not "a-b-" run a second time.
  EXPECT_EQ(ReplaceAll(L"a--b--", L"--", L"-"), L"a-b-");
}

TEST(Text, CaseFoldingCoversLettersBeyondAscii) {
  // User and folder names are not plain ASCII everywhere: "\u00C9lodie" is a user name too.
  EXPECT_EQ(ToLower(L"C:\\Users\\\u00C9LODIE\\\u00C4\u00D6\u00DC.EXE"),
            L"c:\\users\\\u00E9lodie\\\u00E4\u00F6\u00FC.exe");
  EXPECT_EQ(ToUpper(L"hkcu\u00E9"), L"HKCU\u00C9");
  EXPECT_TRUE(ContainsNoCase(L"C:\\Users\\\u00C9lodie\\Start Menu\\x.lnk", L"\\users\\\u00E9LODIE\\"));
  EXPECT_TRUE(EqualsNoCase(L"\u00C9.exe", L"\u00E9.EXE"));
  EXPECT_FALSE(EqualsNoCase(L"a.exe", L"a.ex"));
  // The pattern matches the upper- and lower-case accented letter alike, so both become "e".
  EXPECT_EQ(ReplaceAllNoCase(L"\u00C9x\u00E9", L"\u00E9", L"e"), L"exe");
}

TEST(Text, AnsiRoundTrip) {
  EXPECT_EQ(FromAnsi(ToAnsi(L"C:\\Tools\\upd.exe /min")), L"C:\\Tools\\upd.exe /min");
  // Hex8 pads to eight upper-case digits: 0x1234AB becomes "001234AB".
  EXPECT_EQ(Hex8(0x1234ABu), L"001234AB");
}

}  // namespace
}  // namespace kelvo
