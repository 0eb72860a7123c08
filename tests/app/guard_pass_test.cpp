/*
 * Each test runs RunGuardPass once or more with a fresh GuardState and a presenter against the
 * live registry and files, then reads back what the pass wrote. The fixture records every
 * protection flag, both Winlogon Shell values, the Run value and the task manager policy, sets
 * each flag to "0", and restores the recorded values after the test. NoQuestionsExpected fails the
 * test on any alert. ScriptedAlertPresenter answers from a script and records the kind and the
 * request of each alert. This lets a test check which steps ran, in what order, and with what
 * result.
 */
#include "app/guard_pass.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "guard/alert_presenter.h"
#include "settings/settings_store.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_alert_presenter.h"
#include "trust/approval_list.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::GetRegValue;
using test::PutRegString;
using test::SavedRegistryValue;

// Flags under this key are read as strings; the tests show that only exactly "1" turns a step on.
constexpr wchar_t kSettings[] = L"Software\\Torvane Pro";
constexpr wchar_t kWinlogon[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kPolicy[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// Nobody is there to answer: these passes must not ask anything.
class NoQuestionsExpected : public AlertPresenter {
 public:
  // Any call records a failure but still returns an answer, so the pass runs to its end and the
  // remaining checks still report.
  AlertAnswer Present(const AlertRequest& request) override {
    ADD_FAILURE() << "unexpected alert for " << request.EntryName;
    return AlertAnswer::Approve;
  }
  AlertAnswer PresentHostEntry(const HostsAlertRequest& request) override {
    ADD_FAILURE() << "unexpected hosts alert for " << request.HostEntry;
    return AlertAnswer::Approve;
  }
  // Returns an answer with default fields, since the failure is already recorded.
  HomepageAnswer PresentHomepage(const HomepageAlertRequest& request) override {
    ADD_FAILURE() << "unexpected homepage alert for " << request.StartPage;
    return HomepageAnswer{};
  }
};

// Every value a pass may write is put back after each test; all flags start off.
class GuardPassTest : public ::testing::Test {
 protected:
  // Each value is recorded before it is overwritten, so the original, not "0", is what gets
  // restored.
  GuardPassTest() {
    for (const wchar_t* name : kProtectionFlags) {
      saved_.push_back(std::make_unique<SavedRegistryValue>(HKEY_LOCAL_MACHINE, kSettings, name));
      PutRegString(HKEY_LOCAL_MACHINE, kSettings, name, L"0");
    }
    // These values are recorded but left as found; each test sets the ones it needs.
    saved_.push_back(std::make_unique<SavedRegistryValue>(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell"));
    saved_.push_back(std::make_unique<SavedRegistryValue>(HKEY_CURRENT_USER, kWinlogon, L"Shell"));
    saved_.push_back(std::make_unique<SavedRegistryValue>(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"));
    saved_.push_back(
        std::make_unique<SavedRegistryValue>(HKEY_CURRENT_USER, kPolicy, L"DisableTaskMgr"));
  }

  // A new GuardState per call means one pass carries nothing over to the next except what it left
  // in the registry and files; restoring only sets RestoreMode.
  void Pass(bool restoring = false) {
    GuardState state;
    if (restoring) state.RestoreMode = true;
    GuardContext context{state, presenter_};
    RunGuardPass(context);
  }

  // Shared by every Pass call in a test, so any alert from those passes fails it.
  NoQuestionsExpected presenter_;
  std::vector<std::unique_ptr<SavedRegistryValue>> saved_;
};

// Even with every flag "0", the pass signals the shell event and deletes the Run value.
TEST_F(GuardPassTest, WithEveryFlagOffStillSignalsTheShellAndRemovesTheRunValue) {
  // Winlogon's event exists while a logon waits for its shell; here the test plays Winlogon.
  const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, L"msgina: ShellReadyEvent");
  // A manual-reset event created unsignaled stays signaled once set, so the zero-timeout wait
  // below shows whether the pass set it.
  ASSERT_NE(ready, nullptr);
  PutRegString(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro", L"Kelvo.exe /setup");

  Pass();

  // A timeout of 0 reads the event's state without blocking.
  EXPECT_EQ(::WaitForSingleObject(ready, 0), WAIT_OBJECT_0);
  ::CloseHandle(ready);
  EXPECT_FALSE(GetRegValue(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"));
}

// With the Shell flag "1", the machine Shell is reset to Explorer.exe, the user Shell is taken
// over, and the Run value is kept.
TEST_F(GuardPassTest, ShellProtectionKeepsTheRegistration) {
  PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"Shell", L"1");
  PutRegString(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell", L"evil.exe");
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Explorer.exe");

  Pass();

  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kWinlogon, L"Shell"), L"Explorer.exe");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Kelvo.exe /shell");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"), L"Kelvo.exe /setup");
}

// In restore mode the user Shell keeps Explorer.exe and the deleted Run value is not recreated,
// even with the flag on.
TEST_F(GuardPassTest, RestoreModeLeavesTheRemovedRegistrationAlone) {
  PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"Shell", L"1");
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Explorer.exe");
  test::DeleteRegValue(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro");

  Pass(/*restoring=*/true);

  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Explorer.exe");
  EXPECT_FALSE(GetRegValue(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"));
}

// With the flag off the string "1" stays; with it on, the value becomes a REG_DWORD of 0, which is
// four zero bytes.
TEST_F(GuardPassTest, TaskManagerFlagWritesTheNumberZero) {
  PutRegString(HKEY_CURRENT_USER, kPolicy, L"DisableTaskMgr", L"1");
  Pass();
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kPolicy, L"DisableTaskMgr"), L"1")
      << "with the flag off the policy is not touched";

  PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"TaskManager", L"1");
  Pass();
  const auto value = GetRegValue(HKEY_CURRENT_USER, kPolicy, L"DisableTaskMgr");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_DWORD));
  ASSERT_EQ(value->data.size(), 4u);
  EXPECT_EQ(value->data, (std::vector<BYTE>{0, 0, 0, 0}));
}

// A leading space makes the flag count as off, so this behaves like the all-off test.
TEST_F(GuardPassTest, FlagsAreReadExactlyWhenTheirStepComesUp) {
  // " 1" is not "1": shell protection stays off and the Run value goes.
  PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"Shell", L" 1");
  PutRegString(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro", L"Kelvo.exe /setup");
  Pass();
  EXPECT_FALSE(GetRegValue(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"));
}

// With a system directory of C:\Windows\System32 this yields
// C:\Windows\System32\drivers\etc\hosts.
std::wstring SystemHostsFile() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\drivers\\etc\\hosts";
}

// In the first pass only the ScreenSaver flag is on, so the single alert is for the missing screen
// saver file. In the second pass the homepage alert comes before it and the hosts alert after it.
TEST_F(GuardPassTest, HomepageComesFirstAndTheHostsFileAfterTheOtherLocations) {
  constexpr wchar_t kIeMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";
  constexpr wchar_t kDesktop[] = L"Control Panel\\Desktop";
  const std::wstring hosts = SystemHostsFile();
  // The .tmp file next to hosts and the approval list are saved as well, since the pass may write
  // them.
  test::SavedFile saved_hosts(hosts), saved_tmp(hosts + L".tmp"), saved_list(ApprovalListPath());
  SavedRegistryValue start_page(HKEY_CURRENT_USER, kIeMain, L"Start Page");
  SavedRegistryValue homepage_data(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData");
  SavedRegistryValue saver(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE");
  // With no approval list, the screen saver path is unknown and raises an alert.
  test::RemovePath(ApprovalListPath());
  PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"http://start.example/");
  // With no stored homepage, KeepCurrent below has to store the current start page.
  test::DeleteRegValue(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData");
  PutRegString(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE", L"C:\\kelvo-tests\\gone.scr");
  ASSERT_TRUE(test::WriteBytes(hosts, "127.0.0.1 ads.example\n"));

  // With their flags off, neither the start page nor the hosts file is looked at.
  PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"ScreenSaver", L"1");
  {
    // Scoped so that this presenter's order is checked apart from the second pass.
    test::ScriptedAlertPresenter presenter{AlertAnswer::Approve};
    GuardState state;
    GuardContext context{state, presenter};
    RunGuardPass(context);
    EXPECT_EQ(presenter.Order(), std::vector<test::AlertKind>{test::AlertKind::NewProgram});
  }
  EXPECT_EQ(test::ReadAllBytes(hosts), "127.0.0.1 ads.example\n");

  // A new screen saver path makes the second pass ask about the screen saver again.
  PutRegString(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE", L"C:\\kelvo-tests\\other.scr");
  for (const wchar_t* flag : {L"Homepage", L"Hosts"}) {
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, flag, L"1");
  }
  test::ScriptedAlertPresenter presenter{AlertAnswer::Approve};
  // Queues the homepage answer; the hosts entry gets Deny, and any other alert gets the default
  // Approve.
  presenter.ExpectHomepage({HomepageChoice::KeepCurrent, L""});
  presenter.ExpectHostEntry(AlertAnswer::Deny);
  GuardState state;
  GuardContext context{state, presenter};
  RunGuardPass(context);
  EXPECT_EQ(presenter.Order(),
            (std::vector<test::AlertKind>{test::AlertKind::Homepage, test::AlertKind::NewProgram,
                                          test::AlertKind::HostEntry}));
  // Zero means every queued answer was used.
  EXPECT_EQ(presenter.Unanswered(), 0u);
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData"), L"http://start.example/");
  EXPECT_EQ(test::ReadAllBytes(hosts), "#127.0.0.1 ads.example\r\n");
}

TEST_F(GuardPassTest, MachineLocationsAreGuardedInBothRegistryViews) {
  constexpr wchar_t kRun32[] = L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
  constexpr wchar_t kExplorer32[] =
      L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
  constexpr wchar_t kClasses32[] = L"Software\\Classes\\WOW6432Node\\CLSID\\";
  // Two made-up class IDs, one for the helper object and one for the execute hook.
  constexpr wchar_t kHelper[] = L"{4B5E00A1-0000-4000-8000-00000000C1D1}";
  constexpr wchar_t kHook[] = L"{4B5E00A2-0000-4000-8000-00000000C1D1}";
  test::SavedFile list(ApprovalListPath());
  // An empty approval list makes all four entries new, so each one raises an alert.
  DeleteApprovalList();
  for (const wchar_t* flag : {L"BHO", L"Startup", L"MemoryHook"}) {
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, flag, L"1");
  }
  SavedRegistryValue run64(HKEY_LOCAL_MACHINE, kRun, L"KelvoView");
  SavedRegistryValue run32(HKEY_LOCAL_MACHINE, kRun32, L"KelvoView");
  SavedRegistryValue hook(HKEY_LOCAL_MACHINE, std::wstring(kExplorer32) + L"ShellExecuteHooks", kHook);
  test::ScratchRegistryKey helper(HKEY_LOCAL_MACHINE,
                                  std::wstring(kExplorer32) + L"Browser Helper Objects\\" + kHelper);
  test::ScratchRegistryKey helper_class(HKEY_LOCAL_MACHINE, std::wstring(kClasses32) + kHelper);
  test::ScratchRegistryKey hook_class(HKEY_LOCAL_MACHINE, std::wstring(kClasses32) + kHook);
  PutRegString(HKEY_LOCAL_MACHINE, kRun, L"KelvoView", L"C:\\Tools\\x64run.exe");
  PutRegString(HKEY_LOCAL_MACHINE, kRun32, L"KelvoView", L"C:\\Tools\\x86run.exe");
  PutRegString(HKEY_LOCAL_MACHINE, helper_class.Subkey() + L"\\InprocServer32", L"",
               L"C:\\Tools\\x86bho.dll");
  // The hook is a value named by its class ID; its DLL is the default value under that ID's
  // InprocServer32 key in the 32-bit classes branch.
  PutRegString(HKEY_LOCAL_MACHINE, std::wstring(kExplorer32) + L"ShellExecuteHooks", kHook, L"");
  PutRegString(HKEY_LOCAL_MACHINE, hook_class.Subkey() + L"\\InprocServer32", L"",
               L"C:\\Tools\\x86hook.dll");

  // One Deny for each of the four expected alerts.
  test::ScriptedAlertPresenter presenter(
      {AlertAnswer::Deny, AlertAnswer::Deny, AlertAnswer::Deny, AlertAnswer::Deny});
  GuardState state;
  GuardContext context{state, presenter};
  RunGuardPass(context);

  // In the pass's order, each machine location first in the native view, then in the 32-bit one.
  std::vector<std::wstring> asked;
  for (const AlertRequest& request : presenter.Seen()) asked.push_back(request.FilePathTip);
  // The helper object comes first, then the native Run entry, its 32-bit twin, and the hook last.
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"C:\\Tools\\x86bho.dll", L"C:\\Tools\\x64run.exe",
                                              L"C:\\Tools\\x86run.exe", L"C:\\Tools\\x86hook.dll"}));
  ASSERT_EQ(presenter.Seen().size(), 4u);
  // The 32-bit Run source is reported under HKEY_LOCAL_MACHINE\SOFTWARE, in capitals.
  EXPECT_EQ(presenter.Seen()[2].SourceLocation,
            L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run");
  // Each denial disabled its entry in its own view only.
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kRun, L"KelvoView"), L"-C:\\Tools\\x64run.exe");
  // Denial disables an entry by putting "-" in front of its data.
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kRun32, L"KelvoView"), L"-C:\\Tools\\x86run.exe");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, helper_class.Subkey() + L"\\InprocServer32", L""),
            L"-C:\\Tools\\x86bho.dll");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, hook_class.Subkey() + L"\\InprocServer32", L""),
            L"-C:\\Tools\\x86hook.dll");

  // Set back, they are blocked again without a question; restore mode enables them all.
  PutRegString(HKEY_LOCAL_MACHINE, kRun32, L"KelvoView", L"C:\\Tools\\x86run.exe");
  PutRegString(HKEY_LOCAL_MACHINE, helper_class.Subkey() + L"\\InprocServer32", L"",
               L"C:\\Tools\\x86bho.dll");
  // This pass uses NoQuestionsExpected, so both re-disabled entries must be handled without an
  // alert.
  Pass();
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kRun32, L"KelvoView"), L"-C:\\Tools\\x86run.exe");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, helper_class.Subkey() + L"\\InprocServer32", L""),
            L"-C:\\Tools\\x86bho.dll");
  // Restore mode removes the "-" again, including on the hook that was never put back.
  Pass(/*restoring=*/true);
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kRun32, L"KelvoView"), L"C:\\Tools\\x86run.exe");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, hook_class.Subkey() + L"\\InprocServer32", L""),
            L"C:\\Tools\\x86hook.dll");
}

}  // namespace
}  // namespace kelvo
