/*
 * Reads and writes the program's settings as string values under the settings key, opening a new
 * registry access on every call, so nothing is cached and each read sees the current registry. It
 * also writes the first-run defaults, sets up the per-user logon shell, and adds or removes the
 * machine Run value that starts setup.
 */
#include "settings/settings_store.h"

#include "platform/registry_access.h"

namespace kelvo {

std::wstring ReadSetting(std::wstring_view name) {
  return RegistryAccess().ReadString(kSettingsKey, name);
}

void WriteSetting(std::wstring_view name, std::wstring_view text) {
  RegistryAccess().WriteString(kSettingsKey, name, text);
}

bool IsFlagOn(std::wstring_view flag_name) {
  // Exactly "1": a stored " 1", "yes" or "true" leaves the flag off.
  return RegistryAccess().ReadStoredText(kSettingsKey, flag_name) == L"1";
}

// Every listed flag is set to "1", and only after that is "FirstTime" written, so the eight
// defaults are all in place by the time it appears.
void WriteFirstRunDefaults() {
  for (const wchar_t* name : {flag::kBho, flag::kStartup, flag::kServices, flag::kHosts,
                              flag::kShell, flag::kHomepage, flag::kServicesManual,
                              flag::kScreenSaver}) {
    WriteSetting(name, L"1");
  }
  WriteSetting(kFirstTime, L"1");
}

void RegisterAsShell() { RegistryAccess().WriteString(kUserWinlogonKey, kShellValue, kShellCommand); }

void RegisterSetupRunValue() {
  RegistryAccess().WriteString(kMachineRunKey, kRunValueName, kSetupCommand);
}

void RemoveSetupRunValue() { RegistryAccess().KillValue(kMachineRunKey, kRunValueName); }

}  // namespace kelvo
