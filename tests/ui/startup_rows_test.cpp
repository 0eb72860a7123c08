// The rows of the Startup List made from real approval-list lines, with real files in the
// system and Windows directories and in the quarantine folder, and the lines made back.

#include "ui/startup_rows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "guard/quarantine.h"
#include "platform/text.h"
#include "tests/support/scratch_files.h"

namespace kelvo {
namespace {

// Returns the text the system wrote into a MAX_PATH buffer.
std::wstring WindowsDir() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetWindowsDirectoryW(buffer, MAX_PATH);
  return buffer;
}
std::wstring SystemDir() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetSystemDirectoryW(buffer, MAX_PATH);
  return buffer;
}
std::wstring Fixture(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\')) + L"\\ui_driver\\kvfix_" + name + L".exe";
}

// Members are built in declaration order: the folder before the agent copy placed in it, and the
// quarantine folder before the file written into it. Destruction runs in reverse, so the files go
// before their folders.
class StartupRows : public ::testing::Test {
 protected:
  test::ScratchFolder folder_{L"C:\\kelvo-tests\\rows"};
  // A copy of the agent fixture's bytes, which is where the row name "Tool Suite Agent" comes
  // from.
  test::ScratchFile agent_{folder_.File(L"agent.exe"), test::ReadBytes(Fixture(L"agent"))};
  // A bare name is found in the system directory first, then in the Windows directory.
  test::ScratchFile in_system_{SystemDir() + L"\\kelvo-rows-sys.exe"};
  // The same name in the Windows directory shows that the copy in the system directory wins.
  test::ScratchFile in_both_windows_{WindowsDir() + L"\\kelvo-rows-sys.exe"};
  test::ScratchFile in_windows_{WindowsDir() + L"\\kelvo-rows-win.exe"};
  // The comma expression runs CreateQuarantineFolder for its effect during construction and stores
  // true.
  bool quarantine_folder_ = (CreateQuarantineFolder(), true);
  // The file itself is absent from C:\Elsewhere, so its row name can come only from this
  // quarantined copy.
  test::ScratchFile quarantined_{WindowsDir() + L"\\KVQuarantine\\kelvo-rows-gone.exe",
                                 test::ReadBytes(Fixture(L"agent"))};
};

TEST_F(StartupRows, EachKindOfLineGivesItsRowOrNone) {
  const struct {
    std::wstring line;
    bool row;
    // Cases that expect no row leave these empty, because they are never compared.
    std::wstring name = {}, status = {}, type = {}, tag = {};
    bool checked = false;
  } cases[] = {
      {agent_.Path() + L" /min", true, L"Tool Suite Agent", L"Approved", L"Program",
       folder_.File(L"agent.exe"), true},
      {L"-C:\\Tools\\tool.exe", true, L"tool.exe", L"Blocked", L"Program", L"C:\\Tools\\tool.exe",
       false},
      {L"kelvo-rows-sys.exe", true, L"kelvo-rows-sys.exe", L"Approved", L"Program",
       SystemDir() + L"\\kelvo-rows-sys.exe", true},
      {L"-kelvo-rows-win.exe", true, L"kelvo-rows-win.exe", L"Blocked", L"Program",
       WindowsDir() + L"\\kelvo-rows-win.exe", false},
      // Deny moved the file into quarantine: its name still comes from the copy there.
      {L"C:\\Elsewhere\\kelvo-rows-gone.exe", true, L"Tool Suite Agent", L"Approved", L"Program",
       L"C:\\Elsewhere\\kelvo-rows-gone.exe", true},
      {L"Host: 127.0.0.1 adserver", true, L"127.0.0.1 adserver", L"Approved", L"Host",
       L"Host: 127.0.0.1 adserver", true},
      {L"-Host:  10.0.0.1 ads # old", true, L"10.0.0.1 ads # old", L"Blocked", L"Host",
       L"-Host: 10.0.0.1 ads # old", false},
      {L"-Service: C:\\WINDOWS\\system32\\svc.exe", true, L"svc.exe", L"Blocked", L"Service",
       L"-Service: C:\\WINDOWS\\system32\\svc.exe", false},
      {L"Service: system32\\drivers\\x.sys", true, L"x.sys", L"Approved", L"Service",
       L"Service: system32\\drivers\\x.sys", true},
      {L"Host: a.b", false},  // 9 characters
      {L"Service:x", false},
      {L"   ", false},
      {L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.line));
    const auto row = RowForLine(c.line);
    // ASSERT stops the loop at the first wrong answer, so no later check reads an empty optional.
    ASSERT_EQ(row.has_value(), c.row);
    if (!row) continue;
    EXPECT_EQ(row->name, c.name);
    EXPECT_EQ(row->status, c.status);
    EXPECT_EQ(row->type, c.type);
    // Tags are compared without regard to case, so a path resolved through the system directories
    // may differ from the expected one in letter case only.
    EXPECT_TRUE(EqualsNoCase(row->tag, c.tag)) << ToAnsi(row->tag);
    EXPECT_EQ(row->checked, c.checked);
  }
}

// In these cases the extension and the words in the path or name decide together: the same file
// name is a Toolbar as a DLL but a Program as an EXE, and an OCX becomes a Toolbar only when its
// name says HELPER.
TEST(StartupRowType, FollowsTheFileAndItsNameWithoutRegardToCase) {
  const struct {
    const wchar_t* tag;
    const wchar_t* name;
    const wchar_t* type;
  } cases[] = {
      {L"C:\\Program Files\\Bars\\toolbar.dll", L"Bars", L"Toolbar"},
      {L"C:\\Program Files\\Bars\\toolbar.exe", L"Bars", L"Program"},
      {L"C:\\Shop\\Helper.OCX", L"Shopping", L"Program"},
      {L"C:\\Shop\\Helper.OCX", L"Shopping HELPER", L"Toolbar"},
      {L"C:\\Shop\\x.dll", L"My BHO", L"Toolbar"},
      {L"C:\\Shop\\SearchPlugin.dll", L"x", L"Toolbar"},
      {L"C:\\Shop\\x.dll", L"x", L"Program"},
      {L"C:\\WINDOWS\\system32\\logon.SCR", L"Logon", L"Screen Saver"},
      {L"C:\\Windows\\TASKS\\Backup.job", L"Backup.job", L"Task"},
      {L"C:\\Tools\\tool.exe", L"Tool", L"Program"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileRowType(c.tag, c.name), c.type) << ToAnsi(c.tag);
}

TEST(StartupRowLine, TickedRowsApproveAndClearedRowsBlock) {
  const struct {
    const wchar_t* tag;
    bool checked;
    const wchar_t* line;
  } cases[] = {
      {L"C:\\Tools\\tool.exe", true, L"C:\\Tools\\tool.exe"},
      {L"C:\\Tools\\tool.exe", false, L"-C:\\Tools\\tool.exe"},
      {L"-Host: 127.0.0.1 adserver", true, L"Host: 127.0.0.1 adserver"},
      {L"-Host: 127.0.0.1 adserver", false, L"-Host: 127.0.0.1 adserver"},
      {L"Service: C:\\svc.exe", true, L"Service: C:\\svc.exe"},
      {L"Service: C:\\svc.exe", false, L"-Service: C:\\svc.exe"},
  };
  // A leading "-" on the tag is dropped, and one is added back only for a cleared row.
  for (const auto& c : cases) EXPECT_EQ(LineForRow(c.tag, c.checked), c.line) << ToAnsi(c.tag);
}

// The row menu's "Show File Properties": a file that exists, a service whose file exists, never
// a host, never a blocked service (its path keeps the "-").
TEST(StartupRowMenu, PropertiesAreOfferedForExistingFilesOnly) {
  test::ScratchFile driver(SystemDir() + L"\\drivers\\kelvo-x.sys");
  test::ScratchFolder folder(L"C:\\kelvo-tests\\menu");
  test::ScratchFile program(folder.File(L"menu-tool.exe"));
  // A blocked service keeps its "-" in the properties path, so even an existing driver is not
  // offered.
  const std::wstring driver_path = SystemDir() + L"\\drivers\\kelvo-x.sys";
  const struct {
    std::wstring tag;
    bool offered;
    std::wstring path;
  } cases[] = {
      {program.Path(), true, program.Path()},
      {folder.File(L"missing.exe"), false, folder.File(L"missing.exe")},
      {L"Host: 127.0.0.1 adserver", false, L"Host: 127.0.0.1 adserver"},
      {L"Service: system32\\drivers\\kelvo-x.sys", true, SystemDir() + L"\\drivers\\kelvo-x.sys"},
      {L"-Service: " + driver_path, false, L"-" + driver_path},
      {L"-Service: system32\\drivers\\kelvo-x.sys", false, L"-system32\\drivers\\kelvo-x.sys"},
      {L"Service: %SystemRoot%\\system32\\drivers\\kelvo-x.sys", true,
       SystemDir() + L"\\drivers\\kelvo-x.sys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.tag));
    // A relative service path resolves under the system directory, and %SystemRoot% is expanded; a
    // host tag passes through unchanged.
    EXPECT_EQ(PropertiesAvailable(c.tag), c.offered);
    EXPECT_TRUE(EqualsNoCase(PropertiesPath(c.tag), c.path)) << ToAnsi(PropertiesPath(c.tag));
  }
}

}  // namespace
}  // namespace kelvo
