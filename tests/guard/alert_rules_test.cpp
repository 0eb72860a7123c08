// The alert's text rules on their own: the denied form, the shown path, the program name from
// a version record, and the byte searches for a task's program and a shortcut's target.

#include <gtest/gtest.h>

#include <string>

#include "guard/new_program_alert.h"

namespace kelvo {
namespace {

// Each case traces the rule: six dashes lose two pairs to leave "--", which already starts with a
// dash and so gets no new mark, while "---" loses one pair to "-" and also stays unmarked; an
// empty text only gains the mark.
TEST(AlertRules, DeniedFormDropsTwoDoubleDashesThenMarksOnce) {
  const struct {
    const wchar_t* text;
    const wchar_t* denied;
  } cases[] = {
      {L"C:\\x.exe", L"-C:\\x.exe"},     {L"-C:\\x.exe", L"-C:\\x.exe"},
      {L"--C:\\x.exe", L"-C:\\x.exe"},   {L"---C:\\x.exe", L"-C:\\x.exe"},
      {L"----C:\\x.exe", L"-C:\\x.exe"}, {L"------C:\\x.exe", L"--C:\\x.exe"},
      {L"", L"-"},
  };
  for (const auto& c : cases) EXPECT_EQ(DeniedForm(c.text), c.denied) << c.text;
}

TEST(AlertRules, ShownPathIsCutFrom55Characters) {
  // Three characters of drive and backslash, 47 letters and ".exe" make 54, one short of the cut.
  const std::wstring p54 = L"C:\\" + std::wstring(47, L'a') + L".exe";
  ASSERT_EQ(p54.size(), 54u);
  const std::wstring p55 = p54 + L"x";
  EXPECT_EQ(CutPathForDisplay(p54), p54);
  // From 55 characters on, the first 55 are kept and " . . ." is added, so the extra "yz" is
  // dropped.
  EXPECT_EQ(CutPathForDisplay(p55), p55 + L" . . .");
  EXPECT_EQ(CutPathForDisplay(p55 + L"yz"), p55 + L" . . .");
  // The startup abbreviation leaves a path under 55 characters as it is.
  EXPECT_EQ(AbbreviateStartupPathForDisplay(p54), p54);
}

TEST(AlertRules, StartupFolderPathIsAbbreviatedOnlyWhileStillLong) {
  const struct {
    const wchar_t* path;
    const wchar_t* shown;
  } cases[] = {
      // 69 characters: the first step brings it under 55, the others do not apply.
      {L"C:\\Documents and Settings\\ann\\Start Menu\\Programs\\Startup\\Updater.lnk",
       L"C:\\Documents and Settings\\ann\\ . . .\\Updater.lnk"},
      // 101 characters: both abbreviations, and still cut.
      {L"C:\\Documents and Settings\\Administrator\\Start Menu\\Programs\\Startup\\Some Longer "
       L"Program Name Here.lnk",
       L"C:\\Doc . . .\\Administrator\\ . . .\\Some Longer Program N . . ."},
      // Under 55 characters nothing is replaced.
      {L"C:\\Start Menu\\Programs\\Startup\\a.lnk", L"C:\\Start Menu\\Programs\\Startup\\a.lnk"},
      // The replacements match case exactly.
      {L"C:\\documents and settings\\someone\\start menu\\programs\\startup\\b.lnk",
       L"C:\\documents and settings\\someone\\start menu\\programs\\s . . ."},
  };
  // The second case shows that the 55-character cut still applies after both abbreviations have
  // been made.
  for (const auto& c : cases) EXPECT_EQ(AbbreviateStartupPathForDisplay(c.path), c.shown) << c.path;
}

TEST(AlertRules, ProgramNameFallsBackToTheUpperCasedFileName) {
  // Version records that real files rarely give: nothing usable but the file name.
  VersionRecord blank;
  blank.ProductName = L"  ";
  // A name of blanks counts as no name, so the expected "TOOL " is the file name stripped of both
  // endings, upper-cased and followed by a blank.
  EXPECT_EQ(ProgramNameFrom(blank, L"C:\\Tools\\Tool.exe.EXE"), L"TOOL ");
  VersionRecord product_version;
  product_version.FileDescription = L"Agent";
  product_version.ProductVersion = L"4,0";
  // With no product name, the description and the product version are joined by a blank, and the
  // version's comma becomes a full stop.
  EXPECT_EQ(ProgramNameFrom(product_version, L"C:\\a.exe"), L"Agent 4.0");
}

// This gives UTF-16LE only for ASCII text: each character is followed by a zero byte.
std::string Utf16Bytes(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

// A path is found only when a drive letter stands before the colon and a run of four zero bytes
// follows it. Two zero bytes are not enough.
TEST(AlertRules, TaskProgramSearchReadsTheUnicodeDrivePath) {
  const std::string header(70, 'J');
  const std::string path = Utf16Bytes("C:\\Tools\\backup.exe");
  const struct {
    const char* what;
    std::string bytes;
    const wchar_t* found;
  } cases[] = {
      {"path then four zero bytes", header + path + std::string(4, '\0') + "tail",
       L"C:\\Tools\\backup.exe"},
      {"no run of four zero bytes", header + path + std::string(2, '\0') + "x", L""},
      {"no drive letter before the colon", Utf16Bytes(":\\x") + std::string(8, '\0'), L""},
      {"no drive path", header + std::string(20, '\0'), L""},
  };
  for (const auto& c : cases) EXPECT_EQ(TaskProgramFromBytes(c.bytes), c.found) << c.what;
}

// With 199 filler bytes the drive letter lands at offset 199, the 200th byte, and is found. With
// 198 fillers it lands one byte earlier and the search skips it.
TEST(AlertRules, ShortcutTargetSearchStartsAtThe200thByte) {
  // The shortcut target is single-byte text, and a pair of zero bytes ends it.
  const std::string target = std::string("C:\\Tools\\tool.exe") + std::string(2, '\0');
  const struct {
    const char* what;
    std::string bytes;
    const wchar_t* found;
  } cases[] = {
      {"drive letter is the 200th byte", std::string(199, 'L') + target + "rest",
       L"C:\\Tools\\tool.exe"},
      {"drive letter before the 200th byte", std::string(198, 'L') + target + "rest", L""},
      {"path only in the skipped part", target + std::string(300, 'L'), L""},
      {"no pair of zero bytes", std::string(220, 'L') + "C:\\a\\b.exe" + std::string(1, '\0') + "x",
       L""},
      {"file shorter than 200 bytes", std::string(20, 'L') + target, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortcutTargetFromBytes(c.bytes), c.found) << c.what;
}

}  // namespace
}  // namespace kelvo
