#include "scanners/registry_value_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path_helpers.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_alert_presenter.h"
#include "trust/approval_list.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::PutRegString;
using test::ScratchRegistryKey;
using test::ScriptedAlertPresenter;

constexpr AlertAnswer kApprove = AlertAnswer::Approve;
constexpr AlertAnswer kDeny = AlertAnswer::Deny;

// A Run-type key of the test's own and an approval list the test writes; both put back after.
class RegistryScanTest : public ::testing::Test {
 protected:
  RegistryScanTest()
      : list_(ApprovalListPath()), key_(HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Run") {
    DeleteApprovalList();
  }

  void SetValue(const std::wstring& name, const std::wstring& text) {
    ASSERT_TRUE(PutRegString(key_.Root(), key_.Subkey(), name, text));
  }
  std::wstring Value(const std::wstring& name) {
    return GetRegString(key_.Root(), key_.Subkey(), name).value_or(L"<missing>");
  }
  void WriteList(const std::vector<std::wstring>& lines) {
    ASSERT_TRUE(RewriteApprovalList(lines));
  }
  std::vector<std::wstring> List() { return *ReadApprovalLines(); }

  // One scan of the key (or of one value of it) with the given answers for its alerts.
  std::vector<AlertRequest> Scan(std::initializer_list<AlertAnswer> answers,
                                 const std::wstring& value_name = L"", bool restoring = false) {
    ScriptedAlertPresenter presenter(answers);
    GuardState state;
    if (restoring) state.RestoreMode = L"1";
    GuardContext context{state, presenter};
    ScanRegistryValues(context, key_.Path(), value_name);
    EXPECT_EQ(presenter.Unanswered(), 0u) << "fewer alerts than expected";
    last_path_ = state.CurrentItemPath;
    return presenter.Seen();
  }

  test::SavedFile list_;
  ScratchRegistryKey key_;
  std::wstring last_path_;
};

TEST_F(RegistryScanTest, MissingOrEmptyKeysAndTheDefaultValueRaiseNothing) {
  GuardState state;
  ScriptedAlertPresenter presenter;
  GuardContext context{state, presenter};
  ScanRegistryValues(context, L"HKEY_CURRENT_USER\\Software\\Kelvo Tests\\No Such Key", L"");
  Scan({});
  SetValue(L"", L"C:\\Tools\\default.exe");
  Scan({});
  EXPECT_EQ(Value(L""), L"C:\\Tools\\default.exe");
}

TEST_F(RegistryScanTest, TheFirstSettlingListLineDecidesSilently) {
  const struct {
    const wchar_t* stored;
    std::vector<std::wstring> lines;
    const wchar_t* after;
  } cases[] = {
      {L"C:\\Tools\\x.exe /s", {L"-C:\\Tools\\x.exe /s"}, L"-C:\\Tools\\x.exe /s"},
      {L"-C:\\Tools\\x.exe", {L"C:\\Tools\\x.exe"}, L"C:\\Tools\\x.exe"},
      {L"C:\\Tools\\TOOL.EXE /q", {L"  tool.exe  "}, L"C:\\Tools\\TOOL.EXE /q"},
      {L"-C:\\Tools\\x.exe", {L"-C:\\Tools\\x.exe"}, L"-C:\\Tools\\x.exe"},
      {L"C:\\Tools\\a.exe", {L"", L"   ", L"C:\\Tools\\a.exe", L"-C:\\Tools\\a.exe"},
       L"C:\\Tools\\a.exe"},
      {L"C:\\Tools\\a.exe", {L"-C:\\Tools\\a.exe", L"C:\\Tools\\a.exe"}, L"-C:\\Tools\\a.exe"},
      {L"-C:\\Tools\\a.exe", {L"-C:\\Tools\\a.exe", L"C:\\Tools\\a.exe"}, L"-C:\\Tools\\a.exe"},
      {L"-C:\\Tools\\a.exe", {L"C:\\Tools\\a.exe", L"-C:\\Tools\\a.exe"}, L"C:\\Tools\\a.exe"},
      // A command that runs through rundll32 comes back whole when it is enabled or blocked.
      {L"rundll32.exe C:\\Tools\\x.dll,Run", {L"-rundll32.exe C:\\Tools\\x.dll,Run"},
       L"-rundll32.exe C:\\Tools\\x.dll,Run"},
      {L"-rundll32.exe C:\\Tools\\x.dll,Run", {L"C:\\Tools\\x.dll"},
       L"rundll32.exe C:\\Tools\\x.dll,Run"},
      {L"-rundll32.exe C:\\Tools\\x.dll,Run", {L"-rundll32.exe C:\\Tools\\x.dll,Run"},
       L"-rundll32.exe C:\\Tools\\x.dll,Run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(L"stored ") + c.stored);
    SetValue(L"Entry", c.stored);
    WriteList(c.lines);
    EXPECT_TRUE(Scan({}).empty());
    EXPECT_EQ(Value(L"Entry"), c.after);
  }
}

TEST_F(RegistryScanTest, AnUnknownValueIsAskedAboutAndTheAnswerIsKept) {
  SetValue(L"Updater", L"C:\\Tools\\upd.exe /min");

  const auto seen = Scan({kDeny});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, L"NEW PROGRAM ALERT");
  EXPECT_EQ(seen[0].ItemName, L"Updater") << "the file does not exist: the value's name";
  EXPECT_EQ(seen[0].EntryName, L"Updater");
  EXPECT_EQ(seen[0].SourceLocation, key_.Path());
  EXPECT_EQ(Value(L"Updater"), L"-C:\\Tools\\upd.exe /min");
  EXPECT_EQ(List(), std::vector<std::wstring>{L"-C:\\Tools\\upd.exe /min"});

  EXPECT_TRUE(Scan({}).empty()) << "the decision settles the next pass";
  SetValue(L"Updater", L"C:\\Tools\\upd.exe /min");
  EXPECT_TRUE(Scan({}).empty());
  EXPECT_EQ(Value(L"Updater"), L"-C:\\Tools\\upd.exe /min") << "blocked again, silently";
}

TEST_F(RegistryScanTest, ALineAppendedByOneAlertCountsForTheNextValue) {
  SetValue(L"First", L"C:\\Tools\\same.exe /a");
  SetValue(L"Second", L"C:\\Tools\\same.exe /b");
  SetValue(L"Third", L"C:\\Tools\\other.exe");
  const auto seen = Scan({kApprove, kDeny});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].EntryName, L"First");
  EXPECT_EQ(seen[1].EntryName, L"Third");
  EXPECT_EQ(List(), (std::vector<std::wstring>{L"C:\\Tools\\same.exe", L"-C:\\Tools\\other.exe"}));
}

TEST_F(RegistryScanTest, RestoreModeOnlyEnablesWhatWasDisabled) {
  SetValue(L"Blocked", L"-C:\\x.exe");
  SetValue(L"Fresh", L"C:\\Tools\\new.exe");
  SetValue(L"Pipe", L"-rundll32.exe C:\\Tools\\x.dll,Run");
  WriteList({L"-C:\\Tools\\new.exe"});
  EXPECT_TRUE(Scan({}, L"", /*restoring=*/true).empty());
  EXPECT_EQ(Value(L"Blocked"), L"C:\\x.exe");
  EXPECT_EQ(Value(L"Fresh"), L"C:\\Tools\\new.exe") << "restore mode blocks nothing";
  EXPECT_EQ(Value(L"Pipe"), L"rundll32.exe C:\\Tools\\x.dll,Run");
}

TEST_F(RegistryScanTest, ScreenSaverGetsItsTitleAndItsDisabledSuffix) {
  SetValue(L"SCRNSAVE.EXE", L"C:\\WINDOWS\\system32\\stars.scr");
  const auto seen = Scan({kDeny}, L"SCRNSAVE.EXE");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, L"NEW SCREEN SAVER ALERT");
  EXPECT_EQ(Value(L"SCRNSAVE.EXE"), L"-C:\\WINDOWS\\system32\\stars.scr_kvdisabled");
  EXPECT_EQ(List(), std::vector<std::wstring>{L"-C:\\WINDOWS\\system32\\stars.scr"});

  SetValue(L"SCRNSAVE.EXE", L"C:\\WINDOWS\\system32\\stars.scr");
  EXPECT_TRUE(Scan({}, L"SCRNSAVE.EXE").empty());
  EXPECT_EQ(Value(L"SCRNSAVE.EXE"), L"-C:\\WINDOWS\\system32\\stars.scr_kvdisabled");

  Scan({}, L"SCRNSAVE.EXE", /*restoring=*/true);
  EXPECT_EQ(Value(L"SCRNSAVE.EXE"), L"C:\\WINDOWS\\system32\\stars.scr");
}

TEST_F(RegistryScanTest, OwnEntriesAndKnownGoodFilesPassButLookalikesDoNot) {
  SetValue(L"Torvane Pro", L"C:\\Evil\\anything.exe");
  SetValue(L"KnownGood", GetWindowsDir() + L"\\notepad.exe");
  // A Wine system library says "Microsoft Corporation" but carries no signature: not trusted.
  SetValue(L"Unsigned", GetSystemDir() + L"\\comctl32.dll");
  auto seen = Scan({kApprove});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].EntryName, L"Unsigned");

  // Value names ignore case in the registry, so the lookalike gets a key of its own.
  ScratchRegistryKey other(HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Other");
  PutRegString(other.Root(), other.Subkey(), L"torvane pro", L"C:\\Evil\\lower.exe");
  ScriptedAlertPresenter presenter({kApprove});
  GuardState state;
  GuardContext context{state, presenter};
  ScanRegistryValues(context, other.Path(), L"");
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].EntryName, L"torvane pro");
}

TEST_F(RegistryScanTest, BareNamesAreCompletedWithTheSystemOrWindowsFolder) {
  test::ScratchFile in_system(GetSystemDir() + L"\\kelvo_only_here.exe");
  test::ScratchFile in_windows(GetWindowsDir() + L"\\kelvo_only_there.exe");
  SetValue(L"A", L"kelvo_only_here.exe");
  SetValue(L"B", L"kelvo_only_there.exe");
  const auto seen = Scan({kApprove, kApprove});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].FilePathTip, in_system.Path());
  EXPECT_EQ(seen[1].FilePathTip, in_windows.Path());
  EXPECT_EQ(List(), (std::vector<std::wstring>{in_system.Path(), in_windows.Path()}));
}

TEST_F(RegistryScanTest, LongValuesAreNotPassedOver) {
  // Blanks after the program would once have hidden the value from the guard.
  const std::wstring padded = L"C:\\Tools\\hidden.exe" + std::wstring(300, L' ') + L"/x";
  SetValue(L"Padded", padded);
  const auto seen = Scan({kDeny});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(Value(L"Padded"), L"-" + padded);
}

TEST_F(RegistryScanTest, UserinitIsRepairedNeverCut) {
  const struct {
    const wchar_t* stored;
    const wchar_t* after;
  } cases[] = {
      {L"C:\\WINDOWS\\system32\\userinit.exe,C:\\x.exe", L"C:\\WINDOWS\\system32\\userinit.exe"},
      {L"C:\\WINDOWS\\system32\\userinit.exe,", L"C:\\WINDOWS\\system32\\userinit.exe"},
      {L"C:\\WINDOWS\\system32\\Userinit.exe,C:\\x.exe", L"C:\\WINDOWS\\system32\\Userinit.exe,C:\\x.exe"},
      {L"C:\\x.exe", L"C:\\x.exe"},
  };
  for (const auto& c : cases) {
    SetValue(L"Userinit", c.stored);
    EXPECT_TRUE(Scan({}, L"Userinit").empty());
    EXPECT_EQ(Value(L"Userinit"), c.after) << c.stored;
  }
}

}  // namespace
}  // namespace kelvo
