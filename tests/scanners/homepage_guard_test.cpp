// The homepage guard on the real start page and settings values of the test prefix; the
// scripted presenter answers the homepage alert and records what it showed.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

constexpr wchar_t kIeMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";
constexpr wchar_t kSettings[] = L"Software\\Torvane Pro";

constexpr HomepageLayout kComparison = HomepageLayout::Comparison;
constexpr HomepageLayout kFirstRun = HomepageLayout::FirstRun;
constexpr HomepageChoice kKeep = HomepageChoice::KeepCurrent;
constexpr HomepageChoice kUseNew = HomepageChoice::UseNew;

// A value to set before the guard runs; nothing means the value is missing.
using Value = std::optional<std::wstring>;

void Put(HKEY root, const wchar_t* key, const wchar_t* name, const Value& value) {
  if (value) {
    PutRegString(root, key, name, *value);
  } else {
    DeleteRegValue(root, key, name);
  }
}

class HomepageGuard : public ::testing::Test {
 protected:
  SavedRegistryValue start_page_{HKEY_CURRENT_USER, kIeMain, L"Start Page"};
  SavedRegistryValue homepage_data_{HKEY_LOCAL_MACHINE, kSettings, L"HomepageData"};
  SavedRegistryValue old_homepage_{HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage"};
};

TEST_F(HomepageGuard, AsksWhenTheStartPageDiffersAndCarriesOutTheAnswer) {
  const struct {
    const char* name;
    Value start_page, homepage_data;
    std::optional<HomepageLayout> layout;  // nothing: no alert
    HomepageChoice choice;
    const wchar_t* typed;  // the address box's text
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put(HKEY_CURRENT_USER, kIeMain, L"Start Page", c.start_page);
    Put(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData", c.homepage_data);
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage", L"http://old.example/");

    test::ScriptedAlertPresenter presenter;
    if (c.layout) presenter.ExpectHomepage({c.choice, c.typed});
    GuardState state;
    GuardContext context{state, presenter};
    GuardHomepage(context);

    EXPECT_EQ(presenter.Unanswered(), 0u) << "the alert did not appear";
    if (c.layout && presenter.SeenHomepage().size() == 1) {
      const HomepageAlertRequest& shown = presenter.SeenHomepage()[0];
      EXPECT_EQ(shown.Layout, *c.layout);
      EXPECT_EQ(shown.StartPage, c.start_page.value_or(L""));
      EXPECT_EQ(shown.HomepageData, c.homepage_data.value_or(L""));
    }
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), c.start_page_after);
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData"),
              c.homepage_data_after);
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage"), L"http://old.example/");
  }
}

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
    SCOPED_TRACE(ToAnsi(c.old_homepage.value_or(L"(missing)")));
    PutRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page", L"http://hijack.example/");
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData", L"http://home.example/");
    Put(HKEY_LOCAL_MACHINE, kSettings, L"OldHomepage", c.old_homepage);

    test::ScriptedAlertPresenter presenter;  // expects nothing
    GuardState state;
    state.RestoreMode = true;
    GuardContext context{state, presenter};
    GuardHomepage(context);

    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"), c.start_page_after);
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, L"HomepageData"),
              L"http://home.example/");
  }
}

}  // namespace
}  // namespace kelvo
