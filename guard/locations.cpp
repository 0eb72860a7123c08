/*
 * Keeps every watched registry location in one constant array. RegistryLocations hands it out in
 * declaration order, and ListsComObjects answers from the same array. The machine-wide Run keys
 * and all object locations set both_views; every HKEY_CURRENT_USER line and the Winlogon line
 * leave it false. ListsComObjects matches an object location by its mark, a substring, rather than
 * by the whole key. A key path named in the other registry view therefore still counts as listing
 * objects.
 */
#include "guard/locations.h"

#include "platform/text.h"

namespace kelvo {
namespace {

// These macros only shorten the literals below by adjacent string concatenation. They are
// undefined right after the table.
#define HKCU_CV L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"
#define HKLM_CV L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"

using G = LocationGroup;
using K = LocationKind;

// Within a group, the order of the lines is the scan order. A CommandValues line with an empty
// value reads every value of its key. Object lines leave value null and give a mark instead.
constexpr RegistryLocation kLocations[] = {
    {G::Browser, K::HelperObjects, HKLM_CV L"\\Explorer\\Browser Helper Objects", nullptr, true,
     L"Browser Helper Objects"},
    {G::Browser, K::ClsidValues, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar",
     nullptr, true, L"Internet Explorer\\Toolbar"},

    {G::ScreenSaver, K::CommandValues, L"HKEY_CURRENT_USER\\Control Panel\\Desktop", L"SCRNSAVE.EXE"},

    {G::UserStartup, K::CommandValues,
     L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", L"Userinit"},
    {G::UserStartup, K::CommandValues, HKCU_CV L"\\RunOnce", L""},
    {G::UserStartup, K::CommandValues, HKCU_CV L"\\RunOnceEx", L""},
    {G::UserStartup, K::CommandValues, HKCU_CV L"\\RunEx", L""},
    {G::UserStartup, K::CommandValues, HKCU_CV L"\\Run", L""},
    {G::UserStartup, K::CommandValues, HKCU_CV L"\\RunServices", L""},
    {G::UserStartup, K::CommandValues, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce", L""},
    {G::UserStartup, K::CommandValues, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", L""},
    {G::UserStartup, K::CommandValues, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", L"run"},
    {G::UserStartup, K::CommandValues, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", L"load"},

    {G::MachineStartup, K::CommandValues, HKLM_CV L"\\RunOnce", L"", true},
    {G::MachineStartup, K::CommandValues, HKLM_CV L"\\RunOnceEx", L"", true},
    {G::MachineStartup, K::CommandValues, HKLM_CV L"\\RunEx", L"", true},
    {G::MachineStartup, K::CommandValues, HKLM_CV L"\\Run", L"", true},
    {G::MachineStartup, K::CommandValues, HKLM_CV L"\\RunServices", L"", true},
    {G::MachineStartup, K::CommandValues, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce", L"", true},
    {G::MachineStartup, K::CommandValues, HKLM_CV L"\\Policies\\Explorer\\Run", L"", true},

    {G::StartupObjects, K::ClsidValues, HKLM_CV L"\\Explorer\\SharedTaskScheduler", nullptr, true,
     L"Explorer\\SharedTaskScheduler"},

    {G::MemoryHooks, K::ClsidValues, HKLM_CV L"\\Explorer\\ShellExecuteHooks", nullptr, true,
     L"Explorer\\ShellExecuteHooks"},
    {G::MemoryHooks, K::ClsidValues, HKLM_CV L"\\Shell Extensions\\Approved", nullptr, true,
     L"Shell Extensions\\Approved"},
};

#undef HKCU_CV
#undef HKLM_CV

}  // namespace

std::span<const RegistryLocation> RegistryLocations() { return kLocations; }

// Only object lines carry a mark, so the kind test keeps a null mark from reaching Contains. For
// example,
// "HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Explorer\ShellExecuteHooks"
// holds "Explorer\ShellExecuteHooks" and gives true. A Run key path matches no mark and gives
// false.
bool ListsComObjects(std::wstring_view key_path) {
  for (const RegistryLocation& location : kLocations) {
    if (location.kind != LocationKind::CommandValues && Contains(key_path, location.mark)) {
      return true;
    }
  }
  return false;
}

}  // namespace kelvo
