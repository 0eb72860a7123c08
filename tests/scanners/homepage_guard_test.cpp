// The homepage guard on the real start page and settings values of the test prefix; the
// scripted presenter answers the homepage alert and records what it showed.

#include <windows.h>

#include <aclapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "scanners/homepage_guard.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scripted_alert_presenter.h"

namespace kelvo {
namespace {

using test::DeleteRegValue;
using test::GetRegString;
using test::PutRegString;
using test::SavedRegistryValue;

// The start page lives under HKEY_CURRENT_USER; the lock at 187 picks that root by comparing a
// case's key pointer with this very array.
constexpr wchar_t kIeMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";
// The recorded homepage and OldHomepage live under this key in HKEY_LOCAL_MACHINE.
constexpr wchar_t kSettings[] = L"Software\\Torvane Pro";

constexpr HomepageLayout kComparison = HomepageLayout::Comparison;
constexpr HomepageLayout kFirstRun = HomepageLayout::FirstRun;
constexpr HomepageChoice kKeep = HomepageChoice::KeepCurrent;
constexpr HomepageChoice kUseNew = HomepageChoice::UseNew;

// A value to set before the guard runs; nothing means the value is missing.
using Value = std::optional<std::wstring>;

// Sets up one value for a case. An empty optional deletes the value, so "missing" and an empty
// string are different starting states.
void Put(HKEY root, const wchar_t* key, const wchar_t* name, const Value& value) {
  if (value) {
    PutRegString(root, key, name, *value);
  } else {
    DeleteRegValue(root, key, name);
  }
}

// While alive, the key may be read but not written: another program has locked it.
class LockedRegistryKey {
 public:
  // Opens the key with only the rights needed to read and replace its access list. It keeps the
  // current list for the destructor, then sets a protected list that grants Everyone read access
  // alone. If the key cannot be opened, `key_` stays null and the destructor undoes nothing.
  LockedRegistryKey(HKEY root, const wchar_t* subkey) {
    if (::RegOpenKeyExW(root, subkey, 0, READ_CONTROL | WRITE_DAC, &key_) != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot open the key to lock it";
      return;
    }
    ::GetSecurityInfo(key_, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl_,
                      nullptr, &descriptor_);
    // Builds the well-known Everyone group SID, which has one sub-authority.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    EXPLICIT_ACCESSW read{};
    read.grfAccessPermissions = KEY_READ;
    // SET_ACCESS gives the trustee exactly KEY_READ and no other right.
    read.grfAccessMode = SET_ACCESS;
    read.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    read.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    read.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    // With no old list passed in, the new list holds only the read entry built above.
    PACL read_only = nullptr;
    ::SetEntriesInAclW(1, &read, nullptr, &read_only);
    // The PROTECTED flag keeps entries inherited from the parent key out, so no inherited write
    // right survives. A failure here means the case runs on an unlocked key.
    EXPECT_EQ(::SetSecurityInfo(key_, SE_REGISTRY_KEY,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, read_only, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    ::LocalFree(read_only);
    ::FreeSid(everyone);
  }
  // Puts the saved list back before freeing `descriptor_`, because `dacl_` points into that
  // buffer. Reversing the two steps would restore from freed memory.
  ~LockedRegistryKey() {
    if (key_ == nullptr) return;
    ::SetSecurityInfo(key_, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl_,
                      nullptr);
    ::LocalFree(descriptor_);
    ::RegCloseKey(key_);
  }
  // A copy would restore the access list and close the same handle a second time.
  LockedRegistryKey(const LockedRegistryKey&) = delete;
  LockedRegistryKey& operator=(const LockedRegistryKey&) = delete;

 private:
  HKEY key_ = nullptr;
  PACL dacl_ = nullptr;                      // the key's own access list, inside `descriptor_`
  // Allocated by GetSecurityInfo and released with LocalFree only after the key's list is
  // restored.
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Each test rewrites the three values these members name; each member is constructed with one of
// them.
class HomepageGuard : public ::testing::Test {
 protected:
  SavedRegistryValue start_page_{HKEY_CURRENT_USER, kIeMain, L"Start Page"};
  SavedRegistryValue homepage_data_{HKEY_LOCAL_MACHINE, kSettings, L"HomepageData"};
  SavedRegistryValue old_homepage_{HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage"};
};

TEST_F(HomepageGuard, AsksWhenTheStartPageDiffersAndCarriesOutTheAnswer) {
  const struct {
    const char* name;
    // Start page under HKEY_CURRENT_USER and the recorded homepage under the settings key. Either
    // may start missing.
    Value start_page, homepage_data;
    std::optional<HomepageLayout> layout;  // nothing: no alert
    // Used only when `layout` is set, since otherwise no answer is scripted.
    HomepageChoice choice;
    const wchar_t* typed;  // the address box's text
    // Expected afterwards; missing means the value must still be absent.
    Value start_page_after, homepage_data_after;
  } cases[] = {
      {"same text", L"http://home.example/", L"http://home.example/", {}, kKeep, L"",
       L"http://home.example/", L"http://home.example/"},
      {"both missing", {}, {}, {}, kKeep, L"", {}, {}},
      {"missing start page, nothing recorded", {}, L"", {}, kKeep, L"", {}, L""},
      {"letter case differs, keep", L"http://HOME.example/", L"http://home.example/", kComparison,
       kKeep, L"", L"http://home.example/", L"http://home.example/"},
      {"changed, keep puts the recorded one back", L"http://hijack.example/",
       L"http://home.example/", kComparison, kKeep, L"", L"http://home.example/",
       L"http://home.example/"},
      {"changed, use new records it", L"http://new.example/", L"http://home.example/",
       kComparison, kUseNew, L"", L"http://new.example/", L"http://new.example/"},
      {"a blank more counts", L"http://home.example/ ", L"http://home.example/", kComparison,
       kUseNew, L"", L"http://home.example/ ", L"http://home.example/ "},
      {"first run, keep records the start page", L"http://start.example/", L"", kFirstRun,
       kKeep, L"typed.example", L"http://start.example/", L"http://start.example/"},
      {"first run, a typed address becomes both", L"http://start.example/", {}, kFirstRun,
       kUseNew, L"a.bcd", L"a.bcd", L"a.bcd"},
  };
  // Every case writes both inputs first, so a value left by the previous case cannot leak in.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put(HKEY_CURRENT_USER, kIeMain, L"Start Page", c.start_page);
    Put(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData", c.homepage_data);
    // Fixed here and checked at 147: outside restore mode the guard must not touch OldHomepage.
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage", L"http://old.example/");

    test::ScriptedAlertPresenter presenter;
    // Only cases that expect an alert script an answer; Unanswered() then shows whether that
    // answer was used.
    if (c.layout) presenter.ExpectHomepage({c.choice, c.typed});
    GuardState state;
    GuardContext context{state, presenter};
    GuardHomepage(context);

    EXPECT_EQ(presenter.Unanswered(), 0u) << "the alert did not appear";
    // Looks at the request only when exactly one alert was seen, so a missing alert fails once at
    // 137 instead of also indexing an empty list.
    if (c.layout && presenter.SeenHomepage().size() == 1) {
      const HomepageAlertRequest& shown = presenter.SeenHomepage()[0];
      EXPECT_EQ(shown.Layout, *c.layout);
      // A missing value is shown in the alert as empty text.
      EXPECT_EQ(shown.StartPage, c.start_page.value_or(L""));
      EXPECT_EQ(shown.HomepageData, c.homepage_data.value_or(L""));
    }
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), c.start_page_after);
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData"),
              c.homepage_data_after);
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage"), L"http://old.example/");
  }
}

// The answer is recorded first: when the recorded homepage cannot be written, the start page stays
// as it is; when the start page cannot be written, the record stays. Either is told.
TEST_F(HomepageGuard, AnAnswerThatCannotBeSavedOrCarriedOutSaysSo) {
  // Every case starts from a changed start page and locks one key while the guard runs.
  const struct {
    const char* name;
    const wchar_t* locked;  // the key another program has locked
    Value homepage_data;
    HomepageChoice choice;
    const wchar_t* typed;
    Value start_page_after, homepage_data_after;
    const wchar_t* warning;  // the start of the one warning; null: none
  } cases[] = {
      {"first run, typed address, record locked", kSettings, {}, kUseNew, L"typed.example",
       L"http://hijack.example/", {},
       L"Torvane Pro: Your decision to use the new homepage \"typed.example\" could not be saved, "
       L"so nothing was changed.\n\nThe value HomepageData of "},
      {"first run keep, record locked", kSettings, {}, kKeep, L"", L"http://hijack.example/", {},
       L"Torvane Pro: Your decision to keep the homepage \"http://hijack.example/\" could not be "
       L"saved, so nothing was changed."},
      {"keep, record locked: saved already", kSettings, L"http://home.example/", kKeep, L"",
       L"http://home.example/", L"http://home.example/", nullptr},
      {"keep, start page locked", kIeMain, L"http://home.example/", kKeep, L"",
       L"http://hijack.example/", L"http://home.example/",
       L"Torvane Pro: Your decision to keep the homepage \"http://home.example/\" was saved, but "
       L"it could not be carried out: the value Start Page of "},
      {"use new, start page locked: nothing to change", kIeMain, L"http://home.example/",
       kUseNew, L"", L"http://hijack.example/", L"http://hijack.example/", nullptr},
  };
  // With the start page already at the new value, "use new" leaves nothing to change in it. In the
  // "saved already" case the record already matches, so nothing is written to the locked settings
  // key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"http://hijack.example/");
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage", L"http://old.example/");
    Put(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData", c.homepage_data);
    test::ScriptedAlertPresenter presenter;
    presenter.ExpectHomepage({c.choice, c.typed});
    {
      // Scoped to the guard run alone, so the checks and the next case can write the key again
      // once the destructor restores its list.
      const LockedRegistryKey locked(c.locked == kIeMain ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                                     c.locked);
      GuardState state;
      GuardContext context{state, presenter};
      GuardHomepage(context);
    }
    EXPECT_EQ(presenter.Unanswered(), 0u) << "the alert did not appear";
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), c.start_page_after);
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData"),
              c.homepage_data_after);
    // A null warning demands no warnings at all; otherwise exactly one, matched on its fixed
    // beginning only.
    if (c.warning == nullptr) {
      EXPECT_EQ(presenter.Warnings(), std::vector<std::wstring>{});
    } else {
      // ASSERT ends the case before element 0 of an empty list is read.
      ASSERT_EQ(presenter.Warnings().size(), 1u);
      EXPECT_TRUE(StartsWith(presenter.Warnings()[0], c.warning))
          << ToUtf8(presenter.Warnings()[0]);
    }
  }
}

// Restore mode answers no alert and puts OldHomepage back as the start page when it holds text.
TEST_F(HomepageGuard, RestoreModePutsTheFirstStartPageBackWithoutAsking) {
  const struct {
    Value old_homepage;
    Value start_page_after;
  } cases[] = {
      {L"http://old.example/", L"http://old.example/"},
      {L"", L"http://hijack.example/"},  // nothing recorded at the first run: left alone
      {{}, L"http://hijack.example/"},
  };
  for (const auto& c : cases) {
    // A missing value is labelled "(missing)" in the trace.
    SCOPED_TRACE(ToAnsi(c.old_homepage.value_or(L"(missing)")));
    PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"http://hijack.example/");
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData", L"http://home.example/");
    Put(HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage", c.old_homepage);

    test::ScriptedAlertPresenter presenter;  // expects nothing
    GuardState state;
    // Set on a fresh state just before the run.
    state.RestoreMode = true;
    GuardContext context{state, presenter};
    GuardHomepage(context);

    // An empty or missing OldHomepage leaves the changed start page as it is.
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), c.start_page_after);
    // Restore mode leaves the recorded homepage unchanged.
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData"),
              L"http://home.example/");
  }
}

}  // namespace
}  // namespace kelvo
