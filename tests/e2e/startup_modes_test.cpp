// The real Kelvo.exe started under Wine with each switch; the UI driver answers its questions
// and presses its buttons; the tests read what it left in the registry and on disk.

#include "ui/homepage_alert_window.h"
#include "tests/e2e/kelvo_end_to_end.h"

namespace kelvo {
namespace {

TEST_F(KelvoEndToEnd, ASecondInstanceEndsSilentlyWhileTheFirstIsOpen) {
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Explorer.exe");
  ChildProcess first(KelvoCommand(L"/main"));
  const HWND window = WaitForMainWindow();
  ASSERT_NE(window, nullptr);

  RunToEnd(L"/setup");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Explorer.exe")
      << "the second instance must do nothing";

  CloseAndWait(window, first);
}

TEST_F(KelvoEndToEnd, SetupRegistersTheUserShellAndRemovesTheMachineRunValue) {
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Explorer.exe");
  PutRegString(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro", L"Kelvo.exe /setup");

  RunToEnd(L"/setup");

  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Kelvo.exe /shell");
  EXPECT_FALSE(test::GetRegValue(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"));
}

TEST_F(KelvoEndToEnd, UninstallAnsweredYesRunsTheRestorePassAndKeepsTheSettings) {
  Set(L"Shell", L"1");  // the restore pass must not register the shell again
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Kelvo.exe /shell");
  PutRegString(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro", L"Kelvo.exe /setup");
  ASSERT_TRUE(test::WriteBytes(ApprovalList(), "C:\\Tools\\tool.exe\r\n"));

  ChildProcess kelvo(KelvoCommand(L"/uninstall"));
  ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro Uninstall", L"&Yes", kTimeout));
  ASSERT_TRUE(kelvo.WaitForExit(kTimeout));

  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Explorer.exe");
  EXPECT_FALSE(test::GetRegValue(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"));
  EXPECT_FALSE(test::PathIsFile(ApprovalList()));
  EXPECT_EQ(Setting(L"FirstTime"), L"1") << "the settings key stays on the Yes path";
}

TEST_F(KelvoEndToEnd, UninstallAnsweredNoPutsTheStartPageBackAndDeletesAnEmptySettingsKey) {
  const struct {
    bool with_subkey;
    bool key_survives;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.with_subkey ? "settings key with a subkey" : "settings key without subkeys");
    Set(L"OldHomepage", L"http://old.example/");
    PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"http://hijacked.example/");
    ASSERT_TRUE(test::WriteBytes(ApprovalList(), "C:\\Tools\\tool.exe\r\n"));
    std::unique_ptr<test::ScratchRegistryKey> subkey;
    if (c.with_subkey) {
      subkey = std::make_unique<test::ScratchRegistryKey>(HKEY_LOCAL_MACHINE,
                                                          L"Software\\Torvane Pro\\Child");
    }

    ChildProcess kelvo(KelvoCommand(L"/uninstall"));
    ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro Uninstall", L"&No", kTimeout));
    ASSERT_TRUE(kelvo.WaitForExit(kTimeout));

    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), L"http://old.example/");
    EXPECT_EQ(RegKeyPresent(HKEY_LOCAL_MACHINE, kSettings), c.key_survives);
    EXPECT_FALSE(test::PathIsFile(ApprovalList()));
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Explorer.exe");
    subkey.reset();
    // Put the installed state back for the next case.
    for (const wchar_t* name : kProtectionFlags) Set(name, L"0");
    Set(L"FirstTime", L"1");
  }
}

TEST_F(KelvoEndToEnd, FirstRunWritesTheDefaultsAndScansAfterTheFirstTimeMessage) {
  for (const wchar_t* name : kSettingNames) DeleteRegValue(HKEY_LOCAL_MACHINE, kSettings, name);
  // Keep the first Instant Scan quiet: only the locations the defaults leave on are scanned,
  // and with an approval list that settles nothing new they are Wine's own entries.
  PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"http://start.example/");
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Explorer.exe");

  ChildProcess kelvo(KelvoCommand(L"/main"));
  ASSERT_TRUE(ui::AnswerMessageBox(L"First Time Using Torvane Pro", L"OK", kTimeout))
      << "no first-time message";
  // The Instant Scan's first question is the homepage, in its first-run layout: nothing has
  // been recorded yet. Keeping it records the start page.
  const HWND homepage = ui::FindWindowShowing(L"NEW HOMEPAGE ALERT", kTimeout);
  ASSERT_NE(homepage, nullptr) << "no homepage question";
  EXPECT_EQ(ui::ControlById(homepage, kHomepageLblTextBase + 3).text, L"Current Homepage:");
  EXPECT_EQ(ui::ControlById(homepage, kHomepageLblTextBase + 1).text, L"http://start.example/");
  ASSERT_TRUE(ui::PressButton(homepage, L"&Keep Current Homepage"));
  // Wine has no System Restore: the checkpoint fails without a message, so the next box is
  // the one that ends the Instant Scan. The prefix's registrations whose files are missing are
  // asked about before it (see the object and service guard tests).
  AnswerAlertsUntil([] { return ui::FindMessageBox(L"Torvane Pro", 0) != nullptr; }, L"&Approve");
  const HWND done = ui::FindMessageBox(L"Torvane Pro", kTimeout);
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE(Shows(done, L"Instant Scan Complete!"));
  ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro", L"OK", kTimeout));
  const HWND window = WaitForMainWindow();
  ASSERT_NE(window, nullptr);

  for (const wchar_t* name : {L"BHO", L"Startup", L"Services", L"Hosts", L"Shell", L"Homepage",
                              L"ServicesM", L"ScreenSaver", L"FirstTime"}) {
    EXPECT_EQ(Setting(name), L"1") << name;
  }
  EXPECT_FALSE(Setting(L"TaskManager"));
  EXPECT_FALSE(Setting(L"MemoryHook"));
  EXPECT_EQ(Setting(L"OldHomepage"), L"http://start.example/");
  EXPECT_EQ(Setting(L"HomepageData"), L"http://start.example/");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Kelvo.exe /shell");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"), L"Kelvo.exe /setup");

  CloseAndWait(window, kelvo);
}

TEST_F(KelvoEndToEnd, OnlyTheExactShellSwitchSelectsShellMode) {
  Set(L"Shell", L"1");
  const struct {
    const wchar_t* arguments;
    bool shell_mode;
  } cases[] = {{L"/shell", true}, {L"/SHELL", false}, {L"/Shell", false}, {L"/shell ", false},
               {L"/main", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(L"arguments \"") + c.arguments + L"\"");
    PutRegString(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell", L"other.exe");
    ChildProcess kelvo(KelvoCommand(c.arguments));
    if (c.shell_mode) {
      // The guard pass ran (it puts Explorer back as the machine's shell) and, the logon being
      // long over under Wine, the program ends without starting a second shell or a window.
      ASSERT_TRUE(kelvo.WaitForExit(kTimeout));
      EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell"), L"Explorer.exe");
    } else {
      const HWND window = WaitForMainWindow();
      ASSERT_NE(window, nullptr) << "the main window did not open";
      EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell"), L"other.exe");
      CloseAndWait(window, kelvo);
    }
  }
}

// Shell mode during a logon (userinit.exe still running) hands off to the alternate shell, or to
// Explorer when there is none or it cannot be started.
TEST_F(KelvoEndToEnd, ShellModeHandsOffToTheAlternateShellOrExplorer) {
  test::ScratchFolder folder(test::BuildFolder() + L"\\tests\\logon");
  const std::wstring userinit = folder.File(L"userinit.exe");
  ASSERT_TRUE(::CopyFileW(test::TestProgram(L"test_marker.exe").c_str(), userinit.c_str(), FALSE));
  ChildProcess logon(L"\"" + userinit + L"\" \"" + folder.File(L"userinit.txt") + L"\" 600000");
  ASSERT_TRUE(logon.Started());

  const std::wstring marker = folder.File(L"shell.txt");
  const std::wstring alternate =
      L"\"" + test::TestProgram(L"test_marker.exe") + L"\" \"" + marker + L"\"";
  const struct {
    std::wstring location;
    bool alternate_starts;
  } cases[] = {{alternate, true}, {L"x", false}, {L"C:\\Missing\\shell.exe", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(L"ShellLocation \"" + c.location + L"\"");
    Set(L"ShellLocation", c.location.c_str());
    ::DeleteFileW(marker.c_str());
    const std::set<DWORD> explorers_before = ProcessIds(L"explorer.exe");

    RunToEnd(L"/shell");

    std::set<DWORD> new_explorers;
    const auto explorer_started = [&] {
      for (DWORD id : ProcessIds(L"explorer.exe")) {
        if (!explorers_before.count(id)) new_explorers.insert(id);
      }
      return !new_explorers.empty();
    };
    if (c.alternate_starts) {
      EXPECT_TRUE(test::WaitUntil([&] { return test::PathIsFile(marker); }));
      EXPECT_FALSE(explorer_started());
    } else {
      EXPECT_TRUE(test::WaitUntil(explorer_started)) << "Explorer as the fallback shell";
      EXPECT_FALSE(test::PathIsFile(marker));
    }
    for (DWORD id : new_explorers) {
      const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, id);
      if (process != nullptr) {
        ::TerminateProcess(process, 0);
        ::CloseHandle(process);
      }
    }
  }
}

TEST_F(KelvoEndToEnd, MainWindowShowsTheProtectionAndEnableSwitchesIt) {
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Kelvo.exe /shell");
  PutRegString(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell", L"Explorer.exe");
  ChildProcess kelvo(KelvoCommand(L"/main"));
  const HWND window = WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  const auto user_shell = [] { return GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"); };
  const auto run_value = [] { return GetRegString(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"); };

  EXPECT_TRUE(Shows(window, L"Instant Scan"));
  EXPECT_TRUE(Shows(window, L"Disable Torvane Pro"));
  EXPECT_TRUE(Shows(window, L"Torvane Pro is protecting your system from harmful files."));

  ASSERT_TRUE(ui::PressButton(window, L" Options"));
  ASSERT_TRUE(ui::PressButton(window, L"Disable Torvane Pro"));
  EXPECT_TRUE(test::WaitUntil([&] { return user_shell() == L"Explorer.exe"; }));
  EXPECT_FALSE(run_value());
  EXPECT_TRUE(Shows(window, L"Enable Torvane Pro"));
  EXPECT_TRUE(Shows(window, L"Torvane Pro has been disabled.  Your system is not protected."));

  ASSERT_TRUE(ui::PressButton(window, L"Enable Torvane Pro"));
  EXPECT_TRUE(test::WaitUntil([&] { return user_shell() == L"Kelvo.exe /shell"; }));
  EXPECT_EQ(run_value(), L"Kelvo.exe /setup");
  EXPECT_TRUE(Shows(window, L"Disable Torvane Pro"));
  EXPECT_TRUE(Shows(window, L"Torvane Pro is protecting your system from harmful files."));

  CloseAndWait(window, kelvo);
}

TEST_F(KelvoEndToEnd, MainWindowShowsDisabledWhenNeitherShellValueNamesKelvo) {
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"explorer.exe");
  PutRegString(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell", L"kelvo.exe /shell");  // case matters
  ChildProcess kelvo(KelvoCommand(L"/main"));
  const HWND window = WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Shows(window, L"Enable Torvane Pro"));
  EXPECT_TRUE(Shows(window, L"Torvane Pro has been disabled.  Your system is not protected."));
  CloseAndWait(window, kelvo);
}

}  // namespace
}  // namespace kelvo
