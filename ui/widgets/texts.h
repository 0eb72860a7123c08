#pragma once
// Texts of windows: a window's own text, and the texts of the program's string table.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvo::widgets {

// The text of a window or control (its caption); empty for a window that does not exist.
std::wstring WindowTextOf(HWND window);

// The string-table text `id` of the running program; empty when the table has no such text.
std::wstring ResourceText(UINT id);

// The string-table text `id` with "%1" ... "%9" replaced by the inserts, in one pass: what an
// insert holds is never read as a further placeholder.
std::wstring FormatResourceText(UINT id, std::initializer_list<std::wstring_view> inserts);

}  // namespace kelvo::widgets
