#include "app/guard_pass.h"

#include <span>

#include "guard/locations.h"
#include "guard/quarantine.h"
#include "platform/failure_trace.h"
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
  Locations,  // every registry location of one group (guard/locations.h)
  ShellProtection,
  TaskFolder,
  StartupFolders,  // both Shell Folders values, the quarantine folder, both scans
  HostsFile,
  Services,
};

struct GuardStep {
  Step step;
  LocationGroup locations = LocationGroup::Browser;  // Step::Locations only
};

// A group of steps that runs when its flag is on (read when the group comes up); a group
// without a flag always runs.
struct GuardGroup {
  const wchar_t* flag;
  std::span<const GuardStep> steps;
};

constexpr GuardStep kTaskManager[] = {{Step::ReenableTaskManager}};
constexpr GuardStep kAlways[] = {{Step::SignalShellReady}, {Step::BuildChecksumTable}};
constexpr GuardStep kHomepage[] = {{Step::Homepage}};
constexpr GuardStep kYield[] = {{Step::Yield}};
constexpr GuardStep kBrowser[] = {{Step::Locations, LocationGroup::Browser}};
constexpr GuardStep kScreenSaver[] = {{Step::Locations, LocationGroup::ScreenSaver}};
constexpr GuardStep kShell[] = {{Step::ShellProtection}};
constexpr GuardStep kStartup[] = {
    {Step::TaskFolder},
    {Step::Locations, LocationGroup::UserStartup},
    {Step::Yield},
    {Step::Locations, LocationGroup::MachineStartup},
    {Step::StartupFolders},
    {Step::Yield},
    {Step::Locations, LocationGroup::StartupObjects},
};
constexpr GuardStep kMemoryHooks[] = {{Step::Locations, LocationGroup::MemoryHooks}};
constexpr GuardStep kHosts[] = {{Step::HostsFile}};
constexpr GuardStep kServices[] = {{Step::Services}};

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
  RegistryAccess registry;
  if (IsFlagOn(flag::kShell)) {
    registry.WriteString(kMachineWinlogonKey, kShellValue, kExplorerShell);
    RegisterAsShell();
    RegisterSetupRunValue();
  } else {
    registry.WriteString(kMachineRunKey, kRunValueName, L"");
    RemoveSetupRunValue();
  }
}

void ScanLocation(GuardContext& context, const RegistryLocation& location, RegistryView view) {
  switch (location.kind) {
    case LocationKind::CommandValues:
      ScanRegistryValues(context, location.key, location.value, view);
      break;
    case LocationKind::HelperObjects:
      ScanBrowserHelperObjects(context, location.key, view);
      break;
    case LocationKind::ClsidValues:
      ScanClsidValueList(context, location.key, view);
      break;
  }
}

void RunStep(GuardContext& context, const GuardStep& step) {
  switch (step.step) {
    case Step::Yield:
      YieldToWindows();
      break;
    case Step::ReenableTaskManager:
      RegistryAccess().WriteDWORD(kTaskManagerPolicyKey, kTaskManagerPolicyValue, 0);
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
    case Step::Locations:
      for (const RegistryLocation& location : RegistryLocations()) {
        if (location.group != step.locations) continue;
        ScanLocation(context, location, RegistryView::Native);
        if (location.both_views) ScanLocation(context, location, RegistryView::Bits32);
      }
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

}  // namespace

void RunGuardPass(GuardContext& context) {
  for (const GuardGroup& group : kGuardPass) {
    if (group.flag != nullptr && !IsFlagOn(group.flag)) continue;
    for (const GuardStep& step : group.steps) {
      // A step that fails is traced and the pass goes on with the next one.
      try {
        RunStep(context, step);
      } catch (...) {
        TraceFailure(L"a step of the guard pass");
      }
    }
  }
}

}  // namespace kelvo
