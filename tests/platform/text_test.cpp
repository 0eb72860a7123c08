#include "platform/text.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(Text, TrimRemovesSpacesOnly) {
  EXPECT_EQ(Trim(L"  a b \t "), L"a b \t");
  EXPECT_EQ(Trim(L"   "), L"");
  EXPECT_EQ(TrimLeft(L"  x "), L"x ");
}

TEST(Text, ReplaceAllNoCaseKeepsTheRest) {
  EXPECT_EQ(ReplaceAllNoCase(L"hkey_users\\HKEY_Users", L"HKEY_USERS", L"HKUS"), L"HKUS\\HKUS");
  EXPECT_EQ(ReplaceAll(L"a--b--", L"--", L"-"), L"a-b-");
}

TEST(Text, AnsiRoundTrip) {
  EXPECT_EQ(FromAnsi(ToAnsi(L"C:\\Tools\\upd.exe /min")), L"C:\\Tools\\upd.exe /min");
  EXPECT_EQ(Hex8(0x1234ABu), L"001234AB");
}

}  // namespace
}  // namespace kelvo
