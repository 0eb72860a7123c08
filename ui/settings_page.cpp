/*
 * Creates the Settings page's controls inside the given frame, fills them from the stored
 * settings, writes them back, and lays them out. The ten boxes match kProtectionFlags by index,
 * take their captions from consecutive string resources, and get the identifiers first_id + index.
 * The two column tables decide only position and creation order. Load raises loading_ while it
 * sets the boxes. Apply stores the set flags before the cleared ones. NeededWidth and Layout
 * measure with the fonts the caller passes.
 */
#include "ui/settings_page.h"

#include <algorithm>
#include <iterator>

#include "platform/platform_services.h"
#include "settings/settings_store.h"
#include "ui/shell_dialogs.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/texts.h"
#include "ui/window_texts.h"

namespace kelvo {

namespace {

using widgets::ResourceText;
using widgets::Scale;
using widgets::WindowTextOf;

// Box i takes caption IDS_PROTECT_BHOS + i, so the resource range must have exactly one string per
// flag; index 9 is IDS_PROTECT_MEMORY_HOOKS.
static_assert(IDS_PROTECT_MEMORY_HOOKS - IDS_PROTECT_BHOS + 1 == std::size(kProtectionFlags),
              "one caption for every protection box");
std::wstring OptionCaption(int index) { return ResourceText(IDS_PROTECT_BHOS + index); }

// chkOptions indexes of the two columns, top to bottom.
constexpr int kLeftColumn[5] = {0, 1, 5, 4, 2};
// Together the two tables list every index 0 to 9 exactly once. Entry i of both tables shares row
// i.
constexpr int kRightColumn[5] = {6, 3, 9, 8, 7};

// Only BST_CHECKED counts as ticked.
bool Ticked(HWND box) { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

SettingsPage::SettingsPage(HWND frame, int first_id) : first_id_(first_id), frame_(frame) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const auto make = [&](const wchar_t* cls, const std::wstring& text, DWORD style, int id,
                        DWORD ex_style = 0) {
    // Controls are created with zero size; Layout gives them their places later.
    return ::CreateWindowExW(ex_style, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                             frame_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                             nullptr);
  };
  // Labels get the identifier -1 because nothing addresses them by identifier.
  heading_ = make(L"STATIC", ResourceText(IDS_PROTECTION_HEADING), SS_LEFT | SS_NOPREFIX, -1);
  // Created column by column, so that the Tab key follows the columns.
  for (const int* column : {kLeftColumn, kRightColumn}) {
    for (int i = 0; i < 5; ++i) {
      const int index = column[i];
      options_[index] = make(L"BUTTON", OptionCaption(index), WS_TABSTOP | BS_AUTOCHECKBOX,
                             first_id_ + index);
    }
  }
  shell_heading_ = make(L"STATIC", ResourceText(IDS_SHELL_HEADING), SS_LEFT | SS_NOPREFIX, -1);
  shell_line_ = make(L"STATIC", ResourceText(IDS_SHELL_LINE), SS_LEFT | SS_NOPREFIX, -1);
  shell_text_ = make(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, ShellTextId(), WS_EX_CLIENTEDGE);
  select_shell_ = make(L"BUTTON", ResourceText(IDS_SELECT_SHELL), WS_TABSTOP | BS_PUSHBUTTON, SelectShellId());
}

void SettingsPage::Load() {
  loading_ = true;
  for (int i = 0; i < 10; ++i) {
    ::SendMessageW(options_[i], BM_SETCHECK, IsFlagOn(kProtectionFlags[i]) ? BST_CHECKED
                                                                           : BST_UNCHECKED, 0);
  }
  // When the "Shell" setting is empty, txtShell is left untouched and keeps whatever text it
  // already holds.
  if (!ReadSetting(flag::kShell).empty()) {
    ::SetWindowTextW(shell_text_, ReadSetting(kShellLocation).c_str());
  }
  loading_ = false;
}

void SettingsPage::Apply() const {
  const std::wstring shell = WindowTextOf(shell_text_);
  for (int i = 0; i < 10; ++i) {
    if (Ticked(options_[i])) WriteSetting(kProtectionFlags[i], L"1");
  }
  if (!shell.empty()) WriteSetting(kShellLocation, shell);
  for (int i = 0; i < 10; ++i) {
    if (!Ticked(options_[i])) WriteSetting(kProtectionFlags[i], L"0");
  }
  if (shell.empty()) WriteSetting(kShellLocation, L"");
}

void SettingsPage::SelectShell(HWND owner) {
  const std::wstring picked = fBrowseForFolder(owner, ResourceText(IDS_SELECT_SHELL_PROMPT));
  if (!picked.empty()) ::SetWindowTextW(shell_text_, picked.c_str());
  // CanOpenFile is false for an empty pick, so cancelling while txtShell holds text warns and
  // clears it. Picking a folder also fails the test, because CreateFileW cannot open a directory
  // with these flags.
  if (!WindowTextOf(shell_text_).empty() && !CanOpenFile(picked)) {
    ShowMessageBox(ResourceText(IDS_INVALID_SHELL_TITLE), ResourceText(IDS_INVALID_SHELL_MESSAGE),
                   BoxKind::Warning);
    ::SetWindowTextW(shell_text_, L"");
  }
}

int SettingsPage::NeededWidth(HFONT normal, HFONT bold, int dpi) const {
  int column = 0;
  for (HWND box : options_) {
    column = std::max<int>(column, widgets::MeasureText(normal, WindowTextOf(box)).cx);
  }
  // Each box is its check glyph plus a 10 px (scaled) gap in front of the caption.
  const int box = ::GetSystemMetrics(SM_CXMENUCHECK) + Scale(10, dpi);
  // With a widest caption of 150 px and a 13 px glyph at 96 dpi: box = 23, so columns = 2 * (150 +
  // 23) + 24 = 370.
  const int columns = 2 * (column + box) + Scale(24, dpi);
  const int headings = std::max<int>(widgets::MeasureText(bold, WindowTextOf(heading_)).cx,
                                     widgets::MeasureText(bold, WindowTextOf(shell_heading_)).cx);
  return std::max<int>(columns, headings + Scale(8, dpi));
}

SIZE SettingsPage::Layout(int width, HFONT normal, HFONT bold, int dpi) {
  for (HWND control : {heading_, shell_heading_}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
  }
  for (HWND control : {shell_line_, shell_text_, select_shell_}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);
  }
  for (HWND box : options_) ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);

  // "Ag" spans both ascent and descent, so its height serves as a full line height.
  const int line = widgets::MeasureText(normal, L"Ag").cy;
  const int bold_line = widgets::MeasureText(bold, L"Ag").cy;
  int y = 0;
  ::MoveWindow(heading_, 0, y, width, bold_line + 2, FALSE);
  y += bold_line + Scale(10, dpi);
  // With a 13 px line and a 13 px glyph at 96 dpi, a row is 21 px, and each box gets 19 px of it.
  const int row = std::max<int>(line, ::GetSystemMetrics(SM_CYMENUCHECK)) + Scale(8, dpi);
  // The left box runs from 8 to half - 4 and the right one from half + 4 to the edge, leaving an 8
  // px gutter at 96 dpi.
  const int half = width / 2;
  for (int i = 0; i < 5; ++i) {
    ::MoveWindow(options_[kLeftColumn[i]], Scale(8, dpi), y + i * row, half - Scale(12, dpi),
                 row - 2, FALSE);
    ::MoveWindow(options_[kRightColumn[i]], half + Scale(4, dpi), y + i * row,
                 width - half - Scale(4, dpi), row - 2, FALSE);
  }
  y += 5 * row + Scale(18, dpi);
  ::MoveWindow(shell_heading_, 0, y, width, bold_line + 2, FALSE);
  y += bold_line + Scale(6, dpi);
  const std::wstring explanation = WindowTextOf(shell_line_);
  // The explanation wraps at the page width, so its label gets the measured wrapped height rather
  // than a single line.
  const int explanation_height = widgets::MeasureWrappedHeight(normal, explanation, width);
  ::MoveWindow(shell_line_, 0, y, width, explanation_height, FALSE);
  y += explanation_height + Scale(8, dpi);
  const SIZE select = widgets::MeasureControlText(select_shell_);
  // The button is at least 96 px, or its caption plus 24 px of padding when that is wider.
  const int button_width = std::max<int>(Scale(96, dpi), select.cx + Scale(24, dpi));
  const int height = std::max<int>(Scale(26, dpi), line + Scale(12, dpi));
  ::MoveWindow(shell_text_, 0, y + 1, width - button_width - Scale(8, dpi), height - 2, FALSE);
  ::MoveWindow(select_shell_, width - button_width, y, button_width, height, FALSE);
  y += height;
  // The height returned is the bottom of the button row, measured from the page top.
  return SIZE{width, y};
}

}  // namespace kelvo
