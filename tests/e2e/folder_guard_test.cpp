// The Startup folders and the scheduled-task folder guarded by the real Kelvo.exe under Wine:
// the UI driver answers its alerts; the tests read what it left in the folders, the quarantine
// folder and the approval list.

#include <objbase.h>
#include <shlobj.h>

#include "ui/alert_window.h"
#include "guard/quarantine.h"
#include "platform/text.h"
#include "tests/e2e/kelvo_end_to_end.h"
#include "tests/support/saved_folder.h"

namespace kelvo {
namespace {

using test::PathIsFile;
using test::ReadAllBytes;

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool ListHolds(const std::wstring& line) {
  const auto lines = ApprovalLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void WriteList(const std::vector<std::wstring>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += ToAnsi(line) + "\r\n";
  ASSERT_TRUE(test::WriteBytes(ApprovalList(), bytes));
}

// A shortcut to `target`, made with the shell's own link interface.
bool MakeShortcut(const std::wstring& link, const std::wstring& target) {
  const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool saved = false;
  IShellLinkW* shell_link = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IShellLinkW, reinterpret_cast<void**>(&shell_link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell_link->SetPath(target.c_str())) &&
        SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      saved = SUCCEEDED(file->Save(link.c_str(), TRUE));
      file->Release();
    }
    shell_link->Release();
  }
  if (SUCCEEDED(init)) ::CoUninitialize();
  return saved && PathIsFile(link);
}

std::string Quarantined(const std::wstring& path) {
  const std::wstring copy = Quarantine().Find(path);
  return copy.empty() ? "<none>" : ReadAllBytes(copy).value_or("<unreadable>");
}

// Kelvo.exe starts as an installed program with only the Startup protection on. The settings,
// the shell values, the approval list, both Startup folders, the Tasks folder and the quarantine
// folder are put back after each test.
class FolderGuardEndToEnd : public KelvoEndToEnd {
 protected:
  FolderGuardEndToEnd()
      : user_startup_(*test::GetRegString(HKEY_CURRENT_USER, kShellFolders, L"Startup")),
        common_startup_(
            *test::GetRegString(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Startup")) {
    Set(L"Startup", L"1");
    test::RemovePath(ApprovalList());
    tasks_.Empty();
  }

  std::wstring user_startup_;
  std::wstring common_startup_;
  test::SavedFolder quarantine_{QuarantineFolderPath()};
  test::SavedFolder tasks_{WindowsDir() + L"\\Tasks"};
  test::SavedFolder user_{user_startup_};
  test::SavedFolder common_{common_startup_};
};

TEST_F(FolderGuardEndToEnd, ADeniedShortcutStaysInQuarantineUntilALineApprovesIt) {
  const std::wstring link = user_.File(L"Kelvo E2E Updater.lnk");
  ASSERT_TRUE(MakeShortcut(link, WindowsDir() + L"\\notepad.exe"));
  const std::string shortcut = ReadAllBytes(link).value_or("");

  EXPECT_TRUE(Saw(RunAnswering(L"/shell", {link}), link)) << "no alert for the new shortcut";
  EXPECT_FALSE(PathIsFile(link));
  EXPECT_EQ(Quarantined(link), shortcut);
  EXPECT_TRUE(ListHolds(L"-" + link));

  // Another program puts it back: the next pass moves it into quarantine again, silently.
  // (The new shortcut records other folder times, so its bytes tell it from the first one.)
  ASSERT_TRUE(MakeShortcut(link, WindowsDir() + L"\\notepad.exe"));
  const std::string put_back = ReadAllBytes(link).value_or("");
  EXPECT_FALSE(Saw(RunAnswering(L"/shell"), link));
  EXPECT_FALSE(PathIsFile(link));
  EXPECT_EQ(Quarantined(link), put_back);

  // The user approves it again (the startup list rewrites the line): it comes back.
  WriteList({link});
  EXPECT_FALSE(Saw(RunAnswering(L"/shell"), link));
  EXPECT_EQ(ReadAllBytes(link).value_or("<none>"), put_back);
  EXPECT_FALSE(Quarantine().Holds(link));
}

TEST_F(FolderGuardEndToEnd, NewTaskFilesRaiseAlertsAndADeniedTaskIsQuarantined) {
  const std::wstring job = tasks_.File(L"Kelvo E2E Backup.job");
  ASSERT_TRUE(test::WriteBytes(job, std::string("\x01\x05\x00\x00", 4) + "task"));
  const std::vector<std::wstring> scheduler_files = {
      tasks_.File(L"SA.DAT"), tasks_.File(L"desktop.ini"), tasks_.File(L"Kelvo.ini")};
  for (const auto& path : scheduler_files) ASSERT_TRUE(test::WriteBytes(path, "[x]"));

  const auto seen = RunAnswering(L"/shell", {job});

  std::vector<std::wstring> task_alerts;
  for (const auto& entry : seen) {
    if (entry.find(tasks_.Path()) == 0) task_alerts.push_back(entry);
  }
  EXPECT_EQ(task_alerts, std::vector<std::wstring>{job});
  EXPECT_FALSE(PathIsFile(job));
  EXPECT_EQ(Quarantined(job), std::string("\x01\x05\x00\x00", 4) + "task");
  EXPECT_TRUE(ListHolds(L"-" + job));
  for (const auto& path : scheduler_files) EXPECT_TRUE(PathIsFile(path));

  EXPECT_FALSE(Saw(RunAnswering(L"/shell"), job)) << "a denied task raises no second alert";
}

TEST_F(FolderGuardEndToEnd, UninstallCopiesQuarantinedFilesBackWhereTheNameIsFree) {
  const std::wstring link = user_.File(L"Kelvo E2E Restored.lnk");
  const std::wstring common = common_.File(L"Kelvo E2E Common.lnk");
  const std::wstring job = tasks_.File(L"Kelvo E2E Restored.job");
  const std::wstring taken = user_.File(L"Kelvo E2E Taken.lnk");
  for (const auto& path : {link, common, job, taken}) {
    ASSERT_TRUE(test::WriteBytes(path, "quarantined"));
    ASSERT_TRUE(Quarantine().MoveIn(path));
  }
  ASSERT_TRUE(test::WriteBytes(taken, "a newer file of that name"));
  const std::wstring unknown = user_.File(L"Kelvo E2E Unknown.lnk");
  ASSERT_TRUE(test::WriteBytes(unknown, "unknown"));
  WriteList({L"-" + link, L"-" + common, L"-" + job, L"-" + taken});

  EXPECT_TRUE(RunAnswering(L"/uninstall", {}, true).empty()) << "restore mode asks nothing";

  for (const auto& path : {link, common, job}) {
    EXPECT_EQ(ReadAllBytes(path).value_or("<none>"), "quarantined");
    EXPECT_EQ(Quarantined(path), "quarantined") << "the quarantine copy stays";
  }
  EXPECT_EQ(ReadAllBytes(taken).value_or("<none>"), "a newer file of that name");
  EXPECT_EQ(ReadAllBytes(unknown).value_or("<none>"), "unknown");
  EXPECT_FALSE(PathIsFile(ApprovalList()));
}

TEST_F(FolderGuardEndToEnd, SameNamedShortcutsDeniedFromBothStartupFoldersBothSurvive) {
  const std::wstring mine = user_.File(L"Kelvo E2E Twin.lnk");
  const std::wstring everyones = common_.File(L"Kelvo E2E Twin.lnk");
  ASSERT_TRUE(MakeShortcut(mine, WindowsDir() + L"\\notepad.exe"));
  ASSERT_TRUE(MakeShortcut(everyones, WindowsDir() + L"\\regedit.exe"));
  const std::string my_bytes = ReadAllBytes(mine).value_or("");
  const std::string everyones_bytes = ReadAllBytes(everyones).value_or("");
  ASSERT_NE(my_bytes, everyones_bytes);

  const auto seen = RunAnswering(L"/shell", {mine, everyones});

  EXPECT_TRUE(Saw(seen, mine));
  EXPECT_TRUE(Saw(seen, everyones));
  EXPECT_FALSE(PathIsFile(mine));
  EXPECT_FALSE(PathIsFile(everyones));
  EXPECT_EQ(Quarantined(mine), my_bytes);
  EXPECT_EQ(Quarantined(everyones), everyones_bytes);
}

}  // namespace
}  // namespace kelvo
