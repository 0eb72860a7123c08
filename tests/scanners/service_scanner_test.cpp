/*
 * Tests service scanning on the test's own service keys while every other service that has a Start
 * value is switched to 4 for the test's duration. A start of 4 is never examined, so only the
 * test's services can raise alerts. Each Scan call builds a fresh state and scripted presenter and
 * reports the alerts seen. Service lines carry a "Service: " prefix when an alert records them,
 * and blocking a service means a leading "-" on its ImagePath. Deleting the approval list between
 * passes makes an answered service unknown again.
 */
#include "scanners/service_scanner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/path_helpers.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_alert_presenter.h"
#include "trust/approval_list.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::GetRegValue;
using test::PutRegDword;
using test::PutRegString;
using test::SavedRegistryValue;
using test::ScratchRegistryKey;
using test::ScriptedAlertPresenter;

constexpr AlertAnswer kApprove = AlertAnswer::Approve;
constexpr AlertAnswer kDeny = AlertAnswer::Deny;
// Path under HKEY_LOCAL_MACHINE whose subkeys are the services.
constexpr wchar_t kServices[] = L"SYSTEM\\CurrentControlSet\\Services";
// Key holding the scanner settings, such as "ServicesM".
constexpr wchar_t kSettings[] = L"Software\\Torvane Pro";

// Services of the test's own (named "KelvoTest..."), on a prefix whose own services are
// switched off for the test's duration, so that only the test's services are examined. Every
// start value, the "ServicesM" setting and the approval list are put back at the end.
class ServiceScanTest : public ::testing::Test {
 protected:
  ServiceScanTest()
      : list_(ApprovalListPath()), manual_(HKEY_LOCAL_MACHINE, kSettings, L"ServicesM") {
    DeleteApprovalList();
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    // Names are gathered first and the Start values are changed only after the enumeration handle
    // is closed.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServices, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      wchar_t name[256];
      DWORD length = 256;
      for (DWORD i = 0; ::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr,
                                        nullptr) == ERROR_SUCCESS;
           ++i, length = 256) {
        names.emplace_back(name, length);
      }
      ::RegCloseKey(key);
    }
    for (const std::wstring& name : names) {
      const std::wstring subkey = std::wstring(kServices) + L"\\" + name;
      // Services without Start are skipped. Every other one is saved and then set to 4.
      if (!GetRegValue(HKEY_LOCAL_MACHINE, subkey, L"Start")) continue;
      starts_.push_back(std::make_unique<SavedRegistryValue>(HKEY_LOCAL_MACHINE, subkey, L"Start"));
      PutRegDword(HKEY_LOCAL_MACHINE, subkey, L"Start", 4);
    }
    SetManual(false);
  }

  static void SetManual(bool on) {
    // Stored as text; the settings tests show that only "1" turns it on.
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"ServicesM", on ? L"1" : L"0");
  }

  // A service "KelvoTest<name>" with the given values; a start of -1 leaves "Start" out.
  void AddService(const std::wstring& name, const std::wstring& image, int start,
                  const std::wstring& display = L"", DWORD type = REG_EXPAND_SZ) {
    // The scratch key is created before its values are written. Clearing services_ deletes every
    // test service.
    services_.push_back(std::make_unique<ScratchRegistryKey>(HKEY_LOCAL_MACHINE, Key(name)));
    PutRegString(HKEY_LOCAL_MACHINE, Key(name), L"ImagePath", image, type);
    // A start of -1 leaves Start absent, and such a service is never examined.
    if (start >= 0) PutRegDword(HKEY_LOCAL_MACHINE, Key(name), L"Start", static_cast<DWORD>(start));
    if (!display.empty()) PutRegString(HKEY_LOCAL_MACHINE, Key(name), L"DisplayName", display);
  }
  static std::wstring Key(const std::wstring& name) {
    return std::wstring(kServices) + L"\\KelvoTest" + name;
  }
  static std::wstring Image(const std::wstring& name) {
    return GetRegString(HKEY_LOCAL_MACHINE, Key(name), L"ImagePath").value_or(L"<missing>");
  }

  std::vector<AlertRequest> Scan(std::initializer_list<AlertAnswer> answers,
                                 bool restoring = false) {
    ScriptedAlertPresenter presenter(answers);
    GuardState state;
    if (restoring) state.RestoreMode = true;
    GuardContext context{state, presenter};
    ScanServices(context);
    EXPECT_EQ(presenter.Unanswered(), 0u) << "fewer alerts than expected";
    return presenter.Seen();
  }
  // Returns the entry names of the alerts in the order they came.
  std::vector<std::wstring> Asked(std::initializer_list<AlertAnswer> answers) {
    std::vector<std::wstring> names;
    for (const AlertRequest& request : Scan(answers)) names.push_back(request.EntryName);
    return names;
  }

  test::SavedFile list_;
  SavedRegistryValue manual_;
  std::vector<std::unique_ptr<SavedRegistryValue>> starts_;
  std::vector<std::unique_ptr<ScratchRegistryKey>> services_;
};


// Only start 2 is examined while ServicesM is "0". Setting it to "1" adds start 3, and the list is
// deleted first so Auto is asked again.
TEST_F(ServiceScanTest, OnlyAutomaticServicesAndManualOnesOnRequestAreExamined) {
  AddService(L"Boot", L"C:\\Tools\\boot.sys", 0);
  AddService(L"System", L"C:\\Tools\\system.sys", 1);
  AddService(L"Auto", L"C:\\Tools\\auto.exe", 2);
  AddService(L"Manual", L"C:\\Tools\\manual.exe", 3);
  AddService(L"Off", L"C:\\Tools\\off.exe", 4);
  AddService(L"NoStart", L"C:\\Tools\\nostart.exe", -1);
  // Wine lists a key's subkeys by name.
  EXPECT_EQ(Asked({kApprove}), std::vector<std::wstring>{L"KelvoTestAuto"});
  DeleteApprovalList();
  SetManual(true);
  EXPECT_EQ(Asked({kApprove, kApprove}),
            (std::vector<std::wstring>{L"KelvoTestAuto", L"KelvoTestManual"}));
}

TEST_F(ServiceScanTest, SystemServicesPassButLookalikesAreExamined) {
  const struct {
    const wchar_t* image;
    bool asked;
  } cases[] = {
      {L"%SystemRoot%\\system32\\svchost -k rpcss", false},
      {L"%SystemRoot%\\System32\\svchost -k rpcss", true},
      {L"%SystemRoot%\\System32\\SVCHOST.EXE", false},
      {L"C:\\Elsewhere\\system32\\lsass.exe", false},
      {L"C:\\Elsewhere\\system32\\svchost.exe -k netsvcs", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    DeleteApprovalList();
    AddService(L"Look", c.image, 2);
    const auto seen = Scan(c.asked ? std::initializer_list{kApprove}
                                   : std::initializer_list<AlertAnswer>{});
    EXPECT_EQ(seen.size(), c.asked ? 1u : 0u);
    // Deletes the key so the next case starts with a new service.
    services_.clear();
  }
}

// A null after means one alert, answered Approve. For the enabled image "C:\Tools\svc.exe", the
// line "-C:\Tools\svc.exe" leaves it enabled silently, while "-c:\TOOLS\svc.exe" blocks it. The
// same-case line is settled first by the case-sensitive test.
TEST_F(ServiceScanTest, TheFirstSettlingListLineDecidesSilently) {
  const struct {
    const wchar_t* image;
    std::vector<std::wstring> lines;
    const wchar_t* after;  // null: an alert is expected, the image stays
  } cases[] = {
      {L"C:\\Tools\\svc.exe", {L"Service: C:\\Tools\\svc.exe"}, L"C:\\Tools\\svc.exe"},
      {L"C:\\Tools\\svc.exe", {L"-Service: C:\\Tools\\svc.exe"}, L"C:\\Tools\\svc.exe"},
      {L"C:\\Tools\\svc.exe -run", {L"svc.exe"}, L"C:\\Tools\\svc.exe -run"},
      {L"C:\\Tools\\svc.exe", {L"Service: c:\\tools\\svc.exe"}, nullptr},  // a: with case
      {L"C:\\Tools\\svc.exe", {L"-C:\\Tools\\svc.exe"}, L"C:\\Tools\\svc.exe"},  // a before c
      {L"C:\\Tools\\svc.exe", {L"-c:\\TOOLS\\svc.exe"}, L"-C:\\Tools\\svc.exe"},
      {L"-C:\\Tools\\svc.exe", {L"C:\\Tools\\svc.exe"}, L"C:\\Tools\\svc.exe"},
      {L"-C:\\Tools\\svc.exe", {L"c:\\tools\\svc.exe"}, nullptr},  // b: with case
      {L"-C:\\Tools\\svc.exe", {L"-c:\\tools\\SVC.exe"}, L"-C:\\Tools\\svc.exe"},
      {L"-C:\\Tools\\svc.exe", {L"-C:\\Tools\\svc.exe", L"C:\\Tools\\svc.exe"}, L"-C:\\Tools\\svc.exe"},
      // A "/" switch is left out of the comparison, but the service keeps it.
      {L"C:\\Tools\\svc.exe /run", {L"-c:\\tools\\SVC.exe"}, L"-C:\\Tools\\svc.exe /run"},
      {L"-C:\\Tools\\svc.exe /run", {L"C:\\Tools\\svc.exe"}, L"C:\\Tools\\svc.exe /run"},
      {L"C:\\x", {L"C:\\x"}, nullptr},  // too short for a
      {L"C:\\x", {L"-c:\\X"}, L"-C:\\x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    AddService(L"Listed", c.image, 2);
    ASSERT_TRUE(RewriteApprovalList(c.lines));
    const auto seen = Scan(c.after ? std::initializer_list<AlertAnswer>{}
                                   : std::initializer_list{kApprove});
    EXPECT_EQ(seen.size(), c.after ? 0u : 1u);
    EXPECT_EQ(Image(L"Listed"), c.after ? c.after : c.image);
    services_.clear();
  }
}

// The display name is shown with its trailing blank. A blank-only display name and a missing file
// fall back to the expanded image's file name. Unlike registry values, the path is not shortened.
TEST_F(ServiceScanTest, TheAlertShowsTheDisplayNameAndTheWholePath) {
  const std::wstring long_path =
      L"C:\\Program Files\\A Vendor With A Long Name\\Background Services\\updater.exe";
  AddService(L"Named", long_path + L" -service", 2, L"Vendor Updater ");
  AddService(L"Unnamed", L"%SystemRoot%\\kelvo_unnamed.exe", 2, L"   ");
  const auto seen = Scan({kApprove, kDeny});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].ItemName, L"Vendor Updater ");
  EXPECT_EQ(seen[0].FilePath, long_path + L" -service") << "not shortened";
  EXPECT_EQ(seen[0].EntryName, L"KelvoTestNamed");
  EXPECT_EQ(seen[0].SourceLocation,
            L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\KelvoTestNamed");
  EXPECT_EQ(seen[0].ServiceImagePath, long_path + L" -service");
  EXPECT_EQ(seen[1].ItemName, L"kelvo_unnamed.exe") << "no file, no display name: the file name";
  EXPECT_EQ(seen[1].FilePath, GetWindowsDir() + L"\\kelvo_unnamed.exe") << "expanded";
  EXPECT_EQ(seen[1].ServiceImagePath, L"%SystemRoot%\\kelvo_unnamed.exe") << "as stored";

  // Both answers record a "Service: " line, with a "-" for Deny, and the image keeps its
  // unexpanded text.
  EXPECT_EQ(*ReadApprovalLines(),
            (std::vector<std::wstring>{L"Service: " + long_path + L" -service",
                                       L"-Service: %SystemRoot%\\kelvo_unnamed.exe"}));
  EXPECT_EQ(Image(L"Unnamed"), L"%SystemRoot%\\kelvo_unnamed.exe") << "Deny disables nothing";
  EXPECT_TRUE(Scan({}).empty()) << "both answers settle the next pass";
}

// Restore drops the dash for start 2 and start 4 alike, keeps each value's type, and creates no
// list file.
TEST_F(ServiceScanTest, RestoreModeEnablesImagePathsAndKeepsTheirType) {
  AddService(L"Blocked", L"-%SystemRoot%\\system32\\kelvo_svc.exe", 2);
  AddService(L"Plain", L"-C:\\Tools\\plain.exe", 4, L"", REG_SZ);
  AddService(L"Fresh", L"C:\\Tools\\fresh.exe", 2);
  EXPECT_TRUE(Scan({}, /*restoring=*/true).empty());
  EXPECT_EQ(Image(L"Blocked"), L"%SystemRoot%\\system32\\kelvo_svc.exe");
  EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, Key(L"Blocked"), L"ImagePath")->type,
            static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(Image(L"Plain"), L"C:\\Tools\\plain.exe") << "whatever its start kind";
  EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, Key(L"Plain"), L"ImagePath")->type,
            static_cast<DWORD>(REG_SZ));
  EXPECT_FALSE(test::PathIsFile(ApprovalListPath()));

  ASSERT_TRUE(RewriteApprovalList({L"-C:\\Tools\\fresh.exe"}));
  services_.clear();
  // The blocking line matches despite the different case, and the dash is added to the image as
  // stored.
  AddService(L"Fresh", L"c:\\tools\\FRESH.exe", 2);
  EXPECT_TRUE(Scan({}).empty());
  EXPECT_EQ(Image(L"Fresh"), L"-c:\\tools\\FRESH.exe") << "re-blocked, type kept";
  EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, Key(L"Fresh"), L"ImagePath")->type,
            static_cast<DWORD>(REG_EXPAND_SZ));
}

// notepad.exe raises nothing. Denying B records a line that settles C in the same pass, so C
// raises no alert.
TEST_F(ServiceScanTest, KnownGoodImagesPassAndALineCountsForTheNextService) {
  AddService(L"A", GetWindowsDir() + L"\\notepad.exe", 2);  // in the known-good list
  AddService(L"B", L"C:\\Tools\\shared.exe", 2);
  AddService(L"C", L"C:\\Tools\\shared.exe", 2);
  EXPECT_EQ(Asked({kDeny}), std::vector<std::wstring>{L"KelvoTestB"});
}

}  // namespace
}  // namespace kelvo
