// Shows frmAlert for one command or file, prepared as a registry value alert would be, and
// prints the answer. Nothing is recorded or changed: the answer is not carried out.
//
//   alert_demo <command> [value name]

#include <windows.h>

#include <cstdio>

#include "alerts/alert_window.h"
#include "alerts/new_program_alert.h"
#include "app/guard_state.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: alert_demo <command> [value name]\n", stderr);
    return 2;
  }
  kelvo::GuardState state;
  state.CurrentItemPath = argv[1];
  const std::wstring name = argc > 2 ? argv[2] : L"Updater";
  kelvo::NewProgramAlert alert(state);
  if (alert.Request().ItemName == L"x") alert.Request().ItemName = name;
  alert.Request().EntryName = name;
  alert.Request().SourceLocation =
      L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  alert.ShowFilePath(kelvo::PathDisplay::Cut55);
  kelvo::AlertWindowPresenter presenter;
  const kelvo::AlertAnswer answer = presenter.Present(alert.Request());
  std::puts(answer == kelvo::AlertAnswer::Approve ? "Approve" : "Deny");
  return 0;
}
