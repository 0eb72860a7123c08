// The guard at logon: "Kelvo.exe /shell" finds a new Run value, the real alert asks about it,
// the UI driver answers as the user would, and later passes keep the decision.

#include "ui/alert_window.h"
#include "tests/e2e/kelvo_end_to_end.h"

namespace kelvo {
namespace {

constexpr wchar_t kUserRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kDesktop[] = L"Control Panel\\Desktop";

// Reads the label whose id is kAlertLblTextBase plus `index`. The expectations below use 1 for the
// file name (with a trailing space), 4 for the path, 6 for the file's date, 9 for a field that
// reads "Unknown" for the unsigned program, and 10 for the registry value's name.
std::wstring AlertField(HWND alert, int index) {
  return ui::ControlById(alert, kAlertLblTextBase + index).text;
}

// Only the startup locations are guarded, so the passes look at the Run keys (and nothing the
// other scanners would find in the test prefix).
class TypicalEvent : public KelvoEndToEnd {
 protected:
  TypicalEvent()
      : tools_(L"C:\\Tools"),
        program_(tools_.File(L"upd.exe")) {
    // Only the Startup scanner is switched on, so the passes ask about the Run keys and nothing
    // else in the prefix.
    Set(L"Startup", L"1");
    Keep(HKEY_CURRENT_USER, kUserRun, L"Updater");
    Keep(HKEY_CURRENT_USER, kUserRun, L"First");
    Keep(HKEY_CURRENT_USER, kUserRun, L"Second");
    Keep(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE");
    ::DeleteFileW(ApprovalList().c_str());
    // A program of our own: no version resource, no signature.
    ::CopyFileW(test::TestProgram(L"test_marker.exe").c_str(), program_.c_str(), FALSE);
  }

  // A guard pass that must end without asking anything.
  static void SilentPass() {
    // If the pass shows an alert, nobody answers it, the process does not end within kTimeout, and
    // the expectation fails.
    ChildProcess kelvo(KelvoCommand(L"/shell"));
    EXPECT_TRUE(kelvo.WaitForExit(kTimeout)) << "the pass asked something or hung";
  }

  // Declared before program_ because program_ is initialised from tools_.File; members are built
  // in declaration order.
  test::ScratchFolder tools_;
  std::wstring program_;
};

TEST_F(TypicalEvent, ANewRunValueIsShownDeniedAndStaysBlocked) {
  // The value carries an argument. The alert's path field (4) shows the file alone, without
  // "/min".
  PutRegString(HKEY_CURRENT_USER, kUserRun, L"Updater", L"C:\\Tools\\upd.exe /min");

  ChildProcess kelvo(KelvoCommand(L"/shell"));
  const HWND alert = ui::FindWindowShowing(L"NEW PROGRAM ALERT", kTimeout);
  ASSERT_NE(alert, nullptr) << "no alert";
  EXPECT_EQ(AlertField(alert, 1), L"upd.exe ");
  EXPECT_EQ(AlertField(alert, 4), L"C:\\Tools\\upd.exe");
  EXPECT_EQ(AlertField(alert, 9), L"Unknown");
  EXPECT_NE(AlertField(alert, 6), L"Unknown") << "the file's date";
  EXPECT_FALSE(AlertField(alert, 6).empty());
  EXPECT_EQ(AlertField(alert, 10), L"Updater");
  ASSERT_TRUE(ui::PressButton(alert, L"&Deny"));
  ASSERT_TRUE(kelvo.WaitForExit(kTimeout));

  // Deny puts one "-" before the whole value text, argument included, and the list records the
  // same text as its last line.
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kUserRun, L"Updater"), L"-C:\\Tools\\upd.exe /min");
  ASSERT_FALSE(ApprovalLines().empty());
  EXPECT_EQ(ApprovalLines().back(), L"-C:\\Tools\\upd.exe /min");

  // This pass sees the "-" form and asks nothing. The plain value is then written back, and the
  // next pass blocks it again from the list without asking and without adding a second line.
  SilentPass();
  PutRegString(HKEY_CURRENT_USER, kUserRun, L"Updater", L"C:\\Tools\\upd.exe /min");
  SilentPass();
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kUserRun, L"Updater"), L"-C:\\Tools\\upd.exe /min");
  EXPECT_EQ(ApprovalLines().size(), 1u);
}

TEST_F(TypicalEvent, TwoNewValuesGiveTwoAlertsOneAfterTheOther) {
  // Wine lists a key's values by name.
  PutRegString(HKEY_CURRENT_USER, kUserRun, L"First", L"C:\\Tools\\upd.exe /min");
  PutRegString(HKEY_CURRENT_USER, kUserRun, L"Second", L"C:\\Tools\\second.exe");

  // Wine lists the values by name, so "First" is asked before "Second". The loop approves the
  // first and denies the second.
  ChildProcess kelvo(KelvoCommand(L"/shell"));
  std::vector<std::wstring> asked;
  for (const wchar_t* answer : {L"&Approve", L"&Deny"}) {
    const HWND alert = ui::FindWindowShowing(L"NEW PROGRAM ALERT", kTimeout);
    ASSERT_NE(alert, nullptr);
    asked.push_back(AlertField(alert, 10));
    ASSERT_TRUE(ui::PressButton(alert, answer));
    // Waits for the answered alert's entry text to vanish, so the next FindWindowShowing cannot
    // pick up the same window again.
    ASSERT_TRUE(ui::WaitUntilGone(asked.back(), kTimeout));
  }
  ASSERT_TRUE(kelvo.WaitForExit(kTimeout));

  EXPECT_EQ(asked, (std::vector<std::wstring>{L"First", L"Second"}));
  // Approve records only the program path, without "/min", and leaves the value as it is. Deny
  // records "-" plus the full value text.
  EXPECT_EQ(ApprovalLines(),
            (std::vector<std::wstring>{L"C:\\Tools\\upd.exe", L"-C:\\Tools\\second.exe"}));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kUserRun, L"First"), L"C:\\Tools\\upd.exe /min");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kUserRun, L"Second"), L"-C:\\Tools\\second.exe");
}

TEST_F(TypicalEvent, InstantScanAsksWithItsButtonsDisabledAndReportsTheEnd) {
  ChildProcess kelvo(KelvoCommand(L"/main"));
  const HWND window = WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  // Written after the window is up, so only the Instant Scan started by the button below can find
  // it.
  PutRegString(HKEY_CURRENT_USER, kUserRun, L"Updater", L"C:\\Tools\\upd.exe /min");
  // Returns false when no control shows `caption`, so a missing button counts as disabled.
  const auto enabled = [&](const wchar_t* caption) {
    for (const ui::ControlInfo& control : ui::ListControls(window)) {
      if (ui::CaptionShows(control.text, caption)) return ::IsWindowEnabled(control.hwnd) != FALSE;
    }
    return false;
  };

  ASSERT_TRUE(ui::PressButton(window, L"Instant Scan"));
  const HWND alert = ui::FindWindowShowing(L"NEW PROGRAM ALERT", kTimeout);
  ASSERT_NE(alert, nullptr);
  // While the alert waits for an answer, both buttons must be greyed.
  EXPECT_FALSE(enabled(L"Instant Scan")) << "no second pass while one runs";
  EXPECT_FALSE(enabled(L"Apply Changes"));
  ASSERT_TRUE(ui::PressButton(alert, L"&Approve"));

  const HWND done = ui::FindMessageBox(L"Torvane Pro", kTimeout);
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE(Shows(done, L"Instant Scan Complete!"));
  ASSERT_TRUE(ui::PressButton(done, L"OK"));
  // The buttons come back only after the completion box closes, so the check waits instead of
  // reading them once.
  EXPECT_TRUE(test::WaitUntil([&] { return enabled(L"Instant Scan") && enabled(L"Apply Changes"); }));
  EXPECT_EQ(ApprovalLines(), std::vector<std::wstring>{L"C:\\Tools\\upd.exe"});

  CloseAndWait(window, kelvo);
}

TEST_F(TypicalEvent, UninstallAnsweredYesEnablesWhatWasDisabledWithoutAsking) {
  // Turns on the screen saver guard so the restore pass also handles SCRNSAVE.EXE.
  Set(L"ScreenSaver", L"1");
  PutRegString(HKEY_CURRENT_USER, kUserRun, L"Updater", L"-C:\\Tools\\upd.exe /min");
  PutRegString(HKEY_CURRENT_USER, kUserRun, L"Second", L"C:\\Tools\\second.exe");
  // The disabled screen saver form has a "-" prefix and a "_kvdisabled" suffix. The restore must
  // strip both.
  PutRegString(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE",
               L"-C:\\WINDOWS\\system32\\stars.scr_kvdisabled");
  ASSERT_TRUE(test::WriteBytes(ApprovalList(), "-C:\\Tools\\upd.exe /min\r\n"));

  ChildProcess kelvo(KelvoCommand(L"/uninstall"));
  ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro Uninstall", L"&Yes", kTimeout));
  // Yes runs a restore pass that must not show any alert. The "-" entries are enabled, the plain
  // "Second" value stays as it is, and the list file is removed.
  ASSERT_TRUE(kelvo.WaitForExit(kTimeout)) << "the restore pass asked something";

  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kUserRun, L"Updater"), L"C:\\Tools\\upd.exe /min");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kUserRun, L"Second"), L"C:\\Tools\\second.exe");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE"),
            L"C:\\WINDOWS\\system32\\stars.scr");
  EXPECT_FALSE(test::PathIsFile(ApprovalList()));
}

}  // namespace
}  // namespace kelvo
