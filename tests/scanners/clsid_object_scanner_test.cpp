/*
 * Tests for the two CLSID scanners, one reading a key with a subkey per CLSID and one reading a
 * key with a value per CLSID, against scratch registry keys. Use picks the listing kind and view
 * and must come before Register, Server, SetServer and Scan. Those share kind_, view_, classes_
 * and key_. Scan runs the matching scanner with scripted answers. Tests then check three things:
 * the alerts shown, the InprocServer32 text (where a leading "-" marks a blocked object), and the
 * approval list lines.
 */
#include "scanners/clsid_object_scanner.h"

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
using test::PutRegString;
using test::ScratchRegistryKey;
using test::ScriptedAlertPresenter;

// Short names for the scripted answers.
constexpr AlertAnswer kApprove = AlertAnswer::Approve;
constexpr AlertAnswer kDeny = AlertAnswer::Deny;

// Two fixed, distinct CLSIDs, so a test can list two objects.
constexpr wchar_t kFirst[] = L"{4B5E0001-0000-4000-8000-00000000C1D1}";
constexpr wchar_t kSecond[] = L"{4B5E0002-0000-4000-8000-00000000C1D1}";

// HelperObjects lists each CLSID as a subkey; ValueList lists it as a value name.
enum class Kind { HelperObjects, ValueList };

// Where a test lists its objects: a helper-objects key or a value-list key of its own (named like
// the real ones, so that Deny recognises them), in either registry view, with its CLSIDs
// registered in that view. Everything is removed at the end, the approval list put back.
class ClsidScanTest : public ::testing::Test {
 protected:
  // Tests start with no approval list, so only lines a test writes can settle an object.
  ClsidScanTest() : list_(ApprovalListPath()) { DeleteApprovalList(); }

  // Native view unless `bits32`; the CLSIDs' keys go where a program of that kind puts them.
  void Use(Kind kind, bool bits32 = false, const wchar_t* leaf = nullptr) {
    kind_ = kind;
    view_ = bits32 ? RegistryView::Bits32 : RegistryView::Native;
    classes_ = bits32 ? L"Software\\Classes\\WOW6432Node\\CLSID\\" : L"Software\\Classes\\CLSID\\";
    const std::wstring software = bits32 ? L"Software\\WOW6432Node\\" : L"Software\\";
    // A given leaf replaces the default name. Tests use this to reach lists with their own rules,
    // such as Shell Extensions\Approved.
    const wchar_t* name = leaf ? leaf
                          : kind == Kind::HelperObjects ? L"Browser Helper Objects"
                                                        : L"Internet Explorer\\Toolbar";
    // The old CLSID keys are dropped first, and key_ is reset before the new key exists. Otherwise
    // destroying the old scratch key of the same path could happen after the new one was created.
    objects_.clear();
    key_.reset();
    key_ = std::make_unique<ScratchRegistryKey>(HKEY_LOCAL_MACHINE,
                                                software + L"Kelvo Tests\\" + name);
  }

  // Lists `clsid` with the description `name` and the server text `server`.
  void Register(const std::wstring& clsid, const std::wstring& server,
                const std::wstring& name = L"Kelvo Test Object") {
    // Keeping the scratch key in objects_ ties the CLSID's registration to the fixture, so Use or
    // pop_back removes it.
    objects_.push_back(std::make_unique<ScratchRegistryKey>(HKEY_LOCAL_MACHINE, classes_ + clsid));
    PutRegString(HKEY_LOCAL_MACHINE, classes_ + clsid, L"", name);
    PutRegString(HKEY_LOCAL_MACHINE, classes_ + clsid + L"\\InprocServer32", L"", server);
    // A helper object is a subkey named by the CLSID; a value-list entry is a value named by the
    // CLSID with empty data.
    if (kind_ == Kind::HelperObjects) {
      PutRegString(HKEY_LOCAL_MACHINE, key_->Subkey() + L"\\" + clsid, L"", L"");
    } else {
      PutRegString(HKEY_LOCAL_MACHINE, key_->Subkey(), clsid, L"");
    }
  }
  std::wstring Server(const std::wstring& clsid) {
    // "<missing>" stands for an absent InprocServer32 value, so a comparison fails visibly instead
    // of throwing.
    return GetRegString(HKEY_LOCAL_MACHINE, classes_ + clsid + L"\\InprocServer32", L"")
        .value_or(L"<missing>");
  }
  void SetServer(const std::wstring& clsid, const std::wstring& text) {
    PutRegString(HKEY_LOCAL_MACHINE, classes_ + clsid + L"\\InprocServer32", L"", text);
  }
  // The key path the scanner is given: the native path, whatever the view.
  std::wstring KeyPath() const {
    std::wstring path = key_->Path();
    // Use spells the tree as "WOW6432Node\\" (12 characters), so this case-sensitive find removes
    // it. E.g. ...\Software\WOW6432Node\Kelvo Tests\... becomes ...\Software\Kelvo Tests\....
    const size_t wow = path.find(L"WOW6432Node\\");
    if (wow != std::wstring::npos) path.erase(wow, 12);
    return path;
  }

  std::vector<AlertRequest> Scan(std::initializer_list<AlertAnswer> answers,
                                 bool restoring = false) {
    ScriptedAlertPresenter presenter(answers);
    GuardState state;
    if (restoring) state.RestoreMode = true;
    GuardContext context{state, presenter};
    if (kind_ == Kind::HelperObjects) {
      ScanBrowserHelperObjects(context, KeyPath(), view_);
    } else {
      ScanClsidValueList(context, KeyPath(), view_);
    }
    // Every scripted answer must have been consumed, so a missing alert fails the test.
    EXPECT_EQ(presenter.Unanswered(), 0u) << "fewer alerts than expected";
    return presenter.Seen();
  }

  test::SavedFile list_;
  Kind kind_ = Kind::HelperObjects;
  RegistryView view_ = RegistryView::Native;
  std::wstring classes_;
  std::unique_ptr<ScratchRegistryKey> key_;
  std::vector<std::unique_ptr<ScratchRegistryKey>> objects_;
};

// Each case lists one object and writes approval lines that settle it, so the scan is silent and
// `after` is the server text it leaves. Case outcomes: "-" blocks and no "-" enables; "-x.dll"
// matches a full-path server; blank lines are skipped; the first line that matches wins.
TEST_F(ClsidScanTest, TheFirstSettlingListLineDecidesSilently) {
  const struct {
    Kind kind;
    const wchar_t* server;
    std::vector<std::wstring> lines;
    const wchar_t* after;
  } cases[] = {
      {Kind::HelperObjects, L"C:\\Tools\\x.dll", {L"-C:\\Tools\\x.dll"}, L"-C:\\Tools\\x.dll"},
      {Kind::HelperObjects, L"C:\\Tools\\x.dll", {L"-x.dll"}, L"-C:\\Tools\\x.dll"},
      {Kind::HelperObjects, L"-C:\\Tools\\x.dll", {L"c:\\tools\\X.DLL"}, L"C:\\Tools\\x.dll"},
      {Kind::HelperObjects, L"-C:\\Tools\\x.dll", {L"-C:\\Tools\\x.dll"}, L"-C:\\Tools\\x.dll"},
      // A line with a full path settles a server that is a bare name.
      {Kind::HelperObjects, L"x.dll", {L"C:\\WINDOWS\\system32\\x.dll"}, L"x.dll"},
      {Kind::HelperObjects, L"C:\\Tools\\a.dll", {L"  ", L"-C:\\Tools\\a.dll", L"C:\\Tools\\a.dll"},
       L"-C:\\Tools\\a.dll"},
      {Kind::HelperObjects, L"C:\\Tools\\a.dll", {L"C:\\Tools\\a.dll", L"-C:\\Tools\\a.dll"},
       L"C:\\Tools\\a.dll"},
      {Kind::HelperObjects, L"-C:\\Tools\\a.dll", {L"C:\\Tools\\a.dll", L"-C:\\Tools\\a.dll"},
       L"C:\\Tools\\a.dll"},
      {Kind::ValueList, L"C:\\Tools\\x.dll", {L"-C:\\TOOLS\\x.dll"}, L"-C:\\Tools\\x.dll"},
      {Kind::ValueList, L"-C:\\Tools\\x.dll", {L"  C:\\Tools\\x.dll "}, L"C:\\Tools\\x.dll"},
      {Kind::ValueList, L"-C:\\Tools\\x.dll", {L"-c:\\tools\\x.dll"}, L"-C:\\Tools\\x.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.kind == Kind::HelperObjects ? L"helper object " : L"list ") +
                 c.server);
    // Use on every case rebuilds the keys, so cases don't see each other's registrations.
    Use(c.kind);
    Register(kFirst, c.server);
    ASSERT_TRUE(RewriteApprovalList(c.lines));
    EXPECT_TRUE(Scan({}).empty());
    EXPECT_EQ(Server(kFirst), c.after);
  }
}

// For a value list, "c:\tools\x.dll" does not match the blocked "-C:\Tools\x.dll", so an alert
// comes and the server stays blocked. For a helper object the same line matches and enables it
// silently.
TEST_F(ClsidScanTest, AValueListReEnablesOnlyAnExactLine) {
  // The same line enables a helper object, which compares without regard to case.
  for (const Kind kind : {Kind::ValueList, Kind::HelperObjects}) {
    Use(kind);
    Register(kFirst, L"-C:\\Tools\\x.dll");
    ASSERT_TRUE(RewriteApprovalList({L"c:\\tools\\x.dll"}));
    EXPECT_EQ(Scan(kind == Kind::ValueList ? std::initializer_list{kApprove}
                                           : std::initializer_list<AlertAnswer>{})
                  .size(),
              kind == Kind::ValueList ? 1u : 0u);
    EXPECT_EQ(Server(kFirst), kind == Kind::ValueList ? L"-C:\\Tools\\x.dll" : L"C:\\Tools\\x.dll");
  }
}

// A denied unknown object gets a "-" before its server text and a "-" line in the approval list.
// Its listing entry stays.
TEST_F(ClsidScanTest, AnUnknownObjectIsAskedAboutDeniedAndStaysBlocked) {
  for (const Kind kind : {Kind::HelperObjects, Kind::ValueList}) {
    SCOPED_TRACE(kind == Kind::HelperObjects ? "helper object" : "toolbar");
    DeleteApprovalList();
    Use(kind);
    Register(kFirst, L"C:\\Tools\\missing.dll", L"Shady Toolbar");

    const auto seen = Scan({kDeny});
    ASSERT_EQ(seen.size(), 1u);
    // The file is missing, so the alert names the object by its CLSID default value.
    EXPECT_EQ(seen[0].ItemName, L"Shady Toolbar") << "the file is missing: the object's name";
    EXPECT_EQ(seen[0].EntryName, kFirst);
    EXPECT_EQ(seen[0].SourceLocation, KeyPath());
    EXPECT_EQ(seen[0].FilePathTip, L"C:\\Tools\\missing.dll");
    EXPECT_TRUE(seen[0].ServiceImagePath.empty());
    EXPECT_EQ(Server(kFirst), L"-C:\\Tools\\missing.dll");
    EXPECT_EQ(*ReadApprovalLines(), std::vector<std::wstring>{L"-C:\\Tools\\missing.dll"});
    EXPECT_TRUE(test::RegKeyPresent(HKEY_LOCAL_MACHINE,
                                    kind == Kind::HelperObjects ? key_->Subkey() + L"\\" + kFirst
                                                                : key_->Subkey()))
        << "the registration itself stays";

    EXPECT_TRUE(Scan({}).empty()) << "the decision settles the next pass";
    // Server text restored from outside is blocked again by the recorded line, without an alert.
    SetServer(kFirst, L"C:\\Tools\\missing.dll");
    EXPECT_TRUE(Scan({}).empty());
    EXPECT_EQ(Server(kFirst), L"-C:\\Tools\\missing.dll") << "blocked again, silently";

    // Restore mode removes the "-" and asks nothing.
    EXPECT_TRUE(Scan({}, /*restoring=*/true).empty());
    EXPECT_EQ(Server(kFirst), L"C:\\Tools\\missing.dll");
  }
}

// Cases shown: an empty server, a server of spaces, and a CLSID with no InprocServer32 key at all.
// None raises an alert.
TEST_F(ClsidScanTest, ObjectsWithoutAServerPathAreNeverAsked) {
  Use(Kind::HelperObjects);
  Register(kFirst, L"");
  Register(kSecond, L"   ");
  // The third CLSID gets a key but no InprocServer32 value.
  objects_.push_back(std::make_unique<ScratchRegistryKey>(HKEY_LOCAL_MACHINE, classes_ + L"{4B5E0003-0000-4000-8000-00000000C1D1}"));
  PutRegString(HKEY_LOCAL_MACHINE, key_->Subkey() + L"\\{4B5E0003-0000-4000-8000-00000000C1D1}", L"", L"");
  EXPECT_TRUE(Scan({}).empty());
}

// Where shell32.dll is listed decides whether it passes: it passes in a value list (even as a bare
// name) but is asked about as a helper object. BROWSEUI.DLL passes as a helper object, and
// msdxm.ocx passes in a value list.
TEST_F(ClsidScanTest, BuiltInSystemFilesPassWhereTheirListAllowsThem) {
  const std::wstring system = GetSystemDir();
  const struct {
    Kind kind;
    std::wstring server;
    bool asked;
  } cases[] = {
      {Kind::ValueList, system + L"\\shell32.dll", false},
      {Kind::ValueList, L"shell32.dll", false},  // completed from the system directory
      {Kind::HelperObjects, system + L"\\shell32.dll", true},
      {Kind::HelperObjects, system + L"\\BROWSEUI.DLL", false},
      {Kind::ValueList, system + L"\\msdxm.ocx", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    // Value lists here are Shell Extensions\Approved, whose name the scanner recognises.
    Use(c.kind, false, c.kind == Kind::ValueList ? L"Shell Extensions\\Approved" : nullptr);
    Register(kFirst, c.server);
    EXPECT_EQ(Scan(c.asked ? std::initializer_list{kApprove}
                           : std::initializer_list<AlertAnswer>{}).size(),
              c.asked ? 1u : 0u);
  }
}

// The bare name is completed from the system directory and %SystemRoot% is expanded. Alerts and
// approval lines both carry the full paths.
TEST_F(ClsidScanTest, ValueListPathsAreExpandedAndCompletedBeforeTheyAreShown) {
  test::ScratchFile in_system(GetSystemDir() + L"\\kelvo_obj_here.dll");
  test::ScratchFile in_windows(GetWindowsDir() + L"\\kelvo_obj_there.dll");
  Use(Kind::ValueList, false, L"Explorer\\ShellExecuteHooks");
  Register(kFirst, L"kelvo_obj_here.dll");
  Register(kSecond, L"%SystemRoot%\\kelvo_obj_there.dll");
  const auto seen = Scan({kApprove, kApprove});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].FilePathTip, in_system.Path());
  EXPECT_EQ(seen[1].FilePathTip, in_windows.Path());
  EXPECT_EQ(*ReadApprovalLines(), (std::vector<std::wstring>{in_system.Path(), in_windows.Path()}));
  // The recorded full path settles the object listed by its bare name.
  objects_.pop_back();
  EXPECT_TRUE(Scan({}).empty());
}

// Deny acts on the InprocServer32 text, not on the hook's list value, whose description stays.
TEST_F(ClsidScanTest, ShellHooksAreDisabledAtTheirServerPathWhenDenied) {
  Use(Kind::ValueList, false, L"Explorer\\ShellExecuteHooks");
  Register(kFirst, L"C:\\Tools\\hook.dll");
  // The list value now carries a description instead of empty data.
  PutRegString(HKEY_LOCAL_MACHINE, key_->Subkey(), kFirst, L"Hook description");
  ASSERT_EQ(Scan({kDeny}).size(), 1u);
  EXPECT_EQ(Server(kFirst), L"-C:\\Tools\\hook.dll");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, key_->Subkey(), kFirst), L"Hook description");
  SetServer(kFirst, L"C:\\Tools\\hook.dll");
  EXPECT_TRUE(Scan({}).empty());
  EXPECT_EQ(Server(kFirst), L"-C:\\Tools\\hook.dll");
}

// A 32-bit object is read, blocked and restored under WOW6432Node. The native CLSID of the same
// GUID keeps its own server.
TEST_F(ClsidScanTest, ObjectsOfThe32BitViewAreGuardedInTheirOwnView) {
  for (const Kind kind : {Kind::HelperObjects, Kind::ValueList}) {
    SCOPED_TRACE(kind == Kind::HelperObjects ? "helper object" : "toolbar");
    DeleteApprovalList();
    Use(kind, /*bits32=*/true);
    Register(kFirst, L"C:\\Tools\\x86.dll", L"Old Toolbar");
    // The same CLSID in the native view names another file, which must stay untouched.
    ScratchRegistryKey native(HKEY_LOCAL_MACHINE, std::wstring(L"Software\\Classes\\CLSID\\") + kFirst);
    PutRegString(HKEY_LOCAL_MACHINE, native.Subkey() + L"\\InprocServer32", L"", L"C:\\Tools\\x64.dll");

    const auto seen = Scan({kDeny});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ItemName, L"Old Toolbar");
    EXPECT_EQ(seen[0].FilePathTip, L"C:\\Tools\\x86.dll");
    // KeyPath gave the scanner the native path, but the alert shows the WOW6432Node path.
    EXPECT_EQ(seen[0].SourceLocation, key_->Path()) << "the path as the registry editor shows it";
    EXPECT_NE(seen[0].SourceLocation.find(L"\\WOW6432Node\\"), std::wstring::npos);
    EXPECT_EQ(Server(kFirst), L"-C:\\Tools\\x86.dll");
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, native.Subkey() + L"\\InprocServer32", L""),
              L"C:\\Tools\\x64.dll");

    SetServer(kFirst, L"C:\\Tools\\x86.dll");
    EXPECT_TRUE(Scan({}).empty());
    EXPECT_EQ(Server(kFirst), L"-C:\\Tools\\x86.dll");
    Scan({}, /*restoring=*/true);
    EXPECT_EQ(Server(kFirst), L"C:\\Tools\\x86.dll");
  }
}

// Both objects share one.dll, so approving the first writes a line that settles the second in the
// same pass: one alert. A third object with two.dll raises its own alert, and its line follows the
// first.
TEST_F(ClsidScanTest, TwoUnknownObjectsGiveTwoAlertsAndALineCountsForTheNext) {
  Use(Kind::HelperObjects);
  Register(kFirst, L"C:\\Tools\\one.dll");
  Register(kSecond, L"C:\\Tools\\one.dll");
  const auto seen = Scan({kApprove});
  ASSERT_EQ(seen.size(), 1u);
  Register(L"{4B5E0003-0000-4000-8000-00000000C1D1}", L"C:\\Tools\\two.dll");
  ASSERT_EQ(Scan({kApprove}).size(), 1u);
  EXPECT_EQ(*ReadApprovalLines(),
            (std::vector<std::wstring>{L"C:\\Tools\\one.dll", L"C:\\Tools\\two.dll"}));
}

}  // namespace
}  // namespace kelvo
