/*
 * Finds windows by polling snapshots of the top-level windows, reads their text and controls, and
 * drives them with sent or posted messages. Each query that waits for an answer uses
 * SendMessageTimeoutW with SMTO_ABORTIFHUNG and kAnswerMs, so a hung window gives an empty or
 * failed result instead of blocking the caller. Messages whose argument is a pointer go through
 * ProcessBuffer. A struct is written into memory allocated in the window's own process, the
 * message carries that remote address, and the result is read back from it. ListControls collects
 * the children first and then fills in their tooltips, and the list-view helpers read and set rows
 * the same way.
 */
#include "ui_automation.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>

namespace kelvo::ui {

namespace {

// The pause between two snapshots while polling. kAnswerMs caps how long a single message waits
// for a reply.
constexpr DWORD kPollMs = 100;
constexpr UINT kAnswerMs = 2000;

// GetClassNameW returns 0 on failure, which gives an empty name. Longer names are cut to 255
// characters plus the terminator.
std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  const int length = ::GetClassNameW(window, name, 256);
  return std::wstring(name, length > 0 ? length : 0);
}

// The sizes must match first, then each character is compared after towlower, so "button" matches
// L"Button".
bool SameClass(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Drops every "&", not only the access-key one, so "Save && &Quit" becomes "Save  Quit" (two
// spaces).
std::wstring WithoutAccessKey(std::wstring_view text) {
  std::wstring plain;
  for (wchar_t c : text) {
    if (c != L'&') plain.push_back(c);
  }
  return plain;
}

// EnumChildWindows reaches children at any depth. The vector travels through the LPARAM, and
// returning TRUE keeps the enumeration going.
std::vector<HWND> Children(HWND window) {
  std::vector<HWND> found;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> found;
  ::EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The window's own title must match exactly. Only its visible children are matched through
// CaptionShows, which ignores "&".
bool Shows(HWND window, std::wstring_view text) {
  if (WindowText(window) == text) return true;
  for (HWND child : Children(window)) {
    if (::IsWindowVisible(child) && CaptionShows(WindowText(child), text)) return true;
  }
  return false;
}

// Takes a fresh snapshot every round and runs the test at least once even with timeout 0, which
// WaitUntilGone relies on. It returns the first visible window that passes, in EnumWindows order.
template <typename Test>
HWND PollTopLevel(DWORD timeout_ms, Test test) {
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  for (;;) {
    for (HWND window : TopLevelWindows()) {
      if (::IsWindowVisible(window) && test(window)) return window;
    }
    if (::GetTickCount64() >= deadline) return nullptr;
    ::Sleep(kPollMs);
  }
}

// Memory in the process that owns a window, for messages whose arguments point to memory.
class ProcessBuffer {
 public:
  // For this process it uses the pseudo-handle, which is not closed, so own_handle_ is set only
  // for OpenProcess. When OpenProcess or the allocation fails, address_ stays null and the object
  // tests false.
  ProcessBuffer(HWND window, size_t size) : size_(size) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == ::GetCurrentProcessId()) {
      process_ = ::GetCurrentProcess();
    } else {
      process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               pid);
      own_handle_ = process_ != nullptr;
    }
    if (process_) {
      address_ = ::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
    }
  }
  ProcessBuffer(const ProcessBuffer&) = delete;
  ProcessBuffer& operator=(const ProcessBuffer&) = delete;
  ~ProcessBuffer() {
    if (address_) ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (own_handle_) ::CloseHandle(process_);
  }
  // Callers check this before at, Write or Read, because at on a null address gives no usable
  // pointer.
  explicit operator bool() const { return address_ != nullptr; }
  char* at(size_t offset) const { return static_cast<char*>(address_) + offset; }
  // Rejects ranges past the allocation. With size_ 100, offset 96 and size 8, 104 > 100 gives
  // false before any memory call.
  bool Write(size_t offset, const void* data, size_t size) const {
    return offset + size <= size_ &&
           ::WriteProcessMemory(process_, at(offset), data, size, nullptr);
  }
  bool Read(size_t offset, void* data, size_t size) const {
    return offset + size <= size_ && ::ReadProcessMemory(process_, at(offset), data, size, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  bool own_handle_ = false;
  void* address_ = nullptr;
  size_t size_;
};

// The tools of every tooltip window owned by `window`: the tool's control and its text.
void ReadTooltips(HWND window, std::vector<ControlInfo>& controls) {
  // The text area sits right after the TOOLINFOW in the same remote block, so one allocation
  // serves each tool.
  constexpr size_t kTextChars = INFOTIPSIZE;
  for (HWND tip : TopLevelWindows()) {
    // Tooltips are top-level windows, not children, so they are found among all windows by their
    // owner and class.
    if (::GetWindow(tip, GW_OWNER) != window || !SameClass(ClassOf(tip), TOOLTIPS_CLASSW)) {
      continue;
    }
    DWORD_PTR count = 0;
    if (!::SendMessageTimeoutW(tip, TTM_GETTOOLCOUNT, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &count)) {
      continue;
    }
    ProcessBuffer buffer(tip, sizeof(TOOLINFOW) + kTextChars * sizeof(wchar_t));
    if (!buffer) continue;
    for (DWORD_PTR i = 0; i < count; ++i) {
      TOOLINFOW tool{};
      // lpszText points into the remote block, so the control writes the text inside its own
      // process. The NUL is written first so that a tool without text reads back as empty.
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      tool.lpszText = reinterpret_cast<wchar_t*>(buffer.at(sizeof(TOOLINFOW)));
      const wchar_t nothing = L'\0';
      DWORD_PTR ok = 0;
      if (!buffer.Write(0, &tool, sizeof tool) ||
          !buffer.Write(sizeof(TOOLINFOW), &nothing, sizeof nothing) ||
          !::SendMessageTimeoutW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(buffer.at(0)),
                                 SMTO_ABORTIFHUNG, kAnswerMs, &ok) ||
          !ok || !buffer.Read(0, &tool, sizeof tool)) {
        continue;
      }
      // Reads the whole area and cuts it at the first NUL. With no NUL, all kTextChars characters
      // are kept.
      std::wstring text(kTextChars, L'\0');
      if (!buffer.Read(sizeof(TOOLINFOW), text.data(), kTextChars * sizeof(wchar_t))) continue;
      text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
      // With TTF_IDISHWND, uId holds the control's handle; otherwise hwnd names it. Every matching
      // control takes the text, and a later tool overwrites an earlier one.
      const HWND target = (tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.uId)
                                                       : tool.hwnd;
      for (ControlInfo& control : controls) {
        if (control.hwnd == target) control.tooltip = text;
      }
    }
  }
}

}  // namespace

bool CaptionShows(std::wstring_view caption, std::wstring_view text) {
  return caption == text || WithoutAccessKey(caption) == WithoutAccessKey(text);
}

// Uses two round trips, length and then text. The buffer has one extra character for the
// terminator. Either timeout gives an empty string.
std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs,
                             &length)) {
    return {};
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kAnswerMs, &copied)) {
    return {};
  }
  // If the text grows between the messages, say from length 5 to 8, the 6-character buffer still
  // holds only 5 characters, and the result keeps 5.
  text.resize(std::min<size_t>(copied, length));
  return text;
}

HWND FindWindowShowing(std::wstring_view text, DWORD timeout_ms) {
  return PollTopLevel(timeout_ms, [&](HWND window) { return Shows(window, text); });
}

// "#32770" is the dialog class, and the title must match exactly, "&" included.
HWND FindMessageBox(std::wstring_view title, DWORD timeout_ms) {
  return PollTopLevel(timeout_ms, [&](HWND window) {
    return ClassOf(window) == L"#32770" && WindowText(window) == title;
  });
}

// Each round checks one snapshot through a zero timeout and returns true once no window shows the
// text.
bool WaitUntilGone(std::wstring_view text, DWORD timeout_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  for (;;) {
    if (!FindWindowShowing(text, 0)) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(kPollMs);
  }
}

// A child that does not answer gets empty text. Tooltips are added last because they are matched
// against the finished list.
std::vector<ControlInfo> ListControls(HWND window) {
  std::vector<ControlInfo> controls;
  for (HWND child : Children(window)) {
    ControlInfo info;
    info.hwnd = child;
    info.class_name = ClassOf(child);
    info.id = ::GetDlgCtrlID(child);
    info.visible = ::IsWindowVisible(child) != FALSE;
    info.enabled = ::IsWindowEnabled(child) != FALSE;
    info.text = WindowText(child);
    controls.push_back(std::move(info));
  }
  ReadTooltips(window, controls);
  return controls;
}

// Builds the full list, tooltips included, to pick the first control with this id. A default
// ControlInfo (null hwnd, id 0) means none.
ControlInfo ControlById(HWND window, int id) {
  for (ControlInfo& control : ListControls(window)) {
    if (control.id == id) return control;
  }
  return {};
}

bool PressButton(HWND window, std::wstring_view caption) {
  for (HWND child : Children(window)) {
    // The first enabled Button in enumeration order whose caption matches wins.
    if (!SameClass(ClassOf(child), L"Button") || !::IsWindowEnabled(child)) continue;
    const std::wstring text = WindowText(child);
    if (text == caption || WithoutAccessKey(text) == WithoutAccessKey(caption)) {
      // Posted, so that a button whose click opens another modal window does not hold us.
      return ::PostMessageW(child, BM_CLICK, 0, 0) != FALSE;
    }
  }
  return false;
}

bool AnswerMessageBox(std::wstring_view title, std::wstring_view caption, DWORD timeout_ms) {
  HWND box = FindMessageBox(title, timeout_ms);
  return box && PressButton(box, caption);
}

// WM_CLOSE and SC_CLOSE are sent, so they are handled before the posted IDCANCEL and IDOK are
// taken from the queue.
void RequestClose(HWND window) {
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  ::SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  ::PostMessageW(window, WM_COMMAND, IDOK, 0);
}

bool TypeText(HWND window, int id, std::wstring_view text) {
  const HWND edit = ::GetDlgItem(window, id);
  if (!edit) return false;
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  if (text.empty()) {
    ::SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    return true;
  }
  for (wchar_t c : text) ::SendMessageW(edit, WM_CHAR, c, 0);
  return true;
}

HWND FindListView(HWND window) {
  for (HWND child : Children(window)) {
    // Returns the first list view in enumeration order.
    if (SameClass(ClassOf(child), WC_LISTVIEWW)) return child;
  }
  return nullptr;
}

// One remote block serves every cell, with the LVITEMW at offset 0 and the text after it.
std::vector<ListRow> ReadListView(HWND list) {
  std::vector<ListRow> rows;
  constexpr size_t kTextChars = 1024;
  DWORD_PTR count = 0;
  if (!::SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &count)) {
    return rows;
  }
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  // When there is no header, or it reports 0 columns, one column is still read through the
  // std::max below.
  const int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  ProcessBuffer buffer(list, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  if (!buffer) return rows;
  auto* remote_text = reinterpret_cast<wchar_t*>(buffer.at(sizeof(LVITEMW)));
  for (int row = 0; row < static_cast<int>(count); ++row) {
    ListRow out;
    for (int column = 0; column < std::max(columns, 1); ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = remote_text;
      item.cchTextMax = static_cast<int>(kTextChars);
      DWORD_PTR length = 0;
      std::wstring text(kTextChars, L'\0');
      if (buffer.Write(0, &item, sizeof item) &&
          ::SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(buffer.at(0)),
                                SMTO_ABORTIFHUNG, kAnswerMs, &length) &&
          buffer.Read(sizeof(LVITEMW), text.data(), kTextChars * sizeof(wchar_t))) {
        // The reply is the character count, clipped to kTextChars. A failed cell becomes an empty
        // string, so texts keeps one entry per column.
        text.resize(std::min<size_t>(length, kTextChars));
      } else {
        text.clear();
      }
      out.texts.push_back(text);
    }
    // The state-image index sits in bits 12 to 15. 0x2000 gives 2, which is checked, and 0x1000
    // gives 1, which is not.
    const auto state = ::SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK);
    out.checked = ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
    LVITEMW item{};
    // Only the image is asked for. On failure image stays -1.
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    if (buffer.Write(0, &item, sizeof item) &&
        ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer.at(0))) &&
        buffer.Read(0, &item, sizeof item)) {
      out.image = item.iImage;
    }
    rows.push_back(std::move(out));
  }
  return rows;
}

namespace {

// Only the bits in mask change, and the reply must be nonzero for success.
bool SetItemState(HWND list, int row, UINT state, UINT mask) {
  ProcessBuffer buffer(list, sizeof(LVITEMW));
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  DWORD_PTR ok = 0;
  return buffer && buffer.Write(0, &item, sizeof item) &&
         ::SendMessageTimeoutW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(buffer.at(0)),
                               SMTO_ABORTIFHUNG, kAnswerMs, &ok) &&
         ok;
}

// The lParam of the key-down carries a repeat count of 1. 0xC0000001 adds the previous-state and
// transition bits of a key release.
void PostKey(HWND window, WORD key) {
  ::PostMessageW(window, WM_KEYDOWN, key, 1);
  ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

bool SetListRowChecked(HWND list, int row, bool checked) {
  // State image 2 means checked and 1 means clear, matching the test in ReadListView.
  return SetItemState(list, row, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool SelectListRow(HWND list, int row) {
  return SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

bool ClickListHeader(HWND list, int column) {
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (!header) return false;
  ProcessBuffer buffer(header, sizeof(RECT));
  RECT box{};
  DWORD_PTR ok = 0;
  if (!buffer ||
      !::SendMessageTimeoutW(header, HDM_GETITEMRECT, column,
                             reinterpret_cast<LPARAM>(buffer.at(0)), SMTO_ABORTIFHUNG, kAnswerMs,
                             &ok) ||
      !ok || !buffer.Read(0, &box, sizeof box)) {
    return false;
  }
  // The point is the centre of the column's header rect. Left 100, right 200, top 0, bottom 24
  // gives (150, 12). The result only says whether the button-up was queued.
  const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  ::PostMessageW(header, WM_MOUSEMOVE, 0, at);
  ::PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  return ::PostMessageW(header, WM_LBUTTONUP, 0, at) != FALSE;
}

bool ChooseRowMenuItem(HWND list, int item, DWORD timeout_ms, int right_click_row) {
  if (right_click_row < 0) {
    ::PostMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
  } else {
    ProcessBuffer buffer(list, sizeof(RECT));
    // LVM_GETITEMRECT reads which part to measure from left, so LVIR_LABEL goes there before the
    // send.
    RECT box{LVIR_LABEL, 0, 0, 0};
    DWORD_PTR ok = 0;
    if (!buffer || !buffer.Write(0, &box, sizeof box) ||
        !::SendMessageTimeoutW(list, LVM_GETITEMRECT, right_click_row,
                               reinterpret_cast<LPARAM>(buffer.at(0)), SMTO_ABORTIFHUNG,
                               kAnswerMs, &ok) ||
        !ok || !buffer.Read(0, &box, sizeof box)) {
      return false;
    }
    // The click lands 4 pixels inside the label's left edge, at its vertical middle.
    const LPARAM at = MAKELPARAM(box.left + 4, (box.top + box.bottom) / 2);
    ::PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::PostMessageW(list, WM_RBUTTONUP, 0, at);
  }
  // "#32768" is the popup-menu class. Any visible menu ends the wait, whichever window opened it.
  const HWND menu = PollTopLevel(timeout_ms, [](HWND window) {
    return ClassOf(window) == L"#32768";
  });
  if (!menu) return false;
  // The menu's own loop reads the keys from the queue of the thread that shows it.
  for (int i = 0; i <= item; ++i) PostKey(list, VK_DOWN);
  PostKey(list, VK_RETURN);
  return true;
}

bool PressAltKey(HWND window, wchar_t letter) {
  ::SetForegroundWindow(window);
  // Virtual-key codes for letters equal their uppercase character codes.
  const WORD key = static_cast<WORD>(std::towupper(letter));
  INPUT input[4] = {};
  for (INPUT& i : input) i.type = INPUT_KEYBOARD;
  input[0].ki.wVk = VK_MENU;
  input[1].ki.wVk = key;
  input[2].ki.wVk = key;
  input[2].ki.dwFlags = KEYEVENTF_KEYUP;
  input[3].ki.wVk = VK_MENU;
  input[3].ki.dwFlags = KEYEVENTF_KEYUP;
  // SendInput returns how many events it inserted, so all four must go in. The keys reach
  // whichever window has the focus.
  return ::SendInput(4, input, sizeof(INPUT)) == 4;
}

}  // namespace kelvo::ui
