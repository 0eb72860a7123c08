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

// The text of a window or control (also across processes); empty when it does not answer.
std::wstring WindowText(HWND window);

// A visible top-level window whose title is `text`, or one of whose visible controls shows
// exactly `text`; polls until `timeout_ms` has passed. Null when none appeared.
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

}  // namespace kelvo::ui
