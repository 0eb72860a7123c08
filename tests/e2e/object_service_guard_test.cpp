// The guards of in-process objects and services, end to end: "Kelvo.exe /shell" finds them on
// real registry keys, the real alert asks, the UI driver answers as the user would, and later
// passes keep the decision.

#include <algorithm>
#include <iostream>

#include "tests/e2e/kelvo_end_to_end.h"

namespace kelvo {
namespace {

using test::ScratchRegistryKey;

// Both Explorer paths end with a backslash so a listing name such as "Browser Helper Objects\\"
// can be appended directly. kExplorer32 is the same path under WOW6432Node, the 32-bit registry
// view on 64-bit Windows.
constexpr wchar_t kExplorer[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
constexpr wchar_t kExplorer32[] = L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
// The toolbar and hook keys list objects by value name (see ListAsValue), while helper objects are
// listed as subkeys (see ListAsHelper).
constexpr wchar_t kToolbar[] = L"Software\\Microsoft\\Internet Explorer\\Toolbar";
constexpr wchar_t kHooks[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellExecuteHooks";
constexpr wchar_t kApproved[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
constexpr wchar_t kRun32[] = L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
// The class roots end with a backslash so Register can append a CLSID. kClasses32 holds the 32-bit
// registrations that the WOW64 test keeps apart from the native ones.
constexpr wchar_t kClasses[] = L"Software\\Classes\\CLSID\\";
constexpr wchar_t kClasses32[] = L"Software\\Classes\\WOW6432Node\\CLSID\\";
constexpr wchar_t kServices[] = L"SYSTEM\\CurrentControlSet\\Services\\";

// Four CLSIDs of the test's own, one for each kind of listing. kHelper is also registered in both
// views in the WOW64 test.
constexpr wchar_t kHelper[] = L"{4B5E00E1-0000-4000-8000-00000000C1D1}";
constexpr wchar_t kBar[] = L"{4B5E00E2-0000-4000-8000-00000000C1D1}";
constexpr wchar_t kHook[] = L"{4B5E00E3-0000-4000-8000-00000000C1D1}";
constexpr wchar_t kExtension[] = L"{4B5E00E4-0000-4000-8000-00000000C1D1}";

// The buffer starts zeroed, so a failed call returns an empty string. The result builds the
// shell32.dll path and completes bare file names in RegistrationsWithMissingFiles.
std::wstring SystemDir() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetSystemDirectoryW(buffer, MAX_PATH);
  return buffer;
}

// Keeps only the entry names, in the order the alerts were shown, so a test can compare the order
// of a whole pass in one assertion.
std::vector<std::wstring> Entries(const std::vector<SeenAlert>& seen) {
  std::vector<std::wstring> names;
  for (const SeenAlert& alert : seen) names.push_back(alert.entry_name);
  return names;
}

// Objects and services of the test's own, removed at the end with the values the test set.
class ObjectServiceGuard : public KelvoEndToEnd {
 protected:
  // The approval list is deleted first so no earlier decision settles an alert the test expects to
  // see.
  ObjectServiceGuard() { ::DeleteFileW(ApprovalList().c_str()); }

  // Registers `clsid` in the classes of `classes` with its description and server path.
  void Register(const wchar_t* classes, const std::wstring& clsid, const std::wstring& server,
                const std::wstring& name = L"Kelvo Test Object") {
    // The scratch key is created before the values are written. Its owner in keys_ then removes
    // the whole CLSID key, with its InprocServer32 subkey, at the end of the test.
    keys_.push_back(std::make_unique<ScratchRegistryKey>(HKEY_LOCAL_MACHINE, classes + clsid));
    PutRegString(HKEY_LOCAL_MACHINE, classes + clsid, L"", name);
    PutRegString(HKEY_LOCAL_MACHINE, classes + clsid + L"\\InprocServer32", L"", server);
  }
  // A helper object is listed by an empty subkey named by its CLSID, so the scratch key alone both
  // creates the listing and later removes it.
  void ListAsHelper(const wchar_t* explorer, const std::wstring& clsid) {
    keys_.push_back(std::make_unique<ScratchRegistryKey>(
        HKEY_LOCAL_MACHINE, explorer + std::wstring(L"Browser Helper Objects\\") + clsid));
  }
  // Keep is called before the write so the value the test sets is undone at the end. The empty
  // data is all a listing needs, because the value name carries the CLSID.
  void ListAsValue(const wchar_t* key, const std::wstring& clsid) {
    Keep(HKEY_LOCAL_MACHINE, key, clsid.c_str());
    PutRegString(HKEY_LOCAL_MACHINE, key, clsid, L"");
  }
  // A blocked server reads back with a leading "-". "<missing>" replaces an absent value so a
  // failed read shows plainly in the assertion message.
  static std::wstring Server(const wchar_t* classes, const std::wstring& clsid) {
    return GetRegString(HKEY_LOCAL_MACHINE, classes + clsid + L"\\InprocServer32", L"")
        .value_or(L"<missing>");
  }
  // Writes the plain path back, so the next pass sees the object enabled again and has to block it
  // once more.
  static void SetServer(const wchar_t* classes, const std::wstring& clsid, const std::wstring& text) {
    PutRegString(HKEY_LOCAL_MACHINE, classes + clsid + L"\\InprocServer32", L"", text);
  }

  // The ImagePath is stored as REG_EXPAND_SZ. The start value uses the standard service Start
  // codes: 0 boot, 1 system, 2 automatic, 3 manual, 4 disabled.
  void AddService(const std::wstring& name, const std::wstring& image, DWORD start,
                  const std::wstring& display = L"") {
    const std::wstring key = kServices + name;
    keys_.push_back(std::make_unique<ScratchRegistryKey>(HKEY_LOCAL_MACHINE, key));
    PutRegString(HKEY_LOCAL_MACHINE, key, L"ImagePath", image, REG_EXPAND_SZ);
    test::PutRegDword(HKEY_LOCAL_MACHINE, key, L"Start", start);
    if (!display.empty()) PutRegString(HKEY_LOCAL_MACHINE, key, L"DisplayName", display);
  }

  // One pass at logon; every alert it shows is answered with `button`.
  static std::vector<SeenAlert> ShellPass(const wchar_t* button = L"&Deny") {
    // Each call starts a fresh "/shell" process. Alerts are answered until a zero-wait poll finds
    // the process gone, and a full wait then checks that it really ended.
    ChildProcess kelvo(KelvoCommand(L"/shell"));
    const auto seen = AnswerAlertsUntil([&] { return kelvo.WaitForExit(0); }, button);
    EXPECT_TRUE(kelvo.WaitForExit(kTimeout)) << "the pass did not end";
    return seen;
  }

  std::vector<std::unique_ptr<ScratchRegistryKey>> keys_;
};

TEST_F(ObjectServiceGuard, AnUnknownHelperObjectIsDeniedReBlockedAndRestoredAtUninstall) {
  Set(L"BHO", L"1");
  Register(kClasses, kHelper, L"C:\\Tools\\kvhelper.dll", L"Kelvo Test Helper");
  ListAsHelper(kExplorer, kHelper);

  // The one alert is denied. The server path gets a "-" prefix, and the approval list records the
  // same blocked path.
  const auto seen = ShellPass();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].item_name, L"Kelvo Test Helper") << "no file: the object's name";
  EXPECT_EQ(seen[0].entry_name, kHelper);
  EXPECT_EQ(seen[0].source_location,
            L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
            L"Browser Helper Objects");
  EXPECT_EQ(Server(kClasses, kHelper), L"-C:\\Tools\\kvhelper.dll");
  EXPECT_EQ(ApprovalLines(), std::vector<std::wstring>{L"-C:\\Tools\\kvhelper.dll"});

  EXPECT_TRUE(ShellPass().empty()) << "the decision settles the next pass";
  // Re-enabling the server by hand between passes: the recorded denial blocks it again with no
  // alert.
  SetServer(kClasses, kHelper, L"C:\\Tools\\kvhelper.dll");
  EXPECT_TRUE(ShellPass().empty());
  EXPECT_EQ(Server(kClasses, kHelper), L"-C:\\Tools\\kvhelper.dll") << "blocked again, silently";

  // The uninstall pass is confirmed with Yes and must end without asking anything else. It takes
  // the "-" prefix off the server path again.
  ChildProcess kelvo(KelvoCommand(L"/uninstall"));
  ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro Uninstall", L"&Yes", kTimeout));
  ASSERT_TRUE(kelvo.WaitForExit(kTimeout)) << "the restore pass asked something";
  EXPECT_EQ(Server(kClasses, kHelper), L"C:\\Tools\\kvhelper.dll");
}

TEST_F(ObjectServiceGuard, ToolbarsAndHooksAreDeniedAndReBlockedShell32PassesOnlyAsAnExtension) {
  Set(L"BHO", L"1");
  Set(L"MemoryHook", L"1");
  // The helper object and the approved extension share shell32.dll, so this shows that the file is
  // judged per listing, not per path.
  const std::wstring shell32 = SystemDir() + L"\\shell32.dll";
  Register(kClasses, kHelper, shell32);
  ListAsHelper(kExplorer, kHelper);
  Register(kClasses, kBar, L"C:\\Tools\\kvbar.dll");
  ListAsValue(kToolbar, kBar);
  Register(kClasses, kHook, L"C:\\Tools\\kvhook.dll");
  ListAsValue(kHooks, kHook);
  Register(kClasses, kExtension, shell32);
  ListAsValue(kApproved, kExtension);

  // In the pass's order: helper objects, toolbars, then the hooks; the approved extension in
  // shell32.dll is not asked about, the helper object in the same file is.
  EXPECT_EQ(Entries(ShellPass()), (std::vector<std::wstring>{kHelper, kBar, kHook}));
  EXPECT_EQ(Server(kClasses, kBar), L"-C:\\Tools\\kvbar.dll");
  EXPECT_EQ(Server(kClasses, kHook), L"-C:\\Tools\\kvhook.dll");
  // Denying a hook changes only its server path; the value under ShellExecuteHooks keeps its empty
  // data.
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kHooks, kHook), L"") << "the listing stays as it was";

  SetServer(kClasses, kBar, L"C:\\Tools\\kvbar.dll");
  SetServer(kClasses, kHook, L"C:\\Tools\\kvhook.dll");
  EXPECT_TRUE(ShellPass().empty());
  EXPECT_EQ(Server(kClasses, kBar), L"-C:\\Tools\\kvbar.dll");
  EXPECT_EQ(Server(kClasses, kHook), L"-C:\\Tools\\kvhook.dll");
}

TEST_F(ObjectServiceGuard, ThirtyTwoBitRunValuesAndHelperObjectsAreDisabledInTheirOwnView) {
  Set(L"BHO", L"1");
  Set(L"Startup", L"1");
  Keep(HKEY_LOCAL_MACHINE, kRun32, L"KelvoX86");
  Keep(HKEY_LOCAL_MACHINE, kRun, L"KelvoX86");
  PutRegString(HKEY_LOCAL_MACHINE, kRun32, L"KelvoX86", L"C:\\Tools\\x86tool.exe /q");
  Register(kClasses32, kHelper, L"C:\\Tools\\x86helper.dll", L"Old Helper");
  ListAsHelper(kExplorer32, kHelper);
  // The same CLSID is registered natively with another path but listed only in the 32-bit view, so
  // only the 32-bit server may get the prefix.
  Register(kClasses, kHelper, L"C:\\Tools\\x64helper.dll");  // the same CLSID, native

  const auto seen = ShellPass();
  // Helper objects come before Run values in the pass, so seen[0] is the helper and seen[1] the
  // Run value.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].item_name, L"Old Helper");
  EXPECT_EQ(seen[0].source_location,
            L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\"
            L"Explorer\\Browser Helper Objects");
  EXPECT_EQ(seen[1].entry_name, L"KelvoX86");
  EXPECT_EQ(seen[1].source_location,
            L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run");

  EXPECT_EQ(Server(kClasses32, kHelper), L"-C:\\Tools\\x86helper.dll");
  EXPECT_EQ(Server(kClasses, kHelper), L"C:\\Tools\\x64helper.dll");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kRun32, L"KelvoX86"), L"-C:\\Tools\\x86tool.exe /q");
  EXPECT_FALSE(GetRegString(HKEY_LOCAL_MACHINE, kRun, L"KelvoX86")) << "nothing in the other view";
  EXPECT_TRUE(ShellPass().empty());
}

TEST_F(ObjectServiceGuard, ServicesAreAskedAboutByTheirStartKindAndDenialOnlyRecords) {
  Set(L"Services", L"1");
  // Only the automatic service (Start 2) is guarded while "Services" alone is set. The manual one
  // (3) waits for "ServicesM" below, and boot (0), system (1) and disabled (4) are never asked
  // about.
  AddService(L"KelvoTestAuto", L"C:\\Tools\\kvsvc.exe -service", 2, L"Kelvo Test Service");
  AddService(L"KelvoTestManual", L"C:\\Tools\\kvmanual.exe", 3);
  AddService(L"KelvoTestBoot", L"C:\\Tools\\kvboot.sys", 0);
  AddService(L"KelvoTestSystem", L"C:\\Tools\\kvsystem.sys", 1);
  AddService(L"KelvoTestOff", L"C:\\Tools\\kvoff.exe", 4);

  const auto seen = ShellPass();
  ASSERT_EQ(seen.size(), 1u) << "the prefix's own automatic services pass";
  EXPECT_EQ(seen[0].entry_name, L"KelvoTestAuto");
  EXPECT_EQ(seen[0].item_name, L"Kelvo Test Service");
  EXPECT_EQ(seen[0].service_image, L"C:\\Tools\\kvsvc.exe -service");
  EXPECT_EQ(seen[0].source_location,
            L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\KelvoTestAuto");
  // A denied service is recorded as "-Service: " followed by its image text. Its ImagePath is left
  // as it was.
  EXPECT_EQ(ApprovalLines(), std::vector<std::wstring>{L"-Service: C:\\Tools\\kvsvc.exe -service"});
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, std::wstring(kServices) + L"KelvoTestAuto", L"ImagePath"),
            L"C:\\Tools\\kvsvc.exe -service")
      << "a denied service keeps starting";
  EXPECT_TRUE(ShellPass().empty());

  // With manual services protected, the manual one is asked about too (and any of the prefix's
  // manual services whose file is missing); boot, system and disabled services never are.
  Set(L"ServicesM", L"1");
  // The alerts are approved so this pass leaves nothing denied. Other services on the machine
  // whose files are missing may appear too, so only the presence and absence of names are checked.
  const auto names = Entries(ShellPass(L"&Approve"));
  EXPECT_NE(std::find(names.begin(), names.end(), L"KelvoTestManual"), names.end());
  for (const wchar_t* never : {L"KelvoTestAuto", L"KelvoTestBoot", L"KelvoTestSystem", L"KelvoTestOff"}) {
    EXPECT_EQ(std::find(names.begin(), names.end(), never), names.end()) << never;
  }
}


// The guarded registrations of the prefix whose files do not exist: services that start
// automatically or by hand (the first run protects both) and listed in-process objects in either
// view. Found here from the registry directly: the program text of each up to its file name's
// extension, with environment variables expanded.
std::vector<std::wstring> RegistrationsWithMissingFiles() {
  // Turns program text into a file path. It expands variables, lower-cases the text, drops quotes,
  // cuts after a known extension, and prefixes the system directory when there is no backslash.
  // Each extension is tried in turn on the shortened text, so the result ends at the earliest of
  // the four. Example: "\"C:\\Tools\\kvsvc.exe\" -service" becomes "c:\\tools\\kvsvc.exe".
  const auto missing = [](std::wstring text) {
    wchar_t expanded[MAX_PATH * 2] = {};
    ::ExpandEnvironmentStringsW(text.c_str(), expanded, MAX_PATH * 2);
    text = ToLower(expanded);
    text.erase(std::remove(text.begin(), text.end(), L'"'), text.end());
    for (const wchar_t* kind : {L".exe", L".sys", L".dll", L".ocx"}) {
      if (const size_t at = text.find(kind); at != std::wstring::npos) text.resize(at + 4);
    }
    if (text.find(L'\\') == std::wstring::npos) text = ToLower(SystemDir()) + L"\\" + text;
    return !test::PathIsFile(text);
  };
  std::vector<std::wstring> names;
  // Lists subkey names, or value names when values is true, in the given registry view. A key that
  // cannot be opened yields an empty list.
  const auto subkeys = [](HKEY root, const std::wstring& path, REGSAM view, bool values) {
    std::vector<std::wstring> found;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return found;
    wchar_t name[512];
    for (DWORD i = 0;; ++i) {
      // length is reset on each round because every call overwrites it with the length of the name
      // just read.
      DWORD length = 512;
      const LONG status = values ? ::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr)
                                 : ::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status != ERROR_SUCCESS) break;
      found.emplace_back(name, length);
    }
    ::RegCloseKey(key);
    return found;
  };
  // Services are read in the native view only (view 0).
  for (const std::wstring& name : subkeys(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services", 0, false)) {
    const std::wstring key = kServices + name;
    const auto start = test::GetRegValue(HKEY_LOCAL_MACHINE, key, L"Start");
    const auto image = GetRegString(HKEY_LOCAL_MACHINE, key, L"ImagePath");
    // A Start value that is not exactly four bytes, or a missing or empty ImagePath, is skipped.
    if (!start || start->data.size() != 4 || !image || image->empty()) continue;
    const DWORD kind = *reinterpret_cast<const DWORD*>(start->data.data());
    // Only automatic (2) and manual (3) services count, matching a first run that protects both.
    if ((kind == 2 || kind == 3) && missing(*image)) names.push_back(name);
  }
  const struct {
    const wchar_t* key;
    bool values;
  } lists[] = {{L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects", false},
               {kToolbar, true},
               {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SharedTaskScheduler", true}};
  // Each listing is read in the native and then the 32-bit view. Its class is looked up in the
  // same view through HKEY_CLASSES_ROOT, so a CLSID registered in only one view is judged there.
  for (const REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_32KEY}}) {
    for (const auto& list : lists) {
      for (const std::wstring& clsid : subkeys(HKEY_LOCAL_MACHINE, list.key, view, list.values)) {
        HKEY server = nullptr;
        const std::wstring path = L"CLSID\\" + clsid + L"\\InprocServer32";
        if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | view, &server) != ERROR_SUCCESS) continue;
        wchar_t text[1024] = {};
        // The size leaves room for one wchar_t, so the zeroed buffer stays terminated even when
        // the stored data has no terminating null.
        DWORD size = sizeof(text) - sizeof(wchar_t);
        const bool read = ::RegQueryValueExW(server, nullptr, nullptr, nullptr,
                                             reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
        ::RegCloseKey(server);
        // Unreadable or empty server text is not counted.
        if (read && text[0] != L'\0' && missing(text)) names.push_back(clsid);
      }
    }
  }
  // Sorted to match the alert names, which the test also sorts, whatever order the pass asks in.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(KelvoEndToEnd, AFreshFirstRunAsksOnlyAboutRegistrationsWhoseFilesAreMissing) {
  // Every setting and the approval list are removed, which is the state in which the program shows
  // the first-time message answered below.
  for (const wchar_t* name : kSettingNames) DeleteRegValue(HKEY_LOCAL_MACHINE, kSettings, name);
  ::DeleteFileW(ApprovalList().c_str());
  PutRegString(HKEY_CURRENT_USER, kWinlogon, L"Shell", L"Explorer.exe");
  const auto expected = RegistrationsWithMissingFiles();

  ChildProcess kelvo(KelvoCommand(L"/main"));
  ASSERT_TRUE(ui::AnswerMessageBox(L"First Time Using Torvane Pro", L"OK", kTimeout));
  // Alerts are answered with Approve until the closing message box appears, which marks the end of
  // the scan.
  const auto seen = AnswerAlertsUntil(
      [] { return ui::FindMessageBox(L"Torvane Pro", 0) != nullptr; }, L"&Approve");
  ASSERT_TRUE(ui::AnswerMessageBox(L"Torvane Pro", L"OK", kTimeout)) << "the scan did not end";

  auto asked = Entries(seen);
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, expected) << "the system's own components pass as known-good";
  // Prints the expected names, so a run's output shows which of the machine's own registrations
  // were involved.
  for (const std::wstring& name : expected) std::wcout << L"asked about: " << name << L"\n";

  const HWND window = WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  CloseAndWait(window, kelvo);
}

}  // namespace
}  // namespace kelvo
