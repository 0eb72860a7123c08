// Path and file helpers on real files and registry values of the test prefix.

#include "platform/path_helpers.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/text.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_files.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::PathIsFile;
using test::PutRegString;
using test::SavedRegistryValue;
using test::ScratchFile;
using test::ScratchFolder;

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A text variable before and after a helper that may rewrite it.
struct RewriteCase {
  std::wstring given;
  std::wstring expected_result;
  std::wstring expected_variable;
};

// ExpandSystemPath gives the expanded text and leaves it in its argument too.
struct ExpandCase {
  std::wstring given;
  std::wstring expected;
};

void ExpectExpansions(std::initializer_list<ExpandCase> cases) {
  for (const ExpandCase& c : cases) {
    std::wstring variable = c.given;
    EXPECT_EQ(ExpandSystemPath(variable), c.expected) << c.given;
    EXPECT_EQ(variable, c.expected) << c.given;
  }
}

TEST(PathHelpers, WindowsAndSystemDirectoriesAreFoldersWithoutTrailingBackslash) {
  for (const std::wstring& dir : {GetWindowsDir(), GetSystemDir()}) {
    ASSERT_GT(dir.size(), 3u);
    EXPECT_FALSE(EndsWith(dir, L"\\")) << dir;
    const DWORD attributes = ::GetFileAttributesW(dir.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << dir;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << dir;
  }
  EXPECT_TRUE(PathIsFile(GetWindowsDir() + L"\\win.ini"));
  EXPECT_TRUE(StartsWith(GetSystemDir(), GetWindowsDir() + L"\\"));
}

TEST(PathHelpers, FileNameOfIsTheTextAfterTheLastBackslash) {
  const struct {
    const wchar_t* path;
    const wchar_t* name;
  } cases[] = {
      {L"C:\\WINDOWS\\", L""},
      {L"notepad.exe", L"notepad.exe"},
      {L"C:\\Program Files\\Tool\\tool.exe -min", L"tool.exe -min"},
      {L"C:\\a\\b/c.txt", L"b/c.txt"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
}

class PathFiles : public ::testing::Test {
 protected:
  ScratchFolder folder_{L"C:\\kelvo-tests\\paths"};
  ScratchFile plain_{folder_.File(L"plain.txt")};
  ScratchFile hidden_system_{folder_.File(L"hidden system.sys"), "x",
                             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
  ScratchFile read_only_{folder_.File(L"read only.txt"), "x", FILE_ATTRIBUTE_READONLY};
  ScratchFile app_{folder_.File(L"My App.exe"), "MZ"};
};

TEST_F(PathFiles, FileExistsExFindsFilesAndCutsASwitchOffTheCallersText) {
  const std::wstring app = app_.Path();
  const std::wstring quoted_app = L"\"" + app + L"\"";
  const RewriteCase cases[] = {
      // {given, "1" for true / "" for false, variable afterwards}
      {GetWindowsDir() + L"\\", L"", GetWindowsDir() + L"\\"},
      {L"C", L"", L"C"},
      {L"", L"", L""},
      {GetSystemDir(), L"", GetSystemDir()},  // a directory
      {folder_.Path(), L"", folder_.Path()},
      {hidden_system_.Path(), L"1", hidden_system_.Path()},
      {read_only_.Path(), L"1", read_only_.Path()},
      {plain_.Path(), L"1", plain_.Path()},
      {folder_.File(L"missing.txt"), L"", folder_.File(L"missing.txt")},
      // A pattern names no single file.
      {folder_.File(L"*.txt"), L"", folder_.File(L"*.txt")},
      // A quoted path with a switch: cut before the "/", unquoted and trimmed.
      {quoted_app + L" /s", L"1", app},
      {L"  " + quoted_app + L"  /s /t", L"1", app},
      {plain_.Path() + L" /p", L"1", plain_.Path()},
      // The rewrite happens even when the cut text names no file.
      {L"\"C:\\Missing\\x.exe\" /s", L"", L"C:\\Missing\\x.exe"},
      // Quotes without a switch are part of the name searched for.
      {quoted_app, L"", quoted_app},
      {quoted_app + L" -s", L"", quoted_app + L" -s"},
      // When the first test succeeds the text stays as it is, slashes included.
      {L"C:/kelvo-tests/paths/plain.txt", L"1", L"C:/kelvo-tests/paths/plain.txt"},
  };
  for (const auto& c : cases) {
    std::wstring variable = c.given;
    EXPECT_EQ(FileExistsEx(variable), !c.expected_result.empty()) << c.given;
    EXPECT_EQ(variable, c.expected_variable) << c.given;
  }
}

// Runs the test body with another current folder, and puts the old one back.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::wstring& folder) {
    wchar_t buffer[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, buffer);
    previous_ = buffer;
    ::SetCurrentDirectoryW(folder.c_str());
  }
  ~CurrentFolder() { ::SetCurrentDirectoryW(previous_.c_str()); }

 private:
  std::wstring previous_;
};

TEST_F(PathFiles, FileExistsExNeverFindsTheProgramsOwnNameAlone) {
  ScratchFile own(folder_.File(L"KELVO.EXE"), "MZ");
  CurrentFolder here(folder_.Path());

  for (const wchar_t* name : {L"KELVO.EXE", L"kelvo.exe", L"Kelvo.exe"}) {
    std::wstring variable = name;
    EXPECT_FALSE(FileExistsEx(variable)) << name;
  }
  // The file is there: other spellings of the same file are found.
  std::wstring relative = L".\\KELVO.EXE";
  EXPECT_TRUE(FileExistsEx(relative));
  std::wstring with_switch = L"KELVO.EXE /s";
  EXPECT_TRUE(FileExistsEx(with_switch));
  EXPECT_EQ(with_switch, L"KELVO.EXE");
}

TEST_F(PathFiles, DeleteFileForcedRemovesReadOnlyHiddenSystemFiles) {
  const std::wstring locked = folder_.File(L"locked.dat");
  ASSERT_TRUE(test::WriteBytes(locked, "x"));
  ASSERT_TRUE(::SetFileAttributesW(
      locked.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_FALSE(::DeleteFileW(locked.c_str()));  // the attributes do protect it

  DeleteFileForced(locked);
  EXPECT_EQ(::GetFileAttributesW(locked.c_str()), INVALID_FILE_ATTRIBUTES);

  DeleteFileForced(folder_.File(L"never there.dat"));  // silent
  EXPECT_TRUE(PathIsFile(plain_.Path()));
}

class SystemPathValues : public ::testing::Test {
 protected:
  static constexpr wchar_t kNt[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  static constexpr wchar_t kCv[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  SavedRegistryValue system_root_{HKEY_LOCAL_MACHINE, kNt, L"SystemRoot"};
  SavedRegistryValue program_files_{HKEY_LOCAL_MACHINE, kCv, L"ProgramFilesDir"};
};

TEST_F(SystemPathValues, ExpandSystemPathReplacesEachNotationInItsExactCase) {
  // Values that differ from the real folders show that they are read from the registry.
  ASSERT_TRUE(PutRegString(HKEY_LOCAL_MACHINE, kNt, L"SystemRoot", L"D:\\SysRoot"));
  ASSERT_TRUE(PutRegString(HKEY_LOCAL_MACHINE, kCv, L"ProgramFilesDir", L"E:\\Progs"));
  const std::wstring windows = GetWindowsDir();
  const std::wstring system = GetSystemDir();

  ExpectExpansions({
      {L"%SystemRoot%\\x.exe", L"D:\\SysRoot\\x.exe"},
      {L"%ProgramFiles%\\A\\a.exe", L"E:\\Progs\\A\\a.exe"},
      {L"system32\\DRIVERS\\x.sys", windows + L"\\system32\\DRIVERS\\x.sys"},
      {L"System32\\x.sys", windows + L"\\System32\\x.sys"},
      {L"\\SystemRoot\\System32\\drivers\\x.sys", system + L"\\drivers\\x.sys"},
      {L"\\systemroot\\x.sys", L"D:\\SysRoot\\x.sys"},
      {L"%systemroot%\\x.exe", L"D:\\SysRoot\\x.exe"},
      {L"\\??\\C:\\WINDOWS\\x.sys", L"C:\\WINDOWS\\x.sys"},
      {L"%SystemRoot%;%SystemRoot%", L"D:\\SysRoot;D:\\SysRoot"},
      {L"\"%ProgramFiles%\\A\\a.exe\" /k", L"\"E:\\Progs\\A\\a.exe\" /k"},
      // Other letter cases are left alone.
      {L"%SYSTEMROOT%\\x.exe", L"%SYSTEMROOT%\\x.exe"},
      {L"\\SystemRoot\\system32\\x.sys", L"\\SystemRoot\\system32\\x.sys"},
      {L"\\SystemRoot\\x.sys", L"\\SystemRoot\\x.sys"},
      {L"%programfiles%\\x.exe", L"%programfiles%\\x.exe"},
      {L"C:\\system32\\x.sys", L"C:\\system32\\x.sys"},
      {L"", L""},
  });
}

TEST_F(SystemPathValues, ExpandSystemPathRemovesTheNotationOfAMissingValue) {
  ASSERT_TRUE(test::DeleteRegValue(HKEY_LOCAL_MACHINE, kNt, L"SystemRoot"));
  ASSERT_TRUE(test::DeleteRegValue(HKEY_LOCAL_MACHINE, kCv, L"ProgramFilesDir"));
  ExpectExpansions({
      {L"%SystemRoot%\\x.exe", L"\\x.exe"},
      {L"%ProgramFiles%\\A\\a.exe", L"\\A\\a.exe"},
      {L"\\systemroot\\x.sys", L"\\x.sys"},
      {L"%systemroot%\\x.exe", L"\\x.exe"},
      {L"\\SystemRoot\\System32\\x.sys", GetSystemDir() + L"\\x.sys"},
  });
}

// Files that commands name: a program in a folder with a blank, a DLL and bare names in the system
// and Windows directories, and a shortcut in the user's Startup folder.
class CommandFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user_startup_folder_);
    ASSERT_TRUE(common_startup_folder_);
    ASSERT_TRUE(PathIsFile(tool_.Path()));
    ASSERT_TRUE(PathIsFile(shortcut_.Path()));
    ASSERT_TRUE(PathIsFile(common_shortcut_.Path()));
    ASSERT_TRUE(PathIsFile(dll_.Path()));
  }

  const std::wstring windows_ = GetWindowsDir();
  const std::wstring system_ = GetSystemDir();
  const std::optional<std::wstring> user_startup_folder_ =
      GetRegString(HKEY_CURRENT_USER, kShellFolders, L"Startup");
  const std::optional<std::wstring> common_startup_folder_ =
      GetRegString(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Startup");
  const std::wstring user_startup_ = user_startup_folder_.value_or(L"C:\\nowhere");
  const std::wstring common_startup_ = common_startup_folder_.value_or(L"C:\\nowhere");

  ScratchFolder tool_folder_{L"C:\\Program Files\\Tool"};
  ScratchFile tool_{tool_folder_.File(L"tool.exe"), "MZ"};
  ScratchFile dll_{system_ + L"\\x.dll", "MZ"};
  ScratchFile system_only_{system_ + L"\\kvsysonly.exe", "MZ"};
  ScratchFile windows_only_{windows_ + L"\\kvwinonly.exe", "MZ"};
  ScratchFile both_in_system_{system_ + L"\\kvboth.exe", "MZ"};
  ScratchFile both_in_windows_{windows_ + L"\\kvboth.exe", "MZ"};
  ScratchFolder user_startup_dir_{user_startup_};
  ScratchFile shortcut_{user_startup_dir_.File(L"My Tool.lnk"), "L"};
  ScratchFolder common_startup_dir_{common_startup_};
  ScratchFile common_shortcut_{common_startup_dir_.File(L"Other.lnk"), "L"};
};

TEST_F(CommandFiles, ResolveCommandPathFindsTheFileAndLeavesTheCleanedCommand) {
  const std::wstring tool = tool_.Path();
  const std::wstring dll = dll_.Path();
  const std::wstring in_startup = user_startup_ + L"\\My Tool.lnk -x";
  const RewriteCase cases[] = {
      // {command, result, caller's variable afterwards}
      {L"\"" + tool + L"\" -min", tool, tool},
      {L"\"" + tool + L"\"", tool, tool},
      {tool + L" /s", tool, tool},
      {tool + L" -minimized", tool, tool + L" -minimized"},
      {L"xyz " + tool, tool, tool},
      {L"rundll32.exe " + dll + L",Run", dll, dll + L",Run"},
      {L"RUNDLL32 " + dll + L",Run", dll, dll + L",Run"},
      // Bare names: the system directory first, then the Windows directory.
      {L"kvsysonly.exe", system_ + L"\\kvsysonly.exe", system_ + L"\\kvsysonly.exe"},
      {L"kvwinonly.exe", windows_ + L"\\kvwinonly.exe", windows_ + L"\\kvwinonly.exe"},
      {L"kvboth.exe /q", system_ + L"\\kvboth.exe", system_ + L"\\kvboth.exe"},
      {L"nothing-here.exe", L"nothing-here.exe", L"nothing-here.exe"},
      {L"-q /x", L"-q /x", L"q"},
      {L"", L"", L""},
      // Scheduled tasks name their own file: nothing changes.
      {windows_ + L"\\Tasks\\backup.job", windows_ + L"\\Tasks\\backup.job",
       windows_ + L"\\Tasks\\backup.job"},
      {L"\"c:\\x\\TASKS\\y.job\" -q /x", L"\"c:\\x\\TASKS\\y.job\" -q /x",
       L"\"c:\\x\\TASKS\\y.job\" -q /x"},
      // Inside a Startup folder (any letter case) the cleaned command is the answer, even though
      // a prefix of it is an existing file.
      {in_startup, in_startup, in_startup},
      {ToUpper(in_startup), ToUpper(in_startup), ToUpper(in_startup)},
      {common_startup_ + L"\\Other.lnk -y", common_startup_ + L"\\Other.lnk -y",
       common_startup_ + L"\\Other.lnk -y"},
      // No prefix is a file: the search stops at the folder's backslash.
      {L"C:\\Missing\\app.exe -x", L"C:\\Missing\\app.exe -x", L"C:\\Missing\\app.exe -x"},
      {L"\"C:\\Missing\\app.exe\" -x ", L"C:\\Missing\\app.exe", L"C:\\Missing\\app.exe"},
  };
  for (const auto& c : cases) {
    std::wstring variable = c.given;
    EXPECT_EQ(ResolveCommandPath(variable), c.expected_result) << c.given;
    EXPECT_EQ(variable, c.expected_variable) << c.given;
  }
}

TEST_F(CommandFiles, AnEmptyOrMissingStartupFolderValueTakesNoPart) {
  SavedRegistryValue user(HKEY_CURRENT_USER, kShellFolders, L"Startup");
  SavedRegistryValue common(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Startup");
  const std::wstring tool = tool_.Path();
  const std::wstring command = tool + L" -minimized";

  // The folder values are read at every call: a folder that holds the tool stops the search.
  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, kShellFolders, L"Startup", tool_folder_.Path()));
  std::wstring variable = command;
  EXPECT_EQ(ResolveCommandPath(variable), command);

  ASSERT_TRUE(PutRegString(HKEY_CURRENT_USER, kShellFolders, L"Startup", L""));
  ASSERT_TRUE(PutRegString(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Startup", L""));
  variable = command;
  EXPECT_EQ(ResolveCommandPath(variable), tool);
  EXPECT_EQ(variable, command);

  ASSERT_TRUE(test::DeleteRegValue(HKEY_CURRENT_USER, kShellFolders, L"Startup"));
  ASSERT_TRUE(test::DeleteRegValue(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Startup"));
  variable = command;
  EXPECT_EQ(ResolveCommandPath(variable), tool);
}

// The prefix search as a plain loop, one existence test per character removed: the search of
// ResolveCommandPath must give the same answer for every already clean command.
std::wstring PrefixSearchOneByOne(const std::wstring& command) {
  for (size_t length = command.size(); length > 0; --length) {
    std::wstring prefix = command.substr(0, length);
    if (EndsWith(prefix, L"\\")) return Trim(command);
    if (FileExistsEx(prefix)) return Trim(prefix);
  }
  return command;
}

class PrefixSearch : public ::testing::Test {
 protected:
  ScratchFolder folder_{L"C:\\kelvo-tests\\prefix"};
  ScratchFile upd_{folder_.File(L"upd.exe"), "MZ"};
  ScratchFile blank_{folder_.File(L"a b.exe"), "MZ"};
  ScratchFile one_{folder_.File(L"x"), "MZ"};
  ScratchFolder sub_{folder_.File(L"sub.d")};
  // Names that a listing of the folder cannot answer for alone: a short-name alias, and letters
  // beyond ASCII whose case the file system folds by its own table.
  ScratchFile long_{folder_.File(L"longfilename.exe"), "MZ"};
  ScratchFile accented_{folder_.File(L"na\u00efve.exe"), "MZ"};
  const std::wstring dir_ = folder_.Path() + L"\\";
};

TEST_F(PrefixSearch, GivesWhatTestingEveryPrefixGives) {
  const std::wstring cases[] = {
      dir_ + L"upd.exe",
      dir_ + L"upd.exe -min",
      dir_ + L"UPD.EXE x",
      dir_ + L"upd.exe. -min",
      dir_ + L"upd.exe . . x",
      dir_ + L"upd.exe...",
      dir_ + L"upd.exe" + std::wstring(300, L' ') + L"x",
      dir_ + L"upd.exe" + std::wstring(300, L'.') + L"x",
      dir_ + L"a b.exe c d",
      dir_ + L"a*b.exe",
      dir_ + L"upd.exe*x",
      dir_ + L"upd.exe\tx",
      dir_ + L"x y",
      dir_ + L"sub.d x",
      dir_ + L"missing.exe x",
      dir_ + L"longfilename.exe -a -b",
      dir_ + L"LONGFI~1.EXE -a -b",
      dir_ + L"NA\u00cfVE.EXE -a -b",
      dir_ + L"na\u00efve.exe -a -b",
      dir_ + L" . ",
      dir_,
      dir_ + std::wstring(300, L'n') + L"upd.exe",
      L"upd.exe x",
  };
  for (const std::wstring& command : cases) {
    std::wstring variable = command;
    EXPECT_EQ(ResolveCommandPath(variable), PrefixSearchOneByOne(command)) << ToAnsi(command);
    EXPECT_EQ(variable, command);
  }
}

TEST_F(PrefixSearch, AMegabyteCommandIsResolvedLikeAShortOne) {
  const size_t kMegabyte = 1 << 20;
  const struct {
    std::wstring command;
    std::wstring expected;
  } cases[] = {
      {dir_ + L"upd.exe " + std::wstring(kMegabyte, L'x'), dir_ + L"upd.exe"},
      {dir_ + L"upd.exe" + std::wstring(kMegabyte, L' ') + L"-x", dir_ + L"upd.exe"},
      {dir_ + L"upd.exe" + std::wstring(kMegabyte, L'.') + L"-x",
       dir_ + L"upd.exe" + std::wstring(kMegabyte, L'.')},
      {dir_ + std::wstring(kMegabyte, L'y'), dir_ + std::wstring(kMegabyte, L'y')},
      {L"C:\\" + std::wstring(kMegabyte, L'\\') + L"upd.exe", L"C:\\" + std::wstring(kMegabyte, L'\\') + L"upd.exe"},
      {dir_ + [&] {
         std::wstring deep;
         for (size_t i = 0; i < kMegabyte / 2; ++i) deep += L"a\\";
         return deep;
       }() + L"upd.exe",
       L""},  // a path longer than 32,767 characters names no file: the whole command
  };
  for (const auto& c : cases) {
    std::wstring variable = c.command;
    const std::wstring expected = c.expected.empty() ? c.command : c.expected;
    EXPECT_TRUE(ResolveCommandPath(variable) == expected) << ToAnsi(c.command.substr(0, 60));
    EXPECT_TRUE(variable == c.command);
  }
}

}  // namespace
}  // namespace kelvo
