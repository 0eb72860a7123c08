// The windows are laid out around their measured texts: whatever face the system substitutes
// for the fonts asked for, no caption, label or message is cut.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "tests/support/scripted_alert_presenter.h"
#include "tests/support/ui_automation.h"
#include "ui/main_window.h"
#include "ui/startup_rows.h"
#include "ui/widgets/dpi.h"

namespace kelvo {
namespace {

// The room a control's caption gets besides its text: the box of a check box, a push button's
// edges.
int Decoration(HWND control) {
  const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
  if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX) return ::GetSystemMetrics(SM_CXMENUCHECK) + 4;
  if ((style & BS_TYPEMASK) == BS_OWNERDRAW) return 16 + 8;  // picture and gaps of a link
  return 8;
}

TEST(MainWindowLayout, EveryCaptionAndLabelFitsItsControl) {
  GuardState state;
  test::ScriptedAlertPresenter presenter;
  frmMain window(state, presenter);
  ASSERT_NE(window.Window(), nullptr);
  int checked = 0;
  for (const ui::ControlInfo& control : ui::ListControls(window.Window())) {
    if (control.text.empty()) continue;
    const bool button = EqualsNoCase(control.class_name, L"Button");
    const bool label = EqualsNoCase(control.class_name, L"Static");
    if (!button && !label) continue;
    SCOPED_TRACE(ToAnsi(control.text));
    RECT box;
    ::GetClientRect(control.hwnd, &box);
    const HFONT font = widgets::ControlFont(control.hwnd);
    const SIZE one_line = widgets::MeasureText(font, control.text);
    if (label) {
      // Labels wrap: the whole text must fit the label's height at its width.
      EXPECT_LE(widgets::MeasureWrappedHeight(font, control.text, box.right), box.bottom);
      EXPECT_LE(one_line.cy, box.bottom);
    } else {
      EXPECT_LE(one_line.cx + Decoration(control.hwnd), box.right) << "cut caption";
      EXPECT_LE(one_line.cy, box.bottom);
    }
    ++checked;
  }
  EXPECT_GE(checked, 30) << "the pages' controls were not all found";

  // The list's first column holds the placeholder row's text beside its box.
  const HWND list = ui::FindListView(window.Window());
  ASSERT_NE(list, nullptr);
  EXPECT_GE(ListView_GetColumnWidth(list, 0), ListView_GetStringWidth(list, kNoProgramsRow));
}

}  // namespace
}  // namespace kelvo
