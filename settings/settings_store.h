#pragma once
// The program's settings: string values under one registry key, read at the moment they are
// needed (nothing is cached, so a change takes effect at the next read). A protection flag is
// on exactly when its value is the text "1".

#include <string>
#include <string_view>

namespace kelvo {

inline constexpr wchar_t kSettingsKey[] = L"HKEY_LOCAL_MACHINE\\Software\\Torvane Pro";

// The value names of the protection flags under the settings key.
namespace flag {
inline constexpr wchar_t kBho[] = L"BHO";
inline constexpr wchar_t kStartup[] = L"Startup";
inline constexpr wchar_t kServices[] = L"Services";
inline constexpr wchar_t kHosts[] = L"Hosts";
inline constexpr wchar_t kShell[] = L"Shell";
inline constexpr wchar_t kHomepage[] = L"Homepage";
inline constexpr wchar_t kServicesManual[] = L"ServicesM";
inline constexpr wchar_t kScreenSaver[] = L"ScreenSaver";
inline constexpr wchar_t kTaskManager[] = L"TaskManager";
inline constexpr wchar_t kMemoryHook[] = L"MemoryHook";
}  // namespace flag

// The ten flags in the order of the Settings page's check boxes.
inline constexpr const wchar_t* kProtectionFlags[] = {
    flag::kBho,      flag::kStartup,        flag::kServices,    flag::kHosts,
    flag::kShell,    flag::kHomepage,       flag::kServicesManual, flag::kScreenSaver,
    flag::kTaskManager, flag::kMemoryHook};

// Other values under the settings key.
inline constexpr wchar_t kShellLocation[] = L"ShellLocation";
inline constexpr wchar_t kFirstTime[] = L"FirstTime";
inline constexpr wchar_t kOldHomepage[] = L"OldHomepage";
inline constexpr wchar_t kHomepageData[] = L"HomepageData";
// The product's web address, shown in the main window's title and used for the web manual.
inline constexpr wchar_t kWebAddress[] = L"WebAddress";
inline constexpr wchar_t kDefaultWebAddress[] = L"www.torvane-pro.example";

// The values outside the settings key that the program owns or keeps.
inline constexpr wchar_t kUserWinlogonKey[] =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline constexpr wchar_t kMachineWinlogonKey[] =
    L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline constexpr wchar_t kMachineRunKey[] =
    L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kShellValue[] = L"Shell";
inline constexpr wchar_t kRunValueName[] = L"Torvane Pro";
inline constexpr wchar_t kShellCommand[] = L"Kelvo.exe /shell";
inline constexpr wchar_t kSetupCommand[] = L"Kelvo.exe /setup";
inline constexpr wchar_t kExplorerShell[] = L"Explorer.exe";
inline constexpr wchar_t kStartPageKey[] =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main";
inline constexpr wchar_t kStartPageValue[] = L"Start Page";
inline constexpr wchar_t kTaskManagerPolicyKey[] =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
inline constexpr wchar_t kTaskManagerPolicyValue[] = L"DisableTaskMgr";

std::wstring ReadSetting(std::wstring_view name);
void WriteSetting(std::wstring_view name, std::wstring_view text);

// True exactly when the flag's value is the text "1".
bool IsFlagOn(std::wstring_view flag_name);

// First run: the eight default protection flags ("TaskManager" and "MemoryHook" stay unwritten,
// so they start off), then "FirstTime".
void WriteFirstRunDefaults();

// The two install values that make the program the logon shell.
void RegisterAsShell();        // per-user Winlogon "Shell" = "Kelvo.exe /shell"
void RegisterSetupRunValue();  // HKLM Run "Torvane Pro" = "Kelvo.exe /setup"
void RemoveSetupRunValue();

}  // namespace kelvo
