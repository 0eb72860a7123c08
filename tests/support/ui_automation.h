#pragma once
// Driving real windows from outside, as a user would: finding a top-level window by its title or
// by a text it shows, reading its controls, pressing its buttons. Works on windows of this
// process (from another thread) and of other processes alike. Used by the UI driver program and
// by in-process window tests.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvo::ui {

struct ControlInfo {
  HWND hwnd = nullptr;
  std::wstring class_name;
  int id = 0;
  bool visible = false;
  bool enabled = false;
  std::wstring text;
  std::wstring tooltip;  // the text of a tooltip tool attached to this control, if any
};

// True when a caption shows `text`: equal, or equal once the access keys' "&" are left out on
// both sides ("A&pply Changes" shows "Apply Changes").
bool CaptionShows(std::wstring_view caption, std::wstring_view text);

// The text of a window or control (also across processes); empty when it does not answer.
std::wstring WindowText(HWND window);

// A visible top-level window whose title is `text`, or one of whose visible controls shows
// `text` (CaptionShows); polls until `timeout_ms` has passed. Null when none appeared.
HWND FindWindowShowing(std::wstring_view text, DWORD timeout_ms);
// A visible standard message box (dialog class "#32770") titled `title`.
HWND FindMessageBox(std::wstring_view title, DWORD timeout_ms);
// Waits until no visible top-level window shows `text`; true when it is gone in time.
bool WaitUntilGone(std::wstring_view text, DWORD timeout_ms);

// Every control of the window (children at any depth), in creation order.
std::vector<ControlInfo> ListControls(HWND window);
// The control with this identifier; an empty ControlInfo when there is none.
ControlInfo ControlById(HWND window, int id);

// Clicks the enabled button whose caption is `caption` (compared exactly, or with the "&" of
// the access key left out on both sides) the way a mouse click does. False when there is none.
bool PressButton(HWND window, std::wstring_view caption);
// Finds the message box titled `title` and presses its button `caption` ("&Yes", "&No", "OK").
bool AnswerMessageBox(std::wstring_view title, std::wstring_view caption, DWORD timeout_ms);

// Asks the window to close in every way but its own buttons: WM_CLOSE, the system menu's Close,
// and Escape and Enter (IDCANCEL, IDOK, posted).
void RequestClose(HWND window);

// Types `text` into the edit control `id` of the window, one character at a time as a keyboard
// does, after selecting what it held, so the control ends up holding `text`. False when the
// window has no such control.
bool TypeText(HWND window, int id, std::wstring_view text);

// Presses Alt and the key of `letter` through the system's keyboard input, after bringing the
// window to the foreground.
bool PressAltKey(HWND window, wchar_t letter);

// --- report-style list views, read and worked from outside their process ---

struct ListRow {
  std::vector<std::wstring> texts;  // one per column
  bool checked = false;             // the row's check box shows its second state image
  int image = -1;                   // the index of the row's small image
};

// The first list view among the window's controls; null when it has none.
HWND FindListView(HWND window);
// Every row of the list, top to bottom as shown.
std::vector<ListRow> ReadListView(HWND list);
// Ticks or clears the check box of row `row` (counted from 0, as shown).
bool SetListRowChecked(HWND list, int row, bool checked);
// Selects row `row` and gives it the focus mark.
bool SelectListRow(HWND list, int row);
// Clicks the header of column `column` with the mouse.
bool ClickListHeader(HWND list, int column);
// Opens the row menu and picks its item `item` (from 0) with the arrow keys and Enter: with
// `right_click_row` -1 the menu of the selected row, as the context-menu key opens it; otherwise
// the menu that a right click on that row opens. False when no menu appeared.
bool ChooseRowMenuItem(HWND list, int item, DWORD timeout_ms, int right_click_row = -1);

}  // namespace kelvo::ui
