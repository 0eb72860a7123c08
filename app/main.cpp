// Kelvo.exe: the Torvane Pro startup guard.

#include <windows.h>
#include <commctrl.h>

#include "app/startup.h"
#include "ui/alert_window.h"

// Registers the common control classes, then passes the argument text (empty when none is given)
// and an alert-window presenter to RunKelvo, returning its result as the exit code.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                      ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&controls);
  kelvo::AlertWindowPresenter presenter;
  return kelvo::RunKelvo(arguments != nullptr ? arguments : L"", presenter);
}
