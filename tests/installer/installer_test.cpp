// The setup file end to end, in a fresh copy of the Wine prefix (run_in_fresh_prefix.sh): the
// silent and the interactive installation, the installed Kelvo.exe started by its bare name, and
// the uninstaller, which lets Kelvo.exe answer for its own work and then gives the machine back.
//
// The setup file is KELVO_SETUP (a Windows path); when KELVO_TEST_ROOT names the test root
// certificate, the setup is the release signed with the test certificate and its signatures are
// checked as well.

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <softpub.h>
#include <wintrust.h>
#include <tlhelp32.h>

#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "kelvo_version.h"
#include "platform/authenticode.h"
#include "platform/version_resource.h"
#include "settings/settings_store.h"
#include "tests/support/child_process.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_files.h"
#include "tests/support/trusted_root.h"
#include "tests/support/ui_automation.h"

namespace kelvo {
namespace {

using test::ChildProcess;
using test::GetRegString;
using test::PathIsFile;
using test::PutRegString;
using test::RegKeyPresent;
using test::WaitUntil;

constexpr DWORD kTimeout = 60000;
constexpr wchar_t kVersion[] = L"" KELVO_VERSION_TEXT;
constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TorvanePro";
constexpr wchar_t kSettings[] = L"Software\\Torvane Pro";
constexpr wchar_t kWinlogon[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kTestValue[] = L"Kelvo installer test";

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[1024] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, buffer, 1024);
  return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

std::wstring WindowsDir() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetWindowsDirectoryW(buffer, MAX_PATH);
  return buffer;
}
std::wstring InWindows(const std::wstring& name) { return WindowsDir() + L"\\" + name; }
std::wstring Quarantine() { return InWindows(L"KVQuarantine"); }

std::wstring MenuFolder() {
  wchar_t buffer[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, buffer);
  return std::wstring(buffer) + L"\\Torvane Pro";
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file a shell link points at, read through the shell's own link object.
std::wstring ShortcutTarget(const std::wstring& link) {
  const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring target;
  IShellLinkW* shell_link = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IShellLinkW, reinterpret_cast<void**>(&shell_link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
          SUCCEEDED(shell_link->GetPath(path, MAX_PATH, nullptr, 0))) {
        target = path;
      }
      file->Release();
    }
    shell_link->Release();
  }
  if (SUCCEEDED(init)) ::CoUninitialize();
  return target;
}

// WinVerifyTrust's answer for the file's embedded signature.
LONG TrustAnswer(const std::wstring& path) {
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = path.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const HWND no_ui = static_cast<HWND>(INVALID_HANDLE_VALUE);
  const LONG answer = ::WinVerifyTrust(no_ui, &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  ::WinVerifyTrust(no_ui, &action, &data);
  return answer;
}

// True while a process of that program name runs.
bool Running(const wchar_t* exe_name) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found;
       more = ::Process32NextW(snapshot, &entry)) {
    found = ::lstrcmpiW(entry.szExeFile, exe_name) == 0;
  }
  ::CloseHandle(snapshot);
  return found;
}

// The full path of a running process's program file.
std::wstring ImagePath(DWORD process_id) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  const bool got = ::QueryFullProcessImageNameW(process, 0, path, &size);
  ::CloseHandle(process);
  return got ? std::wstring(path, size) : std::wstring();
}

class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = Environment(L"KELVO_SETUP");
    ASSERT_TRUE(PathIsFile(setup_)) << "no setup file; KELVO_SETUP names "
                                    << testing::PrintToString(setup_);
    ASSERT_FALSE(PathIsFile(InWindows(L"Kelvo.exe"))) << "the prefix is not fresh";
    ASSERT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, kUninstallKey)) << "the prefix is not fresh";
  }

  // Whatever a failed test left installed goes, so that the next test starts fresh.
  void TearDown() override {
    for (const wchar_t* name : {L"Kelvo.exe", L"Kelvo Manual.html", L"KelvoUninstall.exe",
                                L"wlist.dat"}) {
      test::RemovePath(InWindows(name));
    }
    test::RemovePath(Quarantine());
    test::RemovePath(MenuFolder());
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSettings);
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettings);
    test::DeleteRegValue(HKEY_CURRENT_USER, kRun, kTestValue);
    PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Explorer.exe");
  }

  void InstallSilently() {
    ChildProcess setup(L"\"" + setup_ + L"\" /S");
    DWORD exit_code = 1;
    ASSERT_TRUE(setup.WaitForExit(kTimeout, &exit_code)) << "the silent setup did not end";
    ASSERT_EQ(exit_code, 0u);
    ASSERT_TRUE(PathIsFile(InWindows(L"Kelvo.exe")));
  }

  // The uninstaller hands over to a copy of itself and ends; the copy removes the uninstaller
  // last, so its going marks the end.
  static void WaitForUninstallToFinish() {
    ASSERT_TRUE(WaitUntil([] { return !PathIsFile(InWindows(L"KelvoUninstall.exe")); }, 120000))
        << "the uninstaller did not finish";
  }

  static void UninstallSilently(const std::wstring& options) {
    ChildProcess uninstaller(L"\"" + InWindows(L"KelvoUninstall.exe") + L"\" /S" + options);
    ASSERT_TRUE(uninstaller.WaitForExit(kTimeout));
    WaitForUninstallToFinish();
  }

  // An installed, not first-run state with every protection off, so that a start opens the main
  // window without asking anything.
  static void QuietSettings() {
    for (const wchar_t* flag : kProtectionFlags) PutRegString(HKEY_LOCAL_MACHINE, kSettings, flag, L"0");
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"FirstTime", L"1");
  }

  // What the product leaves behind while it guards: registered as the user's shell, a Run value
  // it has blocked with the line that records it, and (when asked) a file in quarantine.
  static void ProductAtWork(bool quarantined_file) {
    QuietSettings();
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"Startup", L"1");
    PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Kelvo.exe /shell");
    PutRegString(HKEY_CURRENT_USER, kRun, kTestValue, L"-C:\\Tools\\blocked.exe");
    ASSERT_TRUE(test::WriteBytes(InWindows(L"wlist.dat"), "-C:\\Tools\\blocked.exe\r\n"));
    ::CreateDirectoryW(Quarantine().c_str(), nullptr);
    ASSERT_TRUE(test::WriteBytes(Quarantine() + L"\\KVQuarantine.idx", ""));
    if (quarantined_file) {
      ASSERT_TRUE(test::WriteBytes(Quarantine() + L"\\Updater.lnk", "blocked shortcut"));
    }
  }

  static void ExpectEverythingRemoved() {
    for (const wchar_t* name : {L"Kelvo.exe", L"Kelvo Manual.html", L"KelvoUninstall.exe"}) {
      EXPECT_FALSE(PathIsFile(InWindows(name))) << testing::PrintToString(name);
    }
    EXPECT_FALSE(FolderExists(MenuFolder())) << "the Start-menu folder and its shortcuts";
    EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Explorer.exe");
    EXPECT_FALSE(test::GetRegValue(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro"));
  }

  std::wstring setup_;
};

TEST_F(Installation, SilentInstallPutsEverythingInPlaceAndStartsNothing) {
  InstallSilently();

  // The files, in the Windows directory.
  const std::wstring kelvo = InWindows(L"Kelvo.exe");
  const std::wstring manual = InWindows(L"Kelvo Manual.html");
  const std::wstring uninstaller = InWindows(L"KelvoUninstall.exe");
  EXPECT_TRUE(PathIsFile(manual));
  EXPECT_NE(test::ReadBytes(manual).find("<title>Torvane Pro Manual</title>"), std::string::npos);
  EXPECT_TRUE(PathIsFile(uninstaller));

  // One version number: Kelvo.exe's resource, the setup's resource and name, the entry.
  const std::vector<std::wstring> kelvo_version =
      ReadVersionStrings(kelvo, {L"ProductName", L"ProductVersion", L"CompanyName"});
  EXPECT_EQ(kelvo_version[0], L"Torvane Pro");
  EXPECT_EQ(kelvo_version[1], kVersion);
  const std::vector<std::wstring> setup_version =
      ReadVersionStrings(setup_, {L"ProductName", L"ProductVersion", L"FileVersion", L"CompanyName"});
  EXPECT_EQ(setup_version[0], L"Torvane Pro");
  EXPECT_EQ(setup_version[1], kVersion);
  EXPECT_EQ(setup_version[2], kVersion);
  EXPECT_EQ(setup_version[3], kelvo_version[2]);
  EXPECT_NE(setup_.find(std::wstring(L"TorvanePro-Setup-") + kVersion + L".exe"),
            std::wstring::npos);

  // The Start-menu shortcuts, for every user.
  const struct {
    const wchar_t* link;
    std::wstring target;
  } shortcuts[] = {{L"Torvane Pro.lnk", kelvo},
                   {L"Torvane Pro Manual.lnk", manual},
                   {L"Uninstall Torvane Pro.lnk", uninstaller}};
  for (const auto& s : shortcuts) {
    EXPECT_EQ(Lower(ShortcutTarget(MenuFolder() + L"\\" + s.link)), Lower(s.target)) << s.link;
  }

  // The Add/Remove Programs entry, per machine.
  const auto entry = [](const wchar_t* name) {
    return GetRegString(HKEY_LOCAL_MACHINE, kUninstallKey, name).value_or(L"<missing>");
  };
  EXPECT_EQ(entry(L"DisplayName"), L"Torvane Pro");
  EXPECT_EQ(entry(L"DisplayVersion"), kVersion);
  EXPECT_EQ(entry(L"Publisher"), kelvo_version[2]);
  EXPECT_EQ(Lower(entry(L"DisplayIcon")), Lower(kelvo + L",0"));
  EXPECT_EQ(Lower(entry(L"UninstallString")), Lower(L"\"" + uninstaller + L"\""));
  EXPECT_EQ(Lower(entry(L"QuietUninstallString")), Lower(L"\"" + uninstaller + L"\" /S"));
  const auto size = test::GetRegValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize");
  ASSERT_TRUE(size && size->type == REG_DWORD && size->data.size() == 4);
  const DWORD size_kb = *reinterpret_cast<const DWORD*>(size->data.data());
  EXPECT_GE(size_kb, test::ReadBytes(kelvo).size() / 1024) << "the size counts Kelvo.exe";

  // Nothing was started: no first run registered the program or wrote its settings.
  EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, kSettings));
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell").value_or(L"").find(L"Kelvo"),
            std::wstring::npos);

  // Without a certificate the release is unsigned, inside and out.
  if (Environment(L"KELVO_TEST_ROOT").empty()) {
    EXPECT_EQ(TrustAnswer(setup_), TRUST_E_NOSIGNATURE);
    EXPECT_EQ(TrustAnswer(kelvo), TRUST_E_NOSIGNATURE);
  }

  UninstallSilently(L"");
  ExpectEverythingRemoved();
}

TEST_F(Installation, InstalledKelvoRunsFromTheWindowsDirectoryByItsBareName) {
  InstallSilently();
  QuietSettings();
  // Neither the test's folder nor the working folder holds a Kelvo.exe: the name must be found
  // where Windows looks for programs named without a folder.
  test::ScratchFolder elsewhere(L"C:\\kelvo-installer-test");
  wchar_t previous[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(elsewhere.Path().c_str()));

  {
    ChildProcess registration(L"Kelvo.exe /setup");
    ASSERT_TRUE(registration.Started())
        << "Kelvo.exe not found by its bare name, error " << ::GetLastError();
    EXPECT_TRUE(registration.WaitForExit(kTimeout));
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Kelvo.exe /shell");
  }
  {
    ChildProcess kelvo(L"Kelvo.exe /main");
    ASSERT_TRUE(kelvo.Started());
    const HWND window = ui::FindWindowShowing(L"Instant Scan", kTimeout);
    ASSERT_NE(window, nullptr) << "the main window did not open";
    EXPECT_EQ(Lower(ImagePath(kelvo.Id())), Lower(InWindows(L"Kelvo.exe")));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(kelvo.WaitForExit(kTimeout));
  }
  ::SetCurrentDirectoryW(previous);

  UninstallSilently(L"");
  ExpectEverythingRemoved();
}

// The silent uninstall answers Kelvo.exe's question itself: Yes (restore, keep the settings) by
// default, No with /ANSWER=NO. The quarantine folder stays exactly when it still holds files.
TEST_F(Installation, SilentUninstallAnswersTheProductsQuestionAndKeepsQuarantinedFiles) {
  const struct {
    const wchar_t* options;
    bool quarantined_file;
    const wchar_t* run_value_after;  // the blocked Run value: put back by Yes, left by No
    bool settings_kept;
  } cases[] = {
      {L"", true, L"C:\\Tools\\blocked.exe", true},
      {L" /ANSWER=NO", false, L"-C:\\Tools\\blocked.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(L"uninstall /S") + c.options);
    InstallSilently();
    ProductAtWork(c.quarantined_file);

    UninstallSilently(c.options);

    ExpectEverythingRemoved();
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kRun, kTestValue), c.run_value_after);
    EXPECT_EQ(RegKeyPresent(HKEY_LOCAL_MACHINE, kSettings), c.settings_kept);
    EXPECT_FALSE(PathIsFile(InWindows(L"wlist.dat"))) << "Kelvo.exe deletes its list";
    EXPECT_EQ(FolderExists(Quarantine()), c.quarantined_file);
    if (c.quarantined_file) {
      EXPECT_TRUE(PathIsFile(Quarantine() + L"\\Updater.lnk"));
    }
    TearDown();
  }
}

// Installing again (a newer version, a repair) replaces the program's files and keeps what the
// user decided and set.
TEST_F(Installation, InstallingAgainKeepsDecisionsSettingsAndQuarantine) {
  InstallSilently();
  ProductAtWork(/*quarantined_file=*/true);
  PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"ShellLocation", L"C:\\Shells\\mine.exe");
  ASSERT_TRUE(test::WriteBytes(InWindows(L"Kelvo Manual.html"), "stale"));

  InstallSilently();

  EXPECT_NE(test::ReadBytes(InWindows(L"Kelvo Manual.html")), "stale") << "files are replaced";
  EXPECT_EQ(test::ReadBytes(InWindows(L"wlist.dat")), "-C:\\Tools\\blocked.exe\r\n");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"ShellLocation"), L"C:\\Shells\\mine.exe");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"Startup"), L"1");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell"), L"Kelvo.exe /shell");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kRun, kTestValue), L"-C:\\Tools\\blocked.exe");
  EXPECT_TRUE(PathIsFile(Quarantine() + L"\\Updater.lnk"));
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), kVersion);

  UninstallSilently(L"");
  ExpectEverythingRemoved();
}

// While Kelvo.exe runs its file is in use, and a second "Kelvo.exe /uninstall" would end at once
// without undoing anything: neither the setup nor the uninstaller goes on, and both say so in
// their exit code.
TEST_F(Installation, ARunningKelvoStopsSetupAndUninstallWithAnError) {
  InstallSilently();
  QuietSettings();
  const std::string installed = test::ReadBytes(InWindows(L"Kelvo.exe"));
  ChildProcess kelvo(L"\"" + InWindows(L"Kelvo.exe") + L"\" /main");
  const HWND window = ui::FindWindowShowing(L"Instant Scan", kTimeout);
  ASSERT_NE(window, nullptr);

  DWORD exit_code = 0;
  ChildProcess setup(L"\"" + setup_ + L"\" /S");
  ASSERT_TRUE(setup.WaitForExit(kTimeout, &exit_code));
  EXPECT_EQ(exit_code, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // "_?=" keeps the uninstaller in place (no copy of itself), so its exit code is seen.
  ChildProcess uninstaller(L"\"" + InWindows(L"KelvoUninstall.exe") + L"\" /S _?=" + WindowsDir());
  ASSERT_TRUE(uninstaller.WaitForExit(kTimeout, &exit_code));
  EXPECT_EQ(exit_code, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(test::ReadBytes(InWindows(L"Kelvo.exe")), installed);
  EXPECT_TRUE(RegKeyPresent(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_TRUE(PathIsFile(InWindows(L"KelvoUninstall.exe")));

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(kelvo.WaitForExit(kTimeout));
  UninstallSilently(L"");
  ExpectEverythingRemoved();
}

// A Kelvo.exe that is already gone cannot undo its registration; the uninstaller does, or the
// user would log on to a shell that no longer exists.
TEST_F(Installation, UninstallWithoutKelvoStillGivesTheLogonBackToExplorer) {
  InstallSilently();
  ProductAtWork(/*quarantined_file=*/false);
  PutRegString(HKEY_LOCAL_MACHINE, kRun, L"Torvane Pro", L"Kelvo.exe /setup");
  ASSERT_TRUE(::DeleteFileW(InWindows(L"Kelvo.exe").c_str()));

  UninstallSilently(L"");

  ExpectEverythingRemoved();  // the user's shell is Explorer.exe, the Run value is gone
  EXPECT_FALSE(FolderExists(Quarantine())) << "nothing but the record was left in it";
}

TEST_F(Installation, InteractiveInstallOffersToStartTheProductAndTheUninstallerAsksItsQuestion) {
  QuietSettings();  // the start from the finish page then opens the main window at once
  ChildProcess setup(L"\"" + setup_ + L"\"");
  const HWND welcome = ui::FindWindowShowing(std::wstring(L"Welcome to Torvane Pro ") + kVersion,
                                             kTimeout);
  ASSERT_NE(welcome, nullptr);
  ASSERT_TRUE(ui::PressButton(welcome, L"&Install"));

  const HWND finish = ui::FindWindowShowing(L"Torvane Pro is installed", kTimeout);
  ASSERT_NE(finish, nullptr);
  const ui::ControlInfo start = [&] {
    for (const auto& control : ui::ListControls(finish)) {
      if (control.text == L"Start Torvane Pro now") return control;
    }
    return ui::ControlInfo{};
  }();
  ASSERT_NE(start.hwnd, nullptr) << "the finish page offers no start";
  EXPECT_EQ(::SendMessageW(start.hwnd, BM_GETCHECK, 0, 0), BST_CHECKED) << "offered ticked";
  EXPECT_TRUE(!Running(L"Kelvo.exe")) << "nothing runs before Finish";
  ASSERT_TRUE(ui::PressButton(finish, L"&Finish"));
  EXPECT_TRUE(setup.WaitForExit(kTimeout));

  const HWND window = ui::FindWindowShowing(L"Instant Scan", kTimeout);
  ASSERT_NE(window, nullptr) << "the product did not start from the finish page";
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([] { return !Running(L"Kelvo.exe"); }, kTimeout));

  ProductAtWork(/*quarantined_file=*/true);
  ChildProcess uninstaller(L"\"" + InWindows(L"KelvoUninstall.exe") + L"\"");
  const HWND confirm = ui::FindWindowShowing(L"Uninstall Torvane Pro", kTimeout);
  ASSERT_NE(confirm, nullptr);
  ASSERT_TRUE(ui::PressButton(confirm, L"&Uninstall"));
  // Kelvo.exe's own question, answered by the person: No keeps what was blocked.
  ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro Uninstall", L"&No", kTimeout));
  // The uninstaller says that the quarantine folder stays.
  const HWND told = ui::FindMessageBox(L"Uninstall Torvane Pro", kTimeout);
  ASSERT_NE(told, nullptr) << "no word about the quarantine folder";
  bool names_folder = false;
  for (const auto& control : ui::ListControls(told)) {
    names_folder |= control.text.find(Quarantine()) != std::wstring::npos;
  }
  EXPECT_TRUE(names_folder);
  ASSERT_TRUE(ui::AnswerMessageBox(L"Uninstall Torvane Pro", L"OK", kTimeout));
  const HWND done = ui::FindWindowShowing(L"Torvane Pro is removed", kTimeout);
  ASSERT_NE(done, nullptr);
  ASSERT_TRUE(ui::PressButton(done, L"&Finish"));
  WaitForUninstallToFinish();

  ExpectEverythingRemoved();
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kRun, kTestValue), L"-C:\\Tools\\blocked.exe");
  EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, kSettings)) << "No deletes the settings";
  EXPECT_TRUE(PathIsFile(Quarantine() + L"\\Updater.lnk"));
}

// The release signed with the test certificate ("Torvane Software", below the test root).
TEST_F(Installation, SignedReleaseVerifiesInsideAndOutWhileTheTestRootIsTrusted) {
  const std::wstring root_certificate = Environment(L"KELVO_TEST_ROOT");
  if (root_certificate.empty()) GTEST_SKIP() << "this run has the unsigned setup";
  InstallSilently();
  const std::wstring files[] = {setup_, InWindows(L"Kelvo.exe"), InWindows(L"KelvoUninstall.exe")};
  {
    test::TrustedTestRoot root(root_certificate);
    ASSERT_TRUE(root.Installed());
    for (const std::wstring& file : files) {
      SCOPED_TRACE(file);
      EXPECT_EQ(TrustAnswer(file), ERROR_SUCCESS);
      const std::optional<SignerIdentity> signer = VerifiedSigner(file);
      ASSERT_TRUE(signer.has_value());
      EXPECT_EQ(signer->organization, L"Torvane Software");
    }
  }
  for (const std::wstring& file : files) {
    EXPECT_FALSE(VerifiedSigner(file).has_value()) << "trusted without its root: " << file.c_str();
  }
  UninstallSilently(L"");
  ExpectEverythingRemoved();
}

}  // namespace
}  // namespace kelvo
