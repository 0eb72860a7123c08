// The UI driver: a console program that finds a window, reads its controls and presses its
// buttons through window messages, as a user would. End-to-end tests run it beside the program
// they test.
//
//   ui_driver find   <text> [--timeout ms]            a window whose title or a control shows <text>
//   ui_driver client <text> [--timeout ms]            its client area on the screen: x y width height
//   ui_driver list   <text> [--timeout ms]            its controls: id, class, visible, text, tooltip
//   ui_driver press  <text> <caption> [--timeout ms]  press its button <caption>
//   ui_driver key    <text> <letter> [--timeout ms]   press Alt and <letter> in it
//   ui_driver type   <text> <id> <chars> [--timeout ms]  type <chars> into its edit control <id>
//   ui_driver gone   <text> [--timeout ms]            wait until no window shows <text>
//   ui_driver msgbox <title> <caption> [--timeout ms] press a message box's button ("&Yes", "OK")
//   ui_driver rows   <text> [--timeout ms]            its list view's rows: check, image, texts
//   ui_driver check  <text> <row> <0|1>               tick (1) or clear (0) a row's check box
//   ui_driver sort   <text> <column>                  click a column header of its list view
//
// Exit code 0 on success, 1 when the window or button was not found, 2 on a usage error.
// Output is UTF-8; tabs separate the columns, and a line break inside a text is written "\n".

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ui_automation.h"

namespace {

void Print(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(size > 0 ? size : 0, '\0');
  if (size > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
  }
  std::fputs(bytes.c_str(), stdout);
}

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\r') continue;
    if (c == L'\n') out += L"\\n";
    else if (c == L'\t') out += L"\\t";
    else out.push_back(c);
  }
  return out;
}

int Usage() {
  Print(L"usage: ui_driver find|client|list|gone|rows <text> | press|key <text> <caption> | "
        L"type <text> <id> <chars> | msgbox <title> <caption> | sort <text> <column> | "
        L"check <text> <row> <0|1>  [--timeout ms]\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args;
  DWORD timeout = 10000;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--timeout" && i + 1 < argc) {
      timeout = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() < 2) return Usage();
  const std::wstring& command = args[0];
  const std::wstring& text = args[1];

  if (command == L"gone") return kelvo::ui::WaitUntilGone(text, timeout) ? 0 : 1;
  if (command == L"msgbox") {
    if (args.size() < 3) return Usage();
    return kelvo::ui::AnswerMessageBox(text, args[2], timeout) ? 0 : 1;
  }

  HWND window = kelvo::ui::FindWindowShowing(text, timeout);
  if (!window) {
    Print(L"not found: " + text + L"\n");
    return 1;
  }
  if (command == L"find") {
    RECT r{};
    ::GetWindowRect(window, &r);
    wchar_t line[160];
    std::swprintf(line, 160, L"window %p %ld %ld %ld %ld\n", static_cast<void*>(window), r.left,
                  r.top, r.right - r.left, r.bottom - r.top);
    Print(line);
    return 0;
  }
  if (command == L"client") {
    RECT r{};
    ::GetClientRect(window, &r);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    Print(std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
          std::to_wstring(r.right - r.left) + L" " + std::to_wstring(r.bottom - r.top) + L"\n");
    return 0;
  }
  if (command == L"list") {
    for (const kelvo::ui::ControlInfo& c : kelvo::ui::ListControls(window)) {
      Print(std::to_wstring(c.id) + L"\t" + c.class_name + L"\t" +
            (c.visible ? L"visible" : L"hidden") + L"\t" + Escaped(c.text) + L"\t" +
            Escaped(c.tooltip) + L"\n");
    }
    return 0;
  }
  if (command == L"rows") {
    const HWND list = kelvo::ui::FindListView(window);
    if (!list) return 1;
    for (const kelvo::ui::ListRow& row : kelvo::ui::ReadListView(list)) {
      std::wstring line = (row.checked ? L"[x]" : L"[ ]") + (L"\t" + std::to_wstring(row.image));
      for (const std::wstring& text : row.texts) line += L"\t" + Escaped(text);
      Print(line + L"\n");
    }
    return 0;
  }
  if (args.size() < 3) return Usage();
  if (command == L"sort") {
    const HWND list = kelvo::ui::FindListView(window);
    return list && kelvo::ui::ClickListHeader(list, std::stoi(args[2])) ? 0 : 1;
  }
  if (command == L"check") {
    const HWND list = kelvo::ui::FindListView(window);
    if (!list || args.size() < 4) return list ? Usage() : 1;
    return kelvo::ui::SetListRowChecked(list, std::stoi(args[2]), args[3] == L"1") ? 0 : 1;
  }
  if (command == L"press") return kelvo::ui::PressButton(window, args[2]) ? 0 : 1;
  if (command == L"key") return kelvo::ui::PressAltKey(window, args[2][0]) ? 0 : 1;
  if (command == L"type") {
    if (args.size() < 4) return Usage();
    const int id = static_cast<int>(std::wcstol(args[2].c_str(), nullptr, 10));
    return kelvo::ui::TypeText(window, id, args[3]) ? 0 : 1;
  }
  return Usage();
}
