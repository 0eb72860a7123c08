#include "app/guard_pass.h"

#include <span>

#include "guard/quarantine.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/registry_access.h"
#include "settings/settings_store.h"
#include "scanners/clsid_object_scanner.h"
#include "scanners/folder_scanner.h"
#include "scanners/homepage_guard.h"
#include "scanners/hosts_file_guard.h"
#include "scanners/registry_value_scanner.h"
#include "scanners/service_scanner.h"
#include "trust/checksum.h"

namespace kelvo {
namespace {

// What one step of the pass does.
enum class Step {
  Yield,
  ReenableTaskManager,
  SignalShellReady,
  BuildChecksumTable,
  Homepage,
  BrowserHelperObjects,  // key: the helper objects key
  ClsidValueList,        // key: a key whose values name CLSIDs
  RegistryValues,        // key and value name (empty: every value of the key)
  ShellProtection,
  TaskFolder,
  StartupFolders,        // both Shell Folders values, the quarantine folder, both scans
  HostsFile,
  Services,
};

// Which registry views a step scans. A 32-bit program registers its Run values and objects in
// the 32-bit view of HKEY_LOCAL_MACHINE\SOFTWARE, so those locations are scanned in both: the
// native view first, then the 32-bit one.
enum class Views { Native, Both };

struct GuardStep {
  Step step;
  const wchar_t* key = nullptr;
  const wchar_t* value = nullptr;
  Views views = Views::Native;
};

// A group of steps that runs when its flag is on (read when the group comes up); a group
// without a flag always runs.
struct GuardGroup {
  const wchar_t* flag;
  std::span<const GuardStep> steps;
};

#define HKCU_CV L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"
#define HKLM_CV L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"

constexpr GuardStep kTaskManager[] = {{Step::ReenableTaskManager}};
constexpr GuardStep kAlways[] = {{Step::SignalShellReady}, {Step::BuildChecksumTable}};
constexpr GuardStep kHomepage[] = {{Step::Homepage}};
constexpr GuardStep kYield[] = {{Step::Yield}};
constexpr GuardStep kBrowser[] = {
    {Step::BrowserHelperObjects, HKLM_CV L"\\Explorer\\Browser Helper Objects", nullptr, Views::Both},
    {Step::ClsidValueList, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar",
     nullptr, Views::Both},
};
constexpr GuardStep kScreenSaver[] = {
    {Step::RegistryValues, L"HKEY_CURRENT_USER\\Control Panel\\Desktop", L"SCRNSAVE.EXE"},
};
constexpr GuardStep kShell[] = {{Step::ShellProtection}};
constexpr GuardStep kStartup[] = {
    {Step::TaskFolder},
    {Step::RegistryValues,
     L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", L"Userinit"},
    {Step::RegistryValues, HKCU_CV L"\\RunOnce", L""},
    {Step::RegistryValues, HKCU_CV L"\\RunOnceEx", L""},
    {Step::RegistryValues, HKCU_CV L"\\RunEx", L""},
    {Step::RegistryValues, HKCU_CV L"\\Run", L""},
    {Step::RegistryValues, HKCU_CV L"\\RunServices", L""},
    {Step::RegistryValues, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce", L""},
    {Step::RegistryValues, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", L""},
    {Step::RegistryValues, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", L"run"},
    {Step::RegistryValues, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", L"load"},
    {Step::Yield},
    {Step::RegistryValues, HKLM_CV L"\\RunOnce", L"", Views::Both},
    {Step::RegistryValues, HKLM_CV L"\\RunOnceEx", L"", Views::Both},
    {Step::RegistryValues, HKLM_CV L"\\RunEx", L"", Views::Both},
    {Step::RegistryValues, HKLM_CV L"\\Run", L"", Views::Both},
    {Step::RegistryValues, HKLM_CV L"\\RunServices", L"", Views::Both},
    {Step::RegistryValues, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce", L"", Views::Both},
    {Step::RegistryValues, HKLM_CV L"\\Policies\\Explorer\\Run", L"", Views::Both},
    {Step::StartupFolders},
    {Step::Yield},
    {Step::ClsidValueList, HKLM_CV L"\\Explorer\\SharedTaskScheduler", nullptr, Views::Both},
};
constexpr GuardStep kMemoryHooks[] = {
    {Step::ClsidValueList, HKLM_CV L"\\Explorer\\ShellExecuteHooks", nullptr, Views::Both},
    {Step::ClsidValueList, HKLM_CV L"\\Shell Extensions\\Approved", nullptr, Views::Both},
};
constexpr GuardStep kHosts[] = {{Step::HostsFile}};
constexpr GuardStep kServices[] = {{Step::Services}};

#undef HKCU_CV
#undef HKLM_CV

// The fixed order of the pass.
constexpr GuardGroup kGuardPass[] = {
    {nullptr, kYield},
    {flag::kTaskManager, kTaskManager},
    {nullptr, kAlways},
    {flag::kHomepage, kHomepage},
    {nullptr, kYield},
    {flag::kBho, kBrowser},
    {nullptr, kYield},
    {flag::kScreenSaver, kScreenSaver},
    {nullptr, kYield},
    {nullptr, kShell},
    {nullptr, kYield},
    {flag::kStartup, kStartup},
    {nullptr, kYield},
    {flag::kMemoryHook, kMemoryHooks},
    {nullptr, kYield},
    {flag::kHosts, kHosts},
    {nullptr, kYield},
    {flag::kServices, kServices},
};

// Keeps the program registered as the user's shell while "Shell" is on; with it off, the
// machine-wide Run value goes. Restore mode leaves the registration that "/uninstall" removed.
void ProtectShell(const GuardState& state) {
  if (state.Restoring()) return;
  clsRegistryAccess registry;
  if (IsFlagOn(flag::kShell)) {
    registry.WriteString(kMachineWinlogonKey, kShellValue, kExplorerShell);
    RegisterAsShell();
    RegisterSetupRunValue();
  } else {
    registry.WriteString(kMachineRunKey, kRunValueName, L"");
    RemoveSetupRunValue();
  }
}

void RunStep(GuardContext& context, const GuardStep& step, RegistryView view) {
  switch (step.step) {
    case Step::Yield:
      YieldToWindows();
      break;
    case Step::ReenableTaskManager:
      clsRegistryAccess().WriteDWORD(kTaskManagerPolicyKey, kTaskManagerPolicyValue, 0);
      break;
    case Step::SignalShellReady:
      // Set before any scanner can show an alert, so Winlogon does not wait on us.
      SignalShellReady();
      break;
    case Step::BuildChecksumTable:
      BuildCrc32Table();
      break;
    case Step::ShellProtection:
      ProtectShell(context.state);
      break;
    case Step::StartupFolders: {
      // Both Startup folders as Shell Folders names them; a missing value scans nothing.
      std::wstring user_startup = UserStartupFolder();
      std::wstring common_startup = CommonStartupFolder();
      CreateQuarantineFolder();
      YieldToWindows();
      ScanStartupFolder(context, user_startup);
      ScanStartupFolder(context, common_startup);
      break;
    }
    case Step::TaskFolder: {
      std::wstring tasks = GetWindowsDir() + L"\\Tasks";
      ScanTaskFolder(context, tasks);
      break;
    }
    case Step::RegistryValues:
      ScanRegistryValues(context, step.key, step.value, view);
      break;
    case Step::BrowserHelperObjects:
      ScanBrowserHelperObjects(context, step.key, view);
      break;
    case Step::ClsidValueList:
      ScanClsidValueList(context, step.key, view);
      break;
    case Step::Services:
      ScanServices(context);
      break;
    case Step::Homepage:
      GuardHomepage(context);
      break;
    case Step::HostsFile:
      GuardHostsFile(context);
      break;
  }
}

void RunStep(GuardContext& context, const GuardStep& step) {
  RunStep(context, step, RegistryView::Native);
  if (step.views == Views::Both) RunStep(context, step, RegistryView::Bits32);
}

}  // namespace

void RunGuardPass(GuardContext& context) {
  for (const GuardGroup& group : kGuardPass) {
    if (group.flag != nullptr && !IsFlagOn(group.flag)) continue;
    for (const GuardStep& step : group.steps) RunStep(context, step);
  }
}

}  // namespace kelvo
