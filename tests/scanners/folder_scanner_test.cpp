// The Startup folder and scheduled-task guards on real folders, files and approval lists of the
// test prefix; the scripted presenter answers the alerts and records what they showed.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "guard/quarantine.h"
#include "platform/path_helpers.h"
#include "platform/text.h"
#include "scanners/folder_scanner.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/saved_file.h"
#include "tests/support/saved_folder.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_alert_presenter.h"
#include "trust/approval_list.h"

namespace kelvo {
namespace {

using test::PathIsFile;
using test::ReadAllBytes;
using test::WriteBytes;

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr wchar_t kUserStartup[] =
    L"C:\\Documents and Settings\\Administrator\\Start Menu\\Programs\\Startup";
constexpr wchar_t kCommonStartup[] =
    L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup";

constexpr AlertAnswer kApprove = AlertAnswer::Approve;
constexpr AlertAnswer kDeny = AlertAnswer::Deny;

enum class Kind { UserStartup, Task };

const char* KindName(Kind kind) { return kind == Kind::Task ? "task folder" : "Startup folder"; }

// Both Startup folders point at folders of the test's own (under the "Documents and Settings"
// profile layout, so the shortened display shows); the Tasks and quarantine folders, the
// approval list and the Shell Folders values are put back at the end.
class FolderScanners : public ::testing::Test {
 protected:
  FolderScanners() {
    test::RemovePath(ApprovalListPath());
    tasks_.Empty();
    test::PutRegString(HKEY_CURRENT_USER, kShellFolders, L"StartUp", user_.Path());
    test::PutRegString(HKEY_LOCAL_MACHINE, kShellFolders, L"Common StartUp", common_.Path());
  }

  std::wstring FolderOf(Kind kind) const {
    return kind == Kind::Task ? tasks_.Path() : user_.Path();
  }

  // One scan of `folder` as `kind`, answering its alerts in order; every answer must be used.
  std::vector<AlertRequest> Scan(Kind kind, std::wstring folder,
                                 std::initializer_list<AlertAnswer> answers = {}) {
    test::ScriptedAlertPresenter presenter(answers);
    GuardContext context{state_, presenter};
    if (kind == Kind::Task) {
      ScanTaskFolder(context, folder);
    } else {
      ScanStartupFolder(context, folder);
    }
    EXPECT_EQ(presenter.Unanswered(), 0u) << "fewer alerts than expected";
    return presenter.Seen();
  }
  std::vector<AlertRequest> Scan(Kind kind, std::initializer_list<AlertAnswer> answers = {}) {
    return Scan(kind, FolderOf(kind), answers);
  }

  static void WriteList(std::initializer_list<std::wstring> lines) {
    std::string bytes;
    for (const std::wstring& line : lines) bytes += ToAnsi(line) + "\r\n";
    ASSERT_TRUE(WriteBytes(ApprovalListPath(), bytes));
  }
  static std::string List() { return ReadAllBytes(ApprovalListPath()).value_or(""); }
  static std::string Line(const std::wstring& text) { return ToAnsi(text) + "\r\n"; }

  // What the quarantine keeps for the file that lay at `path`.
  static std::string Quarantined(const std::wstring& path) {
    const std::wstring copy = Quarantine().Find(path);
    return copy.empty() ? "<none>" : ReadAllBytes(copy).value_or("<unreadable>");
  }
  static std::string Content(const std::wstring& path) {
    return ReadAllBytes(path).value_or("<none>");
  }

  test::SavedRegistryValue keep_user_{HKEY_CURRENT_USER, kShellFolders, L"StartUp"};
  test::SavedRegistryValue keep_common_{HKEY_LOCAL_MACHINE, kShellFolders, L"Common StartUp"};
  test::SavedFile keep_list_{ApprovalListPath()};
  test::SavedFolder quarantine_{QuarantineFolderPath()};
  test::SavedFolder tasks_{GetWindowsDir() + L"\\Tasks"};
  test::ScratchFolder user_{kUserStartup};
  test::ScratchFolder common_{kCommonStartup};
  GuardState state_;
};

std::vector<std::wstring> EntryNames(const std::vector<AlertRequest>& seen) {
  std::vector<std::wstring> names;
  for (const AlertRequest& request : seen) names.push_back(request.EntryName);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FolderScanners, EveryFileButTheKindsNamedRaisesAnAlertShownByItsFolderRule) {
  struct Asked {
    std::wstring name;
    std::wstring shown;  // the shown path; empty: the whole path
  };
  const std::wstring tasks = tasks_.Path() + L"\\";
  const std::wstring long_task = L"A Rather Long Scheduled Task Name For The Display.job";
  const struct {
    Kind kind;
    std::vector<std::wstring> silent;  // never entries
    std::vector<Asked> asked;
  } cases[] = {
      // The Startup folder rule shortens step by step, each step only while 55 or more remain.
      {Kind::UserStartup,
       {L"desktop.ini", L"Setup.INI"},
       {{L"sa.dat", L"C:\\Documents and Settings\\Administrator\\ . . .\\sa.dat"},
        {L"notes.txt", L"C:\\Doc . . .\\Administrator\\ . . .\\notes.txt"},
        {L"Some Longer Program Name Here.lnk",
         L"C:\\Doc . . .\\Administrator\\ . . .\\Some Longer Program N . . ."}}},
      // The task rule only cuts.
      {Kind::Task,
       {L"SA.DAT", L"desktop.ini", L"Other.Ini"},
       {{L"Backup.job", L""},
        {L"notes.txt", L""},
        {long_task, (tasks + long_task).substr(0, 55) + L" . . ."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    const std::wstring folder = FolderOf(c.kind) + L"\\";
    for (const auto& name : c.silent) ASSERT_TRUE(WriteBytes(folder + name, "[x]\r\n"));
    for (const auto& asked : c.asked) ASSERT_TRUE(WriteBytes(folder + asked.name, "data"));
    // Hidden, system and read-only files count; files in subfolders do not.
    const std::wstring shielded = folder + c.asked.back().name;
    ::SetFileAttributesW(shielded.c_str(),
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    test::ScratchFolder sub(folder + L"Sub");
    ASSERT_TRUE(WriteBytes(sub.File(L"inner.lnk"), "data"));

    const auto seen = Scan(c.kind, {kApprove, kApprove, kApprove});

    std::vector<std::wstring> expected;
    for (const auto& asked : c.asked) expected.push_back(folder + asked.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(EntryNames(seen), expected);
    for (const auto& asked : c.asked) {
      const std::wstring path = folder + asked.name;
      const auto request = std::find_if(seen.begin(), seen.end(), [&](const AlertRequest& r) {
        return r.EntryName == path;
      });
      if (request == seen.end()) continue;
      EXPECT_EQ(request->FilePath, asked.shown.empty() ? path : asked.shown);
      EXPECT_EQ(request->FilePathTip, path);
      EXPECT_EQ(request->Title, L"NEW PROGRAM ALERT");
      EXPECT_EQ(request->SourceLocation, L"");
      EXPECT_EQ(request->ServiceImagePath, L"");
    }
    ::SetFileAttributesW(shielded.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(FolderScanners, AnAnswerSettlesTheFileAtLaterPasses) {
  for (const Kind kind : {Kind::UserStartup, Kind::Task}) {
    for (const AlertAnswer answer : {kApprove, kDeny}) {
      SCOPED_TRACE(std::string(KindName(kind)) + (answer == kDeny ? ", Deny" : ", Approve"));
      test::RemovePath(ApprovalListPath());
      const std::wstring path = FolderOf(kind) + L"\\Updater.job";
      ASSERT_TRUE(WriteBytes(path, "first"));

      ASSERT_EQ(Scan(kind, {answer}).size(), 1u);
      if (answer == kApprove) {
        EXPECT_EQ(List(), Line(path));
        EXPECT_EQ(Content(path), "first");
        EXPECT_TRUE(Scan(kind).empty()) << "an approved file raises no second alert";
        test::RemovePath(path);
        continue;
      }
      EXPECT_EQ(List(), Line(L"-" + path));
      EXPECT_FALSE(PathIsFile(path));
      EXPECT_EQ(Quarantined(path), "first");
      EXPECT_TRUE(Scan(kind).empty()) << "a blocked file in quarantine raises no alert";

      // Something puts the blocked file back, and a new file arrives beside it: the blocked one
      // goes back into quarantine silently, the new one is still asked about.
      ASSERT_TRUE(WriteBytes(path, "second"));
      const std::wstring other = FolderOf(kind) + L"\\Other.job";
      ASSERT_TRUE(WriteBytes(other, "other"));
      const auto seen = Scan(kind, {kApprove});
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].EntryName, other);
      EXPECT_FALSE(PathIsFile(path));
      EXPECT_EQ(Quarantined(path), "second");
      Quarantine().Remove(path);
      test::RemovePath(other);
    }
  }
}

TEST_F(FolderScanners, AnApprovingLineBringsAQuarantinedFileBack) {
  for (const Kind kind : {Kind::UserStartup, Kind::Task}) {
    SCOPED_TRACE(KindName(kind));
    const std::wstring path = FolderOf(kind) + L"\\Returning.job";
    ASSERT_TRUE(WriteBytes(path, "kept"));
    ASSERT_TRUE(Quarantine().MoveIn(path));
    WriteList({path});  // approved again on the startup list

    EXPECT_TRUE(Scan(kind).empty());

    EXPECT_EQ(Content(path), "kept");
    EXPECT_FALSE(Quarantine().Holds(path));
    test::RemovePath(path);
  }
}

TEST_F(FolderScanners, RestoreModeOnlyCopiesQuarantinedFilesBackWhereTheNameIsFree) {
  const std::wstring back = user_.File(L"Back.lnk");
  const std::wstring taken = user_.File(L"Taken.lnk");
  const std::wstring task = tasks_.File(L"Back.job");
  for (const auto& path : {back, taken, task}) {
    ASSERT_TRUE(WriteBytes(path, "quarantined"));
    ASSERT_TRUE(Quarantine().MoveIn(path));
  }
  ASSERT_TRUE(WriteBytes(taken, "newer file of that name"));
  const std::wstring blocked_present = user_.File(L"Present.lnk");
  ASSERT_TRUE(WriteBytes(blocked_present, "present"));
  const std::wstring unknown = user_.File(L"Unknown.lnk");
  ASSERT_TRUE(WriteBytes(unknown, "unknown"));
  WriteList({L"-" + back, L"-" + taken, L"-" + task, L"-" + blocked_present});
  state_.RestoreMode = true;

  EXPECT_TRUE(Scan(Kind::UserStartup).empty());
  EXPECT_TRUE(Scan(Kind::Task).empty());

  EXPECT_EQ(Content(back), "quarantined");
  EXPECT_EQ(Content(task), "quarantined");
  EXPECT_EQ(Content(taken), "newer file of that name");
  EXPECT_EQ(Content(blocked_present), "present") << "restore mode moves nothing into quarantine";
  EXPECT_EQ(Content(unknown), "unknown");
  for (const auto& path : {back, taken, task}) {
    EXPECT_EQ(Quarantined(path), "quarantined") << "the quarantine copy stays";
    Quarantine().Remove(path);
  }
}

TEST_F(FolderScanners, AnEmptyFolderTextScansNothing) {
  // Taken as the root of the drive, every line would belong to the folder and raise its alert.
  const std::wstring missing_task = GetWindowsDir() + L"\\Tasks\\Gone.job";
  WriteList({L"C:\\kelvo-missing.lnk", missing_task});
  for (const Kind kind : {Kind::UserStartup, Kind::Task}) {
    SCOPED_TRACE(KindName(kind));
    state_.CurrentItemPath = L"from an earlier step";
    std::wstring folder;
    EXPECT_TRUE(Scan(kind, folder).empty());
    EXPECT_EQ(state_.CurrentItemPath, L"");
  }
}

// The file is an entry twice: as a file of the folder, and through a list line that runs it with a
// switch. The existence test cuts the switch off the second entry, which then is the first one,
// and the line that Deny appended for the first entry settles it without a second alert.
TEST_F(FolderScanners, ALineAppendedByOneAlertCountsForTheEntriesAfterIt) {
  const std::wstring path = user_.File(L"Tool.lnk");
  ASSERT_TRUE(WriteBytes(path, "tool"));
  WriteList({path + L" /min"});

  const auto seen = Scan(Kind::UserStartup, {kDeny});

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].EntryName, path);
  EXPECT_EQ(Quarantined(path), "tool");
  EXPECT_EQ(state_.CurrentItemPath, path);
}

TEST_F(FolderScanners, EveryEntryIsExaminedHoweverManyThereAre) {
  std::string list;
  for (int i = 0; i < 101; ++i) {
    const std::wstring path = user_.File(L"Approved " + std::to_wstring(i) + L".lnk");
    ASSERT_TRUE(WriteBytes(path, "approved"));
    list += ToAnsi(path) + "\r\n";
  }
  // Entry 203: an approved file the user deleted, with no quarantine copy.
  const std::wstring gone = user_.File(L"Gone.lnk");
  list += ToAnsi(gone) + "\r\n";
  ASSERT_TRUE(WriteBytes(ApprovalListPath(), list));

  const auto seen = Scan(Kind::UserStartup, {kApprove});

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].EntryName, gone);
  EXPECT_EQ(seen[0].ItemName, L"Gone.lnk") << "a missing file is named by its file name";
}

TEST_F(FolderScanners, SameNamedFilesFromBothStartupFoldersBothSurviveQuarantine) {
  const std::wstring mine = user_.File(L"Updater.lnk");
  const std::wstring everyones = common_.File(L"Updater.lnk");
  ASSERT_TRUE(WriteBytes(mine, "user's"));
  ASSERT_TRUE(WriteBytes(everyones, "everyone's"));

  ASSERT_EQ(Scan(Kind::UserStartup, {kDeny}).size(), 1u);
  ASSERT_EQ(Scan(Kind::UserStartup, common_.Path(), {kDeny}).size(), 1u);

  EXPECT_FALSE(PathIsFile(mine));
  EXPECT_FALSE(PathIsFile(everyones));
  EXPECT_EQ(Quarantined(mine), "user's");
  EXPECT_EQ(Quarantined(everyones), "everyone's");

  // Approved again, each comes back to its own folder with its own content.
  WriteList({mine, everyones});
  EXPECT_TRUE(Scan(Kind::UserStartup).empty());
  EXPECT_TRUE(Scan(Kind::UserStartup, common_.Path()).empty());
  EXPECT_EQ(Content(mine), "user's");
  EXPECT_EQ(Content(everyones), "everyone's");
}

// A file that cannot be copied (another program holds it open without sharing) stays where it
// is, and the move happens at the next pass.
TEST_F(FolderScanners, AFailedCopyLeavesTheFileWhereItWas) {
  const std::wstring path = user_.File(L"Locked.lnk");
  ASSERT_TRUE(WriteBytes(path, "locked"));
  const auto lock = [](const std::wstring& file) {
    return ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  };

  HANDLE held = lock(path);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_EQ(Scan(Kind::UserStartup, {kDeny}).size(), 1u);
  ::CloseHandle(held);
  EXPECT_EQ(Content(path), "locked") << "Deny could not copy it, so it stays";
  EXPECT_EQ(List(), Line(L"-" + path));
  EXPECT_FALSE(Quarantine().Holds(path));

  EXPECT_TRUE(Scan(Kind::UserStartup).empty());
  EXPECT_FALSE(PathIsFile(path));
  EXPECT_EQ(Quarantined(path), "locked");

  // Approved again while its quarantine copy is held open: it waits in quarantine, silently.
  WriteList({path});
  held = lock(Quarantine().Find(path));
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Scan(Kind::UserStartup).empty());
  ::CloseHandle(held);
  EXPECT_FALSE(PathIsFile(path));
  EXPECT_EQ(Quarantined(path), "locked");

  EXPECT_TRUE(Scan(Kind::UserStartup).empty());
  EXPECT_EQ(Content(path), "locked");
  EXPECT_FALSE(Quarantine().Holds(path));
}

}  // namespace
}  // namespace kelvo
