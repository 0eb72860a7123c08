#include "app/startup.h"

#include <optional>
#include <string>

#include "guard/quarantine.h"
#include "app/guard_pass.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/registry_access.h"
#include "settings/settings_store.h"
#include "trust/approval_list.h"
#include "ui/main_window.h"
#include "ui/widgets/texts.h"
#include "ui/window_texts.h"

namespace kelvo {
namespace {

constexpr wchar_t kInstanceName[] = L"TorvanePro.Kelvo.SingleInstance";

constexpr std::wstring_view kUninstallSwitch = L"/uninstall";
constexpr std::wstring_view kSetupSwitch = L"/setup";
constexpr std::wstring_view kShellSwitch = L"/shell";
constexpr std::wstring_view kMainSwitch = L"/main";

void WriteExplorerAsUserShell() {
  RegistryAccess().WriteString(kUserWinlogonKey, kShellValue, kExplorerShell);
}

// "/uninstall": the default shell comes back; on Yes a restore pass puts back what the program
// disabled, on No the start page found at the first run comes back and the settings go.
void Uninstall(GuardState& state, AlertPresenter& presenter) {
  WriteExplorerAsUserShell();
  RemoveSetupRunValue();
  const bool restore = ShowMessageBox(widgets::ResourceText(IDS_UNINSTALL_TITLE),
                                      widgets::ResourceText(IDS_UNINSTALL_QUESTION),
                                      BoxKind::Question);
  if (restore) {
    state.RestoreMode = true;
    GuardContext context{state, presenter};
    RunGuardPass(context);  // the list must still exist while the restore pass runs
  } else {
    RegistryAccess registry;
    registry.WriteString(kStartPageKey, kStartPageValue, ReadSetting(kOldHomepage));
    registry.KillKey(kSettingsKey);
  }
  DeleteApprovalList();
}

// Shell mode after the pass: the alternate shell when one is set and starts, else Explorer.
void HandOffToShell(bool hand_off) {
  if (!hand_off) return;
  const std::wstring alternate = ReadSetting(kShellLocation);
  if (alternate.size() >= 2 && StartCommandLine(alternate, WindowStyle::MinimizedWithFocus) != 0) {
    return;
  }
  StartCommandLine(kExplorerShell, WindowStyle::MinimizedWithFocus);
}

}  // namespace

bool ShellHandOffWanted(const HandOffProbes& probes) {
  const bool logon_finished =
      probes.uptime_seconds > 50 && probes.explorer_running && !probes.userinit_running;
  return !logon_finished;
}

int RunKelvo(std::wstring_view arguments, AlertPresenter& presenter) {
  const SingleInstance instance(kInstanceName);
  if (instance.AnotherInstanceRunning()) return 0;

  GuardState state;
  // The main window exists only where it is shown: after a checkpoint at the first run, and in
  // the interactive mode.
  std::optional<MainWindow> main_window;
  const auto open_main_window = [&]() -> MainWindow& {
    if (!main_window) main_window.emplace(state, presenter, RunGuardPass);
    return *main_window;
  };

  const bool hand_off = ShellHandOffWanted(
      {UptimeSeconds(), IsProcessRunning(L"explorer.exe"), IsProcessRunning(L"userinit.exe")});

  RemoveSetupRunValue();

  if (arguments == kUninstallSwitch) {
    Uninstall(state, presenter);
    return 0;
  }
  if (arguments == kSetupSwitch) {
    RegisterAsShell();
    return 0;
  }

  CreateQuarantineFolder();

  bool first_run = false;
  if (ReadSetting(kFirstTime) != L"1") {
    WriteFirstRunDefaults();
    RegisterAsShell();
    RegisterSetupRunValue();
    WriteSetting(kOldHomepage, RegistryAccess().ReadString(kStartPageKey, kStartPageValue));
    open_main_window().CreateSystemCheckpoint();  // its outcome is not reported at first run
    first_run = true;
  } else if (IsFlagOn(flag::kShell)) {
    RegisterAsShell();
  }

  const bool shell_mode =
      (arguments == kShellSwitch || !IsProcessRunning(L"explorer.exe")) && arguments != kMainSwitch;
  if (shell_mode) {
    GuardContext context{state, presenter};
    RunGuardPass(context);
    HandOffToShell(hand_off);
    return 0;
  }
  return open_main_window().RunInteractive(first_run);
}

}  // namespace kelvo
