// The hosts file and start page guards at logon: "Kelvo.exe /shell" finds a new hosts line or a
// changed start page, the real alert asks, the UI driver answers as the user would, and later
// passes keep the decision.

#include "ui/homepage_alert_window.h"
#include "ui/hosts_alert_window.h"
#include "tests/e2e/kelvo_end_to_end.h"

namespace kelvo {
namespace {

// Rebuilt from the system directory on each call.
std::wstring SystemHosts() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\drivers\\etc\\hosts";
}

std::wstring Field(HWND window, int id) { return ui::ControlById(window, id).text; }

// Gives "(missing)" when the file cannot be read, so a failed comparison stays readable.
std::string HostsBytes() { return test::ReadAllBytes(SystemHosts()).value_or("(missing)"); }

// Only the guard a test turns on runs; the hosts file, its companion and the list are put back.
class HostsAndHomepage : public KelvoEndToEnd {
 protected:
  // The base fixture has already saved the list, so deleting it makes every hosts line and start
  // page new, and the deletion is undone after the test.
  HostsAndHomepage() { ::DeleteFileW(ApprovalList().c_str()); }
  // Runs before hosts_ is destroyed, so a hosts file left read-only is writable again when its
  // saved content is put back.
  ~HostsAndHomepage() override {
    ::SetFileAttributesW(SystemHosts().c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  // A guard pass that must end without asking anything.
  static void SilentPass() {
    // A pass that shows an alert waits for an answer, so it fails to end within kTimeout.
    ChildProcess kelvo(KelvoCommand(L"/shell"));
    EXPECT_TRUE(kelvo.WaitForExit(kTimeout)) << "the pass asked something or hung";
  }

  // Starts a pass, waits for the hosts alert about `line`, answers with `button` and waits for
  // the pass to end.
  static void AnswerHostsAlert(const std::wstring& line, const wchar_t* button) {
    ChildProcess kelvo(KelvoCommand(L"/shell"));
    const HWND alert = ui::FindWindowShowing(L"NEW HOST ENTRY ALERT", kTimeout);
    ASSERT_NE(alert, nullptr) << "no hosts alert";
    // The alert shows the line without its line end.
    EXPECT_EQ(Field(alert, kHostsEntry), line);
    EXPECT_EQ(Field(alert, kHostsLocation), SystemHosts());
    ASSERT_TRUE(ui::PressButton(alert, button));
    EXPECT_TRUE(kelvo.WaitForExit(kTimeout)) << "the pass did not end after one alert";
  }

  test::SavedFile hosts_{SystemHosts()};
  // The file beside hosts with ".tmp" appended is saved and put back too.
  test::SavedFile hosts_tmp_{SystemHosts() + L".tmp"};
};

TEST_F(HostsAndHomepage, ADeniedHostsLineIsCommentedOutAndAnApprovedOneStays) {
  Set(L"Hosts", L"1");
  ASSERT_TRUE(test::WriteBytes(SystemHosts(), "127.0.0.1 localhost\r\n127.0.0.1 ads.example\r\n"));

  AnswerHostsAlert(L"127.0.0.1 ads.example", L"&Deny");
  // Deny comments the line out with '#' and records "-Host: " plus the line; the localhost line
  // raised no alert, since the pass had to end after one answer.
  EXPECT_EQ(HostsBytes(), "127.0.0.1 localhost\r\n#127.0.0.1 ads.example\r\n");
  EXPECT_EQ(ApprovalLines(), std::vector<std::wstring>{L"-Host: 127.0.0.1 ads.example"});
  SilentPass();

  // Appends to the current bytes, so the commented-out line stays and only the new line is asked
  // about.
  ASSERT_TRUE(test::WriteBytes(SystemHosts(), HostsBytes() + "10.0.0.1 other.example\r\n"));
  AnswerHostsAlert(L"10.0.0.1 other.example", L"&Approve");
  SilentPass();
  EXPECT_EQ(HostsBytes(),
            "127.0.0.1 localhost\r\n#127.0.0.1 ads.example\r\n10.0.0.1 other.example\r\n");
  EXPECT_EQ(ApprovalLines(), (std::vector<std::wstring>{L"-Host: 127.0.0.1 ads.example",
                                                        L"Host: 10.0.0.1 other.example"}));
}

TEST_F(HostsAndHomepage, TwoIdenticalLinesOfAReadOnlyFileGiveOneAlertAndEndNormal) {
  Set(L"Hosts", L"1");
  ASSERT_TRUE(test::WriteBytes(SystemHosts(), "127.0.0.1 ads.example\n127.0.0.1 ads.example\n"));
  ASSERT_TRUE(::SetFileAttributesW(SystemHosts().c_str(), FILE_ATTRIBUTE_READONLY));

  AnswerHostsAlert(L"127.0.0.1 ads.example", L"&Deny");
  // Both copies are commented out after one answer, and each \n line end becomes \r\n.
  EXPECT_EQ(HostsBytes(), "#127.0.0.1 ads.example\r\n#127.0.0.1 ads.example\r\n");
  // The pass leaves the read-only attribute cleared.
  EXPECT_EQ(::GetFileAttributesW(SystemHosts().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(HostsAndHomepage, AHostsFileThatCannotBeReplacedKeepsItsOldContent) {
  Set(L"Hosts", L"1");
  const std::string original = "127.0.0.1 ads.example\n";
  ASSERT_TRUE(test::WriteBytes(SystemHosts(), original));
  // Another program reads the file and lets nobody write, rename or delete it meanwhile.
  const HANDLE held = ::CreateFileW(SystemHosts().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The handle stays open until the alert is answered, so every write the pass tries falls while
  // it is held.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  AnswerHostsAlert(L"127.0.0.1 ads.example", L"&Deny");
  ::CloseHandle(held);
  EXPECT_EQ(HostsBytes(), original);
  // The denial is recorded even though the file kept its old content.
  EXPECT_EQ(ApprovalLines(), std::vector<std::wstring>{L"-Host: 127.0.0.1 ads.example"});
}

// Id of label `index` of the homepage alert, counted from kHomepageLblTextBase.
int Lbl(int index) { return kHomepageLblTextBase + index; }

TEST_F(HostsAndHomepage, AChangedStartPageIsPutBackOrRecorded) {
  Set(L"Homepage", L"1");
  Set(L"HomepageData", L"http://home.example/");
  PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"http://hijack.example/");

  const struct {
    const wchar_t* start_page;
    const wchar_t* button;
    const wchar_t* after;  // both values after the answer
  } cases[] = {
      {L"http://hijack.example/", L"&Keep Current Homepage", L"http://home.example/"},
      {L"http://new.example/", L"&Use New Homepage", L"http://new.example/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.button));
    PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", c.start_page);
    // Read before the pass, as the alert's current-page label should show it.
    const std::wstring recorded = Setting(L"HomepageData").value_or(L"");
    ChildProcess kelvo(KelvoCommand(L"/shell"));
    const HWND alert = ui::FindWindowShowing(L"NEW HOMEPAGE ALERT", kTimeout);
    ASSERT_NE(alert, nullptr) << "no homepage alert";
    // With a recorded page, label 3 heads the new page in label 1, label 2 heads the recorded page
    // in label 4, and the text box stays hidden.
    EXPECT_EQ(Field(alert, Lbl(3)), L"New Homepage:");
    EXPECT_EQ(Field(alert, Lbl(1)), c.start_page);
    EXPECT_EQ(Field(alert, Lbl(2)), L"Current Homepage:");
    EXPECT_EQ(Field(alert, Lbl(4)), recorded);
    EXPECT_FALSE(ui::ControlById(alert, kHomepageTxtUrl).visible);
    ASSERT_TRUE(ui::PressButton(alert, c.button));
    ASSERT_TRUE(kelvo.WaitForExit(kTimeout));
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), c.after);
    EXPECT_EQ(Setting(L"HomepageData"), c.after);
    SilentPass();
  }
}

TEST_F(HostsAndHomepage, TheFirstPassAsksToConfirmWinesStartPageOrTypeAnother) {
  Set(L"Homepage", L"1");
  // Without a recorded page, the pass asks to confirm the start page; the base fixture puts the
  // value back afterwards.
  DeleteRegValue(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData");
  const std::wstring wine_start_page =
      GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page").value_or(L"");
  // The test needs a start page already set in the Wine prefix.
  ASSERT_FALSE(wine_start_page.empty()) << "Wine sets a start page";

  ChildProcess kelvo(KelvoCommand(L"/shell"));
  const HWND alert = ui::FindWindowShowing(L"NEW HOMEPAGE ALERT", kTimeout);
  ASSERT_NE(alert, nullptr) << "no homepage alert";
  EXPECT_EQ(Field(alert, Lbl(3)), L"Current Homepage:");
  EXPECT_EQ(Field(alert, Lbl(1)), wine_start_page);
  EXPECT_FALSE(ui::ControlById(alert, Lbl(4)).visible);
  EXPECT_TRUE(ui::ControlById(alert, kHomepageTxtUrl).visible);
  // Re-reads the button's state on each call; the control with id kHomepageCmdDeny is the one
  // pressed below as "&Use New Homepage".
  const auto use_new_enabled = [&] { return ui::ControlById(alert, kHomepageCmdDeny).enabled; };
  EXPECT_FALSE(use_new_enabled());
  ASSERT_TRUE(ui::TypeText(alert, kHomepageTxtUrl, L"a.b"));
  EXPECT_FALSE(use_new_enabled()) << "a.b has only 3 characters";
  ASSERT_TRUE(ui::TypeText(alert, kHomepageTxtUrl, L"www.typed.example"));
  EXPECT_TRUE(use_new_enabled());
  ASSERT_TRUE(ui::PressButton(alert, L"&Use New Homepage"));
  ASSERT_TRUE(kelvo.WaitForExit(kTimeout));

  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), L"www.typed.example");
  EXPECT_EQ(Setting(L"HomepageData"), L"www.typed.example");
  SilentPass();
}

TEST_F(HostsAndHomepage, TheRestorePassPutsTheFirstStartPageBackAndLeavesTheHostsFile) {
  Set(L"Homepage", L"1");
  Set(L"Hosts", L"1");
  Set(L"OldHomepage", L"http://old.example/");
  Set(L"HomepageData", L"http://home.example/");
  PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"http://hijack.example/");
  const std::string hosts = "127.0.0.1 ads.example\n";
  ASSERT_TRUE(test::WriteBytes(SystemHosts(), hosts));

  // The pass writes OldHomepage back, not HomepageData, and shows no alert about the hosts line
  // even though the list is gone.
  ChildProcess kelvo(KelvoCommand(L"/uninstall"));
  // Confirms the uninstall question; after that, the pass must end without showing any other
  // window.
  ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro Uninstall", L"&Yes", kTimeout));
  ASSERT_TRUE(kelvo.WaitForExit(kTimeout)) << "the restore pass asked something or hung";

  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), L"http://old.example/");
  EXPECT_EQ(HostsBytes(), hosts);
}

}  // namespace
}  // namespace kelvo
