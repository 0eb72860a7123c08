// Approve and Deny carried out on real registry values, real files and the real approval list.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/alert_test_files.h"
#include "guard/new_program_alert.h"
#include "guard/quarantine.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/text.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_alert_presenter.h"
#include "trust/approval_list.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::PutRegString;
using test::RemovePath;
using test::ScratchFolder;
using test::ScratchRegistryKey;

// Used both as a CLSID key name and as the value name under the listing keys.
constexpr wchar_t kGuid[] = L"{6C3A1F0E-7B2D-4E55-9A61-0D2B8C4F7E31}";
// Read for the real user and common Startup folder paths that the file tests use.
constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

using Fill = std::function<void(NewProgramAlert&)>;

// What the registry value scanner puts into the request.
Fill RegistryValue(const std::wstring& key_path, const std::wstring& name,
                   const std::wstring& title = L"") {
  // Copies `key_path` into SourceLocation and the value name into EntryName, so the alert treats
  // the entry as a registry value. Title is set only when one is given, so an empty `title` keeps
  // the alert's own title.
  return [=](NewProgramAlert& alert) {
    AlertRequest& r = alert.Request();
    alert.NameIfUnnamed(name);
    if (!title.empty()) r.Title = title;
    r.EntryName = name;
    r.SourceLocation = key_path;
    alert.ShowFilePath(PathDisplay::Cut55);
  };
}

// What the folder scanners put into the request.
Fill FolderFile(const std::wstring& path, PathDisplay display) {
  // EntryName is the whole file path and SourceLocation is empty, which marks the entry as a file
  // rather than a registry value. The caller chooses the display, either StartupFolder or Cut55.
  return [=](NewProgramAlert& alert) {
    AlertRequest& r = alert.Request();
    alert.NameIfUnnamed(FileNameOf(path));
    r.EntryName = path;
    r.SourceLocation = L"";
    alert.ShowFilePath(display);
  };
}

class AlertActions : public ::testing::Test {
 protected:
  // Every test starts with no approval list, so List() holds only what that test's answers wrote.
  void SetUp() override { RemovePath(ApprovalListPath()); }

  // The approval list's bytes; empty when there is no list.
  static std::string List() { return test::ReadAllBytes(ApprovalListPath()).value_or(""); }
  // The list holds one ANSI line per decision, ending in CRLF, so the expectations compare raw
  // bytes.
  static std::string Line(std::wstring_view text) { return ToAnsi(text) + "\r\n"; }

  // Loads the alert for `command`, completes it as a scanner would, and answers it. Returns the
  // warnings the answer gave; unless `warned`, there must be none.
  std::vector<std::wstring> Answer(const std::wstring& command, AlertAnswer answer,
                                   const Fill& fill, bool warned = false) {
    // CurrentItemPath is set before the alert is built from state_. The scripted presenter returns
    // `answer`, Show must return that same answer, and exactly one alert must have been shown.
    state_.CurrentItemPath = command;
    NewProgramAlert alert(state_);
    fill(alert);
    test::ScriptedAlertPresenter presenter{answer};
    EXPECT_EQ(alert.Show(presenter), answer);
    EXPECT_EQ(presenter.Seen().size(), 1u);
    // Tests that expect a warning pass `warned` and check the returned texts themselves.
    if (!warned) {
      EXPECT_EQ(presenter.Warnings(), std::vector<std::wstring>{});
    }
    return presenter.Warnings();
  }

  test::SavedFile keep_list_{ApprovalListPath()};
  ScratchFolder folder_{L"C:\\kelvo-tests\\alert-actions"};
  ScratchRegistryKey key_{HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Alert Run"};
  GuardState state_;
};

TEST_F(AlertActions, ApproveRecordsTheResolvedProgramAndChangesNothing) {
  // The folder name has a space in it, so the command must be quoted. Approve records the bare
  // path without the quotes or "-min".
  ScratchFolder spaced(folder_.File(L"Tool Suite"));
  const std::wstring program = spaced.File(L"suite.exe");
  ASSERT_TRUE(test::CopyFixtureProgram(L"suite", program));
  const std::wstring command = L"\"" + program + L"\" -min";
  ASSERT_TRUE(PutRegString(key_.Root(), key_.Subkey(), L"Tool", command));

  Answer(command, AlertAnswer::Approve, RegistryValue(key_.Path(), L"Tool"));

  EXPECT_EQ(List(), Line(program));
  // Approve leaves both the value and the program file in place.
  EXPECT_EQ(GetRegString(key_.Root(), key_.Subkey(), L"Tool"), command);
  EXPECT_TRUE(test::PathIsFile(program));
}

TEST_F(AlertActions, ApproveOfAServiceRecordsItsImageText) {
  const struct {
    const wchar_t* image;
    const wchar_t* line;
  } cases[] = {
      {L"%SystemRoot%\\System32\\kvsvc.exe -k", L"Service: %SystemRoot%\\System32\\kvsvc.exe -k"},
      {L"x", L"Service: x"},
  };
  for (const auto& c : cases) {
    // Removed before each case, so the comparison sees only that case's line.
    RemovePath(ApprovalListPath());
    // For a service, the list line is "Service: " plus ServiceImagePath exactly as given. It is
    // not expanded or checked, so even "x" is recorded as "Service: x".
    Answer(L"C:\\Windows\\System32\\kvsvc.exe", AlertAnswer::Approve, [&](NewProgramAlert& a) {
      a.Request().ItemName = L"kvsvc.exe";
      a.Request().EntryName = L"kvsvc";
      a.Request().SourceLocation =
          L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\kvsvc";
      a.Request().ServiceImagePath = c.image;
      a.ShowFilePath(PathDisplay::Whole);
    });
    EXPECT_EQ(List(), Line(c.line)) << c.image;
  }
}

TEST_F(AlertActions, DenyPutsTheDeniedFormIntoTheValueAndTheList) {
  const struct {
    const wchar_t* title;
    const wchar_t* text;
    const wchar_t* stored;
    const wchar_t* line;
  } cases[] = {
      {L"", L"C:\\Tools\\tool.exe /min", L"-C:\\Tools\\tool.exe /min", L"-C:\\Tools\\tool.exe /min"},
      {L"", L"-C:\\x.exe", L"-C:\\x.exe", L"-C:\\x.exe"},
      {L"", L"----C:\\x.exe", L"-C:\\x.exe", L"-C:\\x.exe"},
      {L"NEW SCREEN SAVER ALERT", L"C:\\WINDOWS\\system32\\stars.scr",
       L"-C:\\WINDOWS\\system32\\stars.scr_kvdisabled", L"-C:\\WINDOWS\\system32\\stars.scr"},
      {L"NEW SCREEN SAVER ALERT", L"C:\\WINDOWS\\system32\\STARS.SCR",
       L"-C:\\WINDOWS\\system32\\STARS.SCR_kvdisabled", L"-C:\\WINDOWS\\system32\\STARS.SCR"},
      // The suffix belongs to the screen saver alert only.
      {L"", L"C:\\WINDOWS\\system32\\stars.scr", L"-C:\\WINDOWS\\system32\\stars.scr",
       L"-C:\\WINDOWS\\system32\\stars.scr"},
  };
  for (const auto& c : cases) {
    RemovePath(ApprovalListPath());
    ASSERT_TRUE(PutRegString(key_.Root(), key_.Subkey(), L"Entry", c.text));
    Answer(c.text, AlertAnswer::Deny, RegistryValue(key_.Path(), L"Entry", c.title));
    EXPECT_EQ(GetRegString(key_.Root(), key_.Subkey(), L"Entry"), c.stored) << c.text;
    EXPECT_EQ(List(), Line(c.line)) << c.text;
  }
}

TEST_F(AlertActions, DenyOfAListedObjectDisablesOnlyItsServerInItsView) {
  // Two CLSID entries, one in the default view and one under WOW6432Node, each with an
  // InprocServer32 default value. The listing keys themselves must survive every Deny.
  ScratchRegistryKey clsid(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kGuid);
  ScratchRegistryKey clsid32(HKEY_LOCAL_MACHINE,
                             std::wstring(L"Software\\Classes\\WOW6432Node\\CLSID\\") + kGuid);
  const std::wstring server_key = clsid.Subkey() + L"\\InprocServer32";
  const std::wstring server_key32 = clsid32.Subkey() + L"\\InprocServer32";
  ScratchRegistryKey helpers(HKEY_CURRENT_USER,
                             L"Software\\Kelvo Tests\\Browser Helper Objects\\" + std::wstring(kGuid));
  ScratchRegistryKey toolbar(HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Internet Explorer\\Toolbar");
  ScratchRegistryKey hooks(HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Explorer\\ShellExecuteHooks");
  ASSERT_TRUE(PutRegString(toolbar.Root(), toolbar.Subkey(), kGuid, L"Tool Band"));
  ASSERT_TRUE(PutRegString(hooks.Root(), hooks.Subkey(), kGuid, L"Hook"));
  const std::wstring helpers_path = L"HKEY_CURRENT_USER\\Software\\Kelvo Tests\\Browser Helper Objects";

  const struct {
    std::wstring location;
    bool bits32;
  } cases[] = {
      {helpers_path, false},
      {toolbar.Path(), false},
      {hooks.Path(), false},
      {L"HKEY_CURRENT_USER\\Software\\Kelvo Tests\\Explorer\\SharedTaskScheduler", false},
      {L"HKEY_CURRENT_USER\\Software\\Kelvo Tests\\Shell Extensions\\Approved", false},
      // As the alert names a location of the 32-bit view: the server of that view is disabled.
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
       L"Browser Helper Objects", true},
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Internet Explorer\\Toolbar", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    RemovePath(ApprovalListPath());
    // Rewritten in each case, because the previous Deny put a "-" before one of the two servers.
    ASSERT_TRUE(PutRegString(HKEY_CLASSES_ROOT, server_key, L"", L"C:\\Tools\\helper.dll"));
    ASSERT_TRUE(PutRegString(HKEY_LOCAL_MACHINE, server_key32, L"", L"C:\\Tools\\helper32.dll"));
    Answer(L"C:\\Tools\\helper.dll", AlertAnswer::Deny, RegistryValue(c.location, kGuid));
    EXPECT_EQ(GetRegString(HKEY_CLASSES_ROOT, server_key, L""),
              c.bits32 ? L"C:\\Tools\\helper.dll" : L"-C:\\Tools\\helper.dll");
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, server_key32, L""),
              c.bits32 ? L"-C:\\Tools\\helper32.dll" : L"C:\\Tools\\helper32.dll");
    // The list records the denied form of the server path that was actually changed.
    EXPECT_EQ(List(), Line(c.bits32 ? L"-C:\\Tools\\helper32.dll" : L"-C:\\Tools\\helper.dll"));
  }
  // The helper, toolbar and hook listings are checked after all cases: Deny never removed or
  // changed them.
  EXPECT_TRUE(test::RegKeyPresent(helpers.Root(), helpers.Subkey()));
  EXPECT_EQ(GetRegString(toolbar.Root(), toolbar.Subkey(), kGuid), L"Tool Band");
  EXPECT_EQ(GetRegString(hooks.Root(), hooks.Subkey(), kGuid), L"Hook") << "the listing stays";
}

TEST_F(AlertActions, DenyOfAServiceOnlyRecordsIt) {
  // The service key is a scratch key under HKCU, so its ImagePath can be read back after the Deny.
  ScratchRegistryKey service(HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Services\\kvsvc");
  ASSERT_TRUE(PutRegString(service.Root(), service.Subkey(), L"ImagePath",
                           L"%SystemRoot%\\kvsvc.exe", REG_EXPAND_SZ));
  Answer(L"C:\\Windows\\kvsvc.exe", AlertAnswer::Deny, [&](NewProgramAlert& a) {
    a.Request().EntryName = L"kvsvc";
    a.Request().SourceLocation = service.Path();
    a.Request().ServiceImagePath = L"%SystemRoot%\\kvsvc.exe";
    a.ShowFilePath(PathDisplay::Whole);
  });
  // The list line is "-Service: " plus the image text. The ImagePath value keeps its unexpanded
  // text.
  EXPECT_EQ(List(), Line(L"-Service: %SystemRoot%\\kvsvc.exe"));
  EXPECT_EQ(GetRegString(service.Root(), service.Subkey(), L"ImagePath"), L"%SystemRoot%\\kvsvc.exe");
}

class AlertDenyOfFiles : public AlertActions {
 protected:
  // QuarantineFolderPath() ends in a separator (the record name is appended to it directly). The
  // last character is dropped to name the folder itself.
  static std::wstring QuarantineFolder() {
    std::wstring folder = QuarantineFolderPath();
    folder.pop_back();
    return folder;
  }
  ScratchFolder quarantine_{QuarantineFolder()};
  test::SavedFile keep_record_{QuarantineFolderPath() + Quarantine::kRecordName};
  ScratchFolder tasks_{GetWindowsDir() + L"\\Tasks"};
  // If the Startup entry is missing, the value falls back to an empty path.
  ScratchFolder user_startup_{
      GetRegString(HKEY_CURRENT_USER, kShellFolders, L"Startup").value_or(L"")};
};

// In each case the file must leave its folder, its copy in quarantine (found by the original path)
// must hold the same bytes, and the list line must be "-" plus the path.
TEST_F(AlertDenyOfFiles, StartupFilesAndTasksAreMovedIntoQuarantine) {
  const std::wstring user_startup =
      GetRegString(HKEY_CURRENT_USER, kShellFolders, L"Startup").value_or(L"");
  const std::wstring common_startup =
      GetRegString(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Startup").value_or(L"");
  ASSERT_FALSE(user_startup.empty());
  ASSERT_FALSE(common_startup.empty());
  ScratchFolder user(user_startup), common(common_startup);
  const struct {
    std::wstring path;
    PathDisplay display;
  } cases[] = {
      {user.File(L"kelvo-test-deny.lnk"), PathDisplay::StartupFolder},
      {common.File(L"kelvo-test-deny.lnk"), PathDisplay::StartupFolder},
      {tasks_.File(L"kelvo-test-deny.job"), PathDisplay::Cut55},
  };
  for (const auto& c : cases) {
    RemovePath(ApprovalListPath());
    const std::string content = "link to " + ToAnsi(c.path);
    ASSERT_TRUE(test::WriteBytes(c.path, content));

    Answer(c.path, AlertAnswer::Deny, FolderFile(c.path, c.display));

    EXPECT_FALSE(test::PathIsFile(c.path)) << ToAnsi(c.path);
    const std::wstring copy = Quarantine().Find(c.path);
    EXPECT_EQ(test::ReadAllBytes(copy).value_or(""), content) << ToAnsi(c.path);
    EXPECT_EQ(List(), Line(L"-" + c.path)) << ToAnsi(c.path);
  }
  // Removes the quarantine copies and any files that remain, so later tests find neither.
  for (const auto& c : cases) {
    Quarantine().Remove(c.path);
    RemovePath(c.path);
  }
}

TEST_F(AlertDenyOfFiles, AFailedCopyLeavesTheFileInItsFolder) {
  const std::wstring path = user_startup_.File(L"kelvo-test-blocked.lnk");
  ASSERT_TRUE(test::WriteBytes(path, "shortcut"));
  // A folder of that name in quarantine makes the copy fail.
  ScratchFolder in_the_way(QuarantineFolderPath() + L"kelvo-test-blocked.lnk");

  const auto warnings =
      Answer(path, AlertAnswer::Deny, FolderFile(path, PathDisplay::StartupFolder), true);

  // The file stays where it is and nothing is in quarantine, but the decision is still saved. One
  // warning names the quarantine folder.
  EXPECT_EQ(test::ReadAllBytes(path).value_or(""), "shortcut");
  EXPECT_EQ(Quarantine().Find(path), L"");
  EXPECT_EQ(List(), Line(L"-" + path));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], L"was saved, but it could not be carried out: the file could "
                                    L"not be moved into the quarantine folder " +
                                        QuarantineFolderPath()))
      << ToUtf8(warnings[0]);
  RemovePath(path);
}

// Each case rewrites every target first, so any change an answer made would show in the checks
// after it.
TEST_F(AlertDenyOfFiles, AnAnswerThatCannotBeSavedChangesNothingAndSaysSo) {
  const std::wstring link = user_startup_.File(L"kelvo-test-unsaved.lnk");
  const std::wstring job = tasks_.File(L"kelvo-test-unsaved.job");
  ScratchRegistryKey clsid(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kGuid);
  const std::wstring server_key = clsid.Subkey() + L"\\InprocServer32";
  const std::wstring helpers = L"HKEY_CURRENT_USER\\Software\\Kelvo Tests\\Browser Helper Objects";
  const Fill service = [&](NewProgramAlert& a) {
    a.Request().EntryName = L"kvsvc";
    a.Request().ServiceImagePath = L"%SystemRoot%\\kvsvc.exe";
    a.ShowFilePath(PathDisplay::Whole);
  };
  const struct {
    const char* what;
    std::wstring command;
    AlertAnswer answer;
    Fill fill;
    const wchar_t* decision;  // "allow" or "block"
  } cases[] = {
      {"Run value, Approve", L"C:\\Tools\\tool.exe /min", AlertAnswer::Approve,
       RegistryValue(key_.Path(), L"Entry"), L"allow"},
      {"Run value, Deny", L"C:\\Tools\\tool.exe /min", AlertAnswer::Deny,
       RegistryValue(key_.Path(), L"Entry"), L"block"},
      {"screen saver, Deny", L"C:\\Tools\\tool.exe /min", AlertAnswer::Deny,
       RegistryValue(key_.Path(), L"Entry", L"NEW SCREEN SAVER ALERT"), L"block"},
      {"helper object, Deny", L"C:\\Tools\\helper.dll", AlertAnswer::Deny,
       RegistryValue(helpers, kGuid), L"block"},
      {"service, Approve", L"C:\\Windows\\kvsvc.exe", AlertAnswer::Approve, service, L"allow"},
      {"service, Deny", L"C:\\Windows\\kvsvc.exe", AlertAnswer::Deny, service, L"block"},
      {"Startup file, Deny", link, AlertAnswer::Deny, FolderFile(link, PathDisplay::StartupFolder),
       L"block"},
      {"task, Deny", job, AlertAnswer::Deny, FolderFile(job, PathDisplay::Cut55), L"block"},
  };
  // A list another program has made read-only.
  const std::string list = "C:\\keep.exe\r\n";
  ASSERT_TRUE(test::WriteBytes(ApprovalListPath(), list));
  // The list can be read but not written, so every save fails with the system text of error 5. The
  // attribute is cleared at the end so later tests can write and delete the list.
  ASSERT_TRUE(::SetFileAttributesW(ApprovalListPath().c_str(), FILE_ATTRIBUTE_READONLY));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(PutRegString(key_.Root(), key_.Subkey(), L"Entry", L"C:\\Tools\\tool.exe /min"));
    ASSERT_TRUE(PutRegString(HKEY_CLASSES_ROOT, server_key, L"", L"C:\\Tools\\helper.dll"));
    ASSERT_TRUE(test::WriteBytes(link, "shortcut"));
    ASSERT_TRUE(test::WriteBytes(job, "task"));

    const auto warnings = Answer(c.command, c.answer, c.fill, true);

    // The list keeps its old bytes, and no registry value or file was touched, whichever answer
    // and kind was given.
    EXPECT_EQ(List(), list);
    EXPECT_EQ(GetRegString(key_.Root(), key_.Subkey(), L"Entry"), L"C:\\Tools\\tool.exe /min");
    EXPECT_EQ(GetRegString(HKEY_CLASSES_ROOT, server_key, L""), L"C:\\Tools\\helper.dll");
    EXPECT_EQ(test::ReadAllBytes(link).value_or(""), "shortcut");
    EXPECT_EQ(test::ReadAllBytes(job).value_or(""), "task");
    ASSERT_EQ(warnings.size(), 1u);
    // The warning names the decision as "allow" for Approve and "block" for Deny, followed by the
    // quoted entry.
    EXPECT_TRUE(StartsWith(warnings[0], std::wstring(L"Torvane Pro: Your decision to ") +
                                            c.decision + L" \""))
        << ToUtf8(warnings[0]);
    EXPECT_TRUE(Contains(warnings[0], L"could not be saved, so nothing was changed"));
    EXPECT_TRUE(Contains(warnings[0], L"The approval list " + ApprovalListPath() +
                                          L" could not be written: " + SystemErrorText(5)))
        << ToUtf8(warnings[0]);
  }
  ::SetFileAttributesW(ApprovalListPath().c_str(), FILE_ATTRIBUTE_NORMAL);
  RemovePath(link);
  RemovePath(job);
}

TEST_F(AlertDenyOfFiles, ADenyThatCannotBeCarriedOutIsSavedAndSaysSo) {
  const std::wstring link = user_startup_.File(L"kelvo-test-stuck.lnk");
  ASSERT_TRUE(test::WriteBytes(link, "shortcut"));
  // A value that holds no text is not made into one.
  const BYTE bytes[] = {'C', 0, ':', 0, '\\', 0, 'b', 0};
  ASSERT_TRUE(test::PutRegValue(key_.Root(), key_.Subkey(), L"Binary", REG_BINARY, bytes, 8));

  auto warnings = Answer(L"C:\\b", AlertAnswer::Deny, RegistryValue(key_.Path(), L"Binary"), true);
  EXPECT_EQ(List(), Line(L"-C:\\b"));
  // The value keeps its binary type, so nothing was written into it.
  EXPECT_EQ(test::GetRegValue(key_.Root(), key_.Subkey(), L"Binary")->type,
            static_cast<DWORD>(REG_BINARY));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], L"was saved, but it could not be carried out: the registry "
                                    L"value \"Binary\" of " + key_.Path() + L" could not be changed"))
      << ToUtf8(warnings[0]);

  // A plain file stands where the quarantine folder should be.
  RemovePath(ApprovalListPath());
  {
    // The file sits where the quarantine folder would be made. It is scoped, so it is gone again
    // before the checks below.
    test::FileInPlaceOfFolder in_the_way(QuarantineFolder());
    ASSERT_TRUE(in_the_way.Ready());
    warnings = Answer(link, AlertAnswer::Deny, FolderFile(link, PathDisplay::StartupFolder), true);
  }

  EXPECT_EQ(test::ReadAllBytes(link).value_or(""), "shortcut");
  EXPECT_EQ(List(), Line(L"-" + link)) << "the decision is kept: the next pass tries again";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], L"was saved, but it could not be carried out: the quarantine "
                                    L"folder " + QuarantineFolderPath() + L" could not be made"))
      << ToUtf8(warnings[0]);
  RemovePath(link);
}

// Neither entry is of a kind that Deny handles, so Answer's default demands no warnings, and the
// value and the list stay unchanged.
TEST_F(AlertActions, DenyOfAnEntryOfNoKnownKindChangesAndRecordsNothing) {
  // A CLSID value with an empty text under a key other than the toolbar key.
  ASSERT_TRUE(PutRegString(key_.Root(), key_.Subkey(), kGuid, L""));
  Answer(L"C:\\Tools\\band.dll", AlertAnswer::Deny, RegistryValue(key_.Path(), kGuid));
  EXPECT_EQ(GetRegString(key_.Root(), key_.Subkey(), kGuid), L"");
  EXPECT_EQ(List(), "");

  // A value whose shown path lies in the Windows task folder is no registry case either.
  const std::wstring job = GetWindowsDir() + L"\\Tasks\\kelvo-test.job";
  ASSERT_TRUE(PutRegString(key_.Root(), key_.Subkey(), L"Job", job));
  Answer(job, AlertAnswer::Deny, RegistryValue(key_.Path(), L"Job"));
  EXPECT_EQ(GetRegString(key_.Root(), key_.Subkey(), L"Job"), job);
  EXPECT_EQ(List(), "");
}

}  // namespace
}  // namespace kelvo
