// Shows one of the program's alerts and prints the answer. Nothing is recorded or changed: the
// answer is not carried out.
//
//   alert_demo <command> [value name]              frmAlert, prepared as for a Run value
//   alert_demo --hosts <hosts line> <hosts path>   frmAlertHosts
//   alert_demo --homepage <start page> [recorded]  frmAlertHomepage; without a recorded
//                                                  homepage, the first-run layout

#include <windows.h>

#include <cstdio>
#include <string>

#include "ui/alert_window.h"
#include "guard/new_program_alert.h"
#include "guard/guard_state.h"

namespace {

int ShowNewProgramAlert(const std::wstring& command, const std::wstring& name) {
  kelvo::GuardState state;
  state.CurrentItemPath = command;
  kelvo::NewProgramAlert alert(state);
  if (alert.Request().ItemName == L"x") alert.Request().ItemName = name;
  alert.Request().EntryName = name;
  alert.Request().SourceLocation =
      L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  alert.ShowFilePath(kelvo::PathDisplay::Cut55);
  const kelvo::AlertAnswer answer = kelvo::AlertWindowPresenter().Present(alert.Request());
  std::puts(answer == kelvo::AlertAnswer::Approve ? "Approve" : "Deny");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"--hosts" && argc > 3) {
    const kelvo::AlertAnswer answer =
        kelvo::AlertWindowPresenter().PresentHostEntry({argv[2], argv[3]});
    std::puts(answer == kelvo::AlertAnswer::Approve ? "Approve" : "Deny");
    return 0;
  }
  if (mode == L"--homepage" && argc > 2) {
    const std::wstring recorded = argc > 3 ? argv[3] : L"";
    const kelvo::HomepageAlertRequest request{
        recorded.empty() ? kelvo::HomepageLayout::FirstRun : kelvo::HomepageLayout::Comparison,
        argv[2], recorded};
    const kelvo::HomepageAnswer answer = kelvo::AlertWindowPresenter().PresentHomepage(request);
    std::printf("%s\n", answer.Choice == kelvo::HomepageChoice::KeepCurrent ? "Keep Current Homepage"
                                                                            : "Use New Homepage");
    return 0;
  }
  if (argc < 2 || mode.starts_with(L"--")) {
    std::fputs("usage: alert_demo <command> [value name] | --hosts <line> <path> | "
               "--homepage <start page> [recorded]\n",
               stderr);
    return 2;
  }
  return ShowNewProgramAlert(argv[1], argc > 2 ? argv[2] : L"Updater");
}
