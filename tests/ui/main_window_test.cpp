// The main window as a real window in this process: laid out around its measured texts
// (whatever face the system substitutes, no caption or label is cut), and every navigation link
// a push button that a screen reader names.

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/handles.h"
#include "platform/text.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_alert_presenter.h"
#include "tests/support/ui_automation.h"
#include "trust/approval_list.h"
#include "ui/main_window.h"
#include "ui/startup_list_page.h"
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
  MainWindow window(state, presenter);
  ASSERT_NE(window.Window(), nullptr);
  wchar_t class_name[16] = {};
  ::GetClassNameW(window.Window(), class_name, 16);
  EXPECT_STREQ(class_name, L"frmMain");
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
  EXPECT_GE(ListView_GetColumnWidth(list, 0),
            ListView_GetStringWidth(list, L"No programs detected, please restart Windows."));
}

TEST(MainWindowAccess, EveryLinkAndHeaderIsAStandardButtonThatScreenReadersName) {
  GuardState state;
  test::ScriptedAlertPresenter presenter;
  MainWindow window(state, presenter);
  ASSERT_NE(window.Window(), nullptr);
  const ComScope com;
  const wchar_t* names[] = {L"Instant Scan", L"   Startup Settings & Tools", L" Startup List",
                            L" Options", L" Settings", L"   Help & Support", L"Help", L"About"};
  const auto controls = ui::ListControls(window.Window());
  for (const wchar_t* name : names) {
    SCOPED_TRACE(ToAnsi(name));
    const auto found = std::find_if(controls.begin(), controls.end(), [&](const ui::ControlInfo& c) {
      return ui::CaptionShows(c.text, name);
    });
    ASSERT_NE(found, controls.end());
    EXPECT_NE(::GetWindowLongPtrW(found->hwnd, GWL_STYLE) & WS_TABSTOP, 0) << "reached by Tab";
    ComPtr<IAccessible> accessible;
    // The interface's identifier as the header declares it (the import library's data symbol
    // is not reliable with every toolchain).
    const HRESULT got = ::AccessibleObjectFromWindow(found->hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(accessible.put()));
    ASSERT_TRUE(SUCCEEDED(got)) << std::hex << got;
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR spoken = nullptr;
    ASSERT_EQ(accessible->get_accName(self, &spoken), S_OK);
    // The name is the caption; how the "&" of "&&" and of the access key are rendered differs
    // between systems, so letters are compared.
    const auto letters = [](std::wstring_view text) {
      std::wstring only;
      for (wchar_t c : text) {
        if (c != L'&' && c != L' ') only.push_back(c);
      }
      return only;
    };
    EXPECT_EQ(letters(spoken != nullptr ? spoken : L""), letters(name)) << "the name a screen reader says";
    ::SysFreeString(spoken);
    // A standard push button: screen readers announce it as a button.
    EXPECT_TRUE(EqualsNoCase(found->class_name, L"Button"));
  }
}

// The page owns the images of its rows and the list only shows them: the list's end leaves them
// to the page, which releases them once.
TEST(StartupListPage, TheRowImagesOutliveTheListThatShowsThem) {
  test::SavedFile keep(ApprovalListPath());
  ASSERT_TRUE(test::WriteBytes(ApprovalListPath(), "C:\\windows\\notepad.exe\r\n"));
  struct WindowCloser { void operator()(HWND window) const { ::DestroyWindow(window); } };
  const UniqueResource<HWND, nullptr, WindowCloser> parent(::CreateWindowExW(
      0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(parent);
  StartupListPage page(parent.get(), 1);
  page.Fill();
  const HIMAGELIST images = ListView_GetImageList(page.List(), LVSIL_SMALL);
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(ImageList_GetImageCount(images), 1);
  ::DestroyWindow(page.List());
  EXPECT_EQ(ImageList_GetImageCount(images), 1);
}

}  // namespace
}  // namespace kelvo
