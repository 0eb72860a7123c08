// Loading an alert prepares it from the entry's file: the resolved path, the program name,
// publisher and date from the real file, and the file whose icon is shown.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/alert_test_files.h"
#include "guard/new_program_alert.h"
#include "platform/handles.h"
#include "platform/platform_services.h"
#include "tests/support/scratch_files.h"

namespace kelvo {
namespace {

using test::CopyFixtureProgram;
using test::ScratchFolder;
using test::WriteBytes;

class AlertPreparation : public ::testing::Test {
 protected:
  ScratchFolder folder_{L"C:\\kelvo-tests\\alert-prep"};

  AlertRequest Prepare(const std::wstring& command) {
    state_.CurrentItemPath = command;
    NewProgramAlert alert(state_);
    return alert.Request();
  }
  GuardState state_;
};

TEST_F(AlertPreparation, MissingFileKeepsPlaceholdersAndHasNoIcon) {
  const std::wstring missing = folder_.File(L"gone\\nothing.exe");
  const AlertRequest request = Prepare(missing + L" /min");
  EXPECT_EQ(state_.CurrentItemPath, missing);
  EXPECT_EQ(request.FilePath, missing);
  EXPECT_EQ(request.ItemName, L"x");
  EXPECT_EQ(request.Publisher, L"Unknown");
  EXPECT_EQ(request.ProgramDate, L"Unknown");
  EXPECT_EQ(request.IconSource, L"");
  EXPECT_EQ(request.Title, L"NEW PROGRAM ALERT");
  EXPECT_EQ(request.EntryName, L"");
}

TEST_F(AlertPreparation, NameAndPublisherComeFromTheVersionResource) {
  const struct {
    const wchar_t* fixture;
    const wchar_t* file;
    const wchar_t* name;
    const wchar_t* publisher;
  } cases[] = {
      // ProductName is longer than FileDescription; the version's commas become full stops.
      {L"suite", L"suite.exe", L"Tool Suite 1. 2. 0. 5", L"Tool Works Ltd"},
      // FileDescription is longer; ProductVersion stands in; a company of blanks is unknown.
      {L"agent", L"agent.exe", L"Tool Suite Agent 3. 1", L"Unknown"},
      // No version resource at all: the file name and a blank.
      {L"plain", L"tool.exe", L"tool.exe ", L"Unknown"},
      // Only an internal name, no version: it and a blank.
      {L"internal", L"intern.exe", L"tooli ", L"Unknown"},
      // Lengths are compared before trimming: "  Tool  " beats "Toolbox".
      {L"trim", L"trim.exe", L"Tool 2.0", L"Tool Works Ltd"},
  };
  for (const auto& c : cases) {
    const std::wstring path = folder_.File(c.file);
    ASSERT_TRUE(CopyFixtureProgram(c.fixture, path)) << c.fixture;
    const AlertRequest request = Prepare(path);
    EXPECT_EQ(request.ItemName, c.name) << c.fixture;
    EXPECT_EQ(request.Publisher, c.publisher) << c.fixture;
    EXPECT_EQ(request.ProgramDate, FileDateText(path)) << c.fixture;
    EXPECT_NE(request.ProgramDate, L"Unknown") << c.fixture;
    EXPECT_EQ(request.IconSource, path) << c.fixture;
  }
}

// The scanner's own name for the entry stands in only where the file gave none; a name the
// scanner sets replaces whatever the file gave.
TEST_F(AlertPreparation, TheScannersNameFillsInOnlyForAMissingFile) {
  const std::wstring present = folder_.File(L"suite.exe");
  ASSERT_TRUE(CopyFixtureProgram(L"suite", present));
  const struct {
    std::wstring command;
    bool set;  // SetProgramName before NameIfUnnamed
    const wchar_t* name;
  } cases[] = {
      {folder_.File(L"gone.exe"), false, L"Updater"},
      {present, false, L"Tool Suite 1. 2. 0. 5"},
      {folder_.File(L"gone.exe"), true, L"Display Name"},
      {present, true, L"Display Name"},
  };
  for (const auto& c : cases) {
    state_.CurrentItemPath = c.command;
    NewProgramAlert alert(state_);
    if (c.set) alert.SetProgramName(L"Display Name");
    alert.NameIfUnnamed(L"Updater");
    EXPECT_EQ(alert.Request().ItemName, c.name) << c.command << (c.set ? L" (set)" : L"");
  }
}

TEST_F(AlertPreparation, QuotedCommandIsReplacedByTheProgramPathForGood) {
  ScratchFolder spaced(folder_.File(L"Tool Suite"));
  const std::wstring path = spaced.File(L"suite.exe");
  ASSERT_TRUE(CopyFixtureProgram(L"suite", path));
  const AlertRequest request = Prepare(L"\"" + path + L"\" -min");
  EXPECT_EQ(state_.CurrentItemPath, path);
  EXPECT_EQ(request.FilePath, path);
  EXPECT_EQ(request.ItemName, L"Tool Suite 1. 2. 0. 5");
}

// The first bytes of a task file: a header, then the program as a Unicode path ending in zeros.
std::string TaskFileBytes(const std::wstring& program) {
  std::string bytes(70, '\x46');
  for (wchar_t c : program) {
    bytes.push_back(static_cast<char>(c));
    bytes.push_back('\0');
  }
  bytes.append(6, '\0');
  bytes.append(300, '\x11');
  return bytes;
}

TEST_F(AlertPreparation, TaskFileShowsTheIconOfItsProgramButKeepsItsOwnPath) {
  ScratchFolder tasks(folder_.File(L"Tasks"));
  const std::wstring program = folder_.File(L"backup.exe");
  ASSERT_TRUE(CopyFixtureProgram(L"suite", program));
  const struct {
    const wchar_t* file;
    std::wstring program_in_task;
    std::wstring icon_source;  // empty: the task file itself
  } cases[] = {
      {L"backup.job", program, program},
      {L"BACKUP2.JOB", program, L""},  // the extension test is exact
      {L"orphan.job", folder_.File(L"missing.exe"), L""},
  };
  for (const auto& c : cases) {
    const std::wstring job = tasks.File(c.file);
    ASSERT_TRUE(WriteBytes(job, TaskFileBytes(c.program_in_task)));
    const AlertRequest request = Prepare(job);
    EXPECT_EQ(state_.CurrentItemPath, job) << c.file;
    EXPECT_EQ(request.FilePath, job) << c.file;
    EXPECT_EQ(request.ItemName, std::wstring(c.file) + L" ") << c.file;
    EXPECT_EQ(request.IconSource, c.icon_source.empty() ? job : c.icon_source) << c.file;
  }
}

TEST_F(AlertPreparation, ShortcutShowsTheIconOfItsTarget) {
  const std::wstring target = folder_.File(L"tool.exe");
  ASSERT_TRUE(CopyFixtureProgram(L"suite", target));
  const std::wstring link = folder_.File(L"Tool.lnk");
  {
    ComScope com;
    ComPtr<IShellLinkW> shell_link;
    ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IShellLinkW,
                                             reinterpret_cast<void**>(shell_link.put()))));
    ASSERT_TRUE(SUCCEEDED(shell_link->SetPath(target.c_str())));
    ComPtr<IPersistFile> file;
    ASSERT_TRUE(SUCCEEDED(
        shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put()))));
    ASSERT_TRUE(SUCCEEDED(file->Save(link.c_str(), TRUE)));
  }
  const AlertRequest request = Prepare(link);
  EXPECT_EQ(state_.CurrentItemPath, link);
  EXPECT_EQ(request.ItemName, L"Tool.lnk ");
  EXPECT_EQ(request.IconSource, target);
}

}  // namespace
}  // namespace kelvo
