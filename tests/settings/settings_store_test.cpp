/*
 * Tests that settings flags are read from values under the settings key each time they are asked
 * for, and that a flag is on only when its value is exactly the text "1". The first-run defaults
 * write "1" for nine settings and leave the task manager and memory hook values absent, so those
 * flags read as off.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/registry_sandbox.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::GetRegValue;
using test::PutRegString;
using test::SavedRegistryValue;

constexpr wchar_t kSettings[] = L"Software\\Torvane Pro";

TEST(SettingsStore, AFlagIsOnOnlyForTheExactText1) {
  SavedRegistryValue keep(HKEY_LOCAL_MACHINE, kSettings, L"Hosts");
  const struct {
    const wchar_t* stored;
    bool on;
  } cases[] = {{L"1", true}, {L"yes", false}, {L"true", false}, {L" 1", false},
               {L"1 ", false}, {L"", false}, {L"0", false}, {L"11", false}};
  for (const auto& c : cases) {
    PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"Hosts", c.stored);
    EXPECT_EQ(IsFlagOn(flag::kHosts), c.on) << "stored \"" << c.stored << "\"";
  }
  test::DeleteRegValue(HKEY_LOCAL_MACHINE, kSettings, L"Hosts");
  EXPECT_FALSE(IsFlagOn(flag::kHosts)) << "a missing value is off";
}

TEST(SettingsStore, NothingIsCached) {
  SavedRegistryValue keep(HKEY_LOCAL_MACHINE, kSettings, L"BHO");
  PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"BHO", L"1");
  // Changing the value between calls flips the result, so each call reads the registry again.
  EXPECT_TRUE(IsFlagOn(flag::kBho));
  PutRegString(HKEY_LOCAL_MACHINE, kSettings, L"BHO", L"0");
  EXPECT_FALSE(IsFlagOn(flag::kBho));
}

TEST(SettingsStore, FirstRunDefaultsLeaveTaskManagerAndMemoryHooksOff) {
  std::vector<std::unique_ptr<SavedRegistryValue>> saved;
  const wchar_t* const names[] = {L"BHO",      L"Startup",   L"Services",    L"Hosts",
                                  L"Shell",    L"Homepage",  L"ServicesM",   L"ScreenSaver",
                                  L"TaskManager", L"MemoryHook", L"FirstTime"};
  // All eleven values are saved and then deleted, so the defaults are written into an empty state
  // and put back afterwards.
  for (const wchar_t* name : names) {
    saved.push_back(std::make_unique<SavedRegistryValue>(HKEY_LOCAL_MACHINE, kSettings, name));
    test::DeleteRegValue(HKEY_LOCAL_MACHINE, kSettings, name);
  }

  WriteFirstRunDefaults();

  for (const wchar_t* name : {L"BHO", L"Startup", L"Services", L"Hosts", L"Shell", L"Homepage",
                              L"ServicesM", L"ScreenSaver", L"FirstTime"}) {
    EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kSettings, name), L"1") << name;
  }
  EXPECT_FALSE(GetRegValue(HKEY_LOCAL_MACHINE, kSettings, L"TaskManager"));
  EXPECT_FALSE(GetRegValue(HKEY_LOCAL_MACHINE, kSettings, L"MemoryHook"));
  EXPECT_FALSE(IsFlagOn(flag::kTaskManager));
}

}  // namespace
}  // namespace kelvo
