// The alert frame: controls from a table, fonts and positions scaled to the DPI, the frame
// lines and pictures drawn into a persistent background image once per layout (repainting only
// copies it), and the modal loop that only a button ends.

#include "ui/widgets/alert_frame.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "ui/widgets/window_class.h"

namespace kelvo::widgets {

namespace {

constexpr COLORREF kText = RGB(0, 0, 0);

// 1425 hundredths of a point is 14.25 points; MakeFont receives it together with the current DPI.
struct FontFace {
  const wchar_t* face;
  int hundredths_of_point;
  bool bold;
};
// In the order of AlertFont.
constexpr FontFace kFaces[] = {
    {L"Tahoma", 1425, true},
    {L"Tahoma", 825, false},
    {L"Arial", 825, true},
    {L"Verdana", 675, false},
    {L"Tahoma", 825, false},
};

struct ControlClass {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

// Only a Label with notify set gets SS_NOTIFY and so reports clicks. A Picture is owner-drawn and
// reaches on_draw_item through WM_DRAWITEM. An unlisted kind falls back to a plain static.
ControlClass ClassFor(const AlertControl& item) {
  switch (item.kind) {
    case ControlKind::Heading:
      return {L"STATIC", SS_NOPREFIX | SS_CENTER, 0};
    case ControlKind::Label:
      return {L"STATIC", SS_NOPREFIX | SS_LEFTNOWORDWRAP | (item.notify ? SS_NOTIFY : 0u), 0};
    case ControlKind::Wrapped:
      return {L"STATIC", SS_NOPREFIX | SS_LEFT, 0};
    case ControlKind::Hidden:
      return {L"STATIC", SS_NOPREFIX, 0};
    case ControlKind::Button:
      return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::Edit:
      return {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Picture:
      return {L"STATIC", SS_OWNERDRAW, 0};
    case ControlKind::IconHolder:
      return {L"STATIC", SS_ICON, 0};
  }
  return {L"STATIC", SS_NOPREFIX, 0};
}

// These kinds never get WS_VISIBLE, whatever the item's visible flag says.
bool NeverShown(ControlKind kind) {
  return kind == ControlKind::Hidden || kind == ControlKind::IconHolder;
}

}  // namespace

// Only stores the layout; no window exists until Create.
AlertFrame::AlertFrame(AlertLayout layout, HWND owner) : layout_(std::move(layout)), owner_(owner) {}

AlertFrame::~AlertFrame() {
  // WM_NCDESTROY clears window_, so a window that RunModal already destroyed is not destroyed
  // twice.
  if (window_) ::DestroyWindow(window_);
}

// Linear search. With duplicate identifiers the first item wins, and an unknown identifier gives
// nullptr.
const AlertControl* AlertFrame::Find(int id) const {
  for (const AlertControl& item : layout_.controls) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

HFONT AlertFrame::Font(AlertFont font) const {
  // Null until ApplyDpi has made the fonts.
  return static_cast<HFONT>(fonts_[static_cast<int>(font)].get());
}

bool AlertFrame::Create() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (!EnsureWindowClass(layout_.window_class, &WindowBase::Procedure,
                         static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)))) {
    return false;
  }
  INITCOMMONCONTROLSEX common{};
  common.dwSize = sizeof common;
  common.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&common);

  // The first size uses this DPI. ApplyDpi below lays out again at the window's own DPI, which can
  // differ on another monitor.
  dpi_ = WindowDpi(nullptr);
  // No title text and no control box: only the buttons close it. A tool window stays out of
  // the taskbar.
  ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT, layout_.window_class, L"",
                    WS_POPUP | WS_DLGFRAME | WS_CLIPCHILDREN, 0, 0, S(layout_.width),
                    S(layout_.height), owner_, nullptr, instance, CreationParameter());
  // The handle returned by CreateWindowExW is not kept. window_ is filled in while the window is
  // being created and stays null on failure.
  if (!window_) return false;
  CreateControls();
  // on_created runs after every control exists but before fonts and positions are applied.
  if (on_created) on_created();
  ApplyDpi(WindowDpi(window_));
  return true;
}

void AlertFrame::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (const AlertControl& item : layout_.controls) {
    const ControlClass cls = ClassFor(item);
    DWORD style = WS_CHILD | cls.style;
    if (item.visible && !NeverShown(item.kind)) style |= WS_VISIBLE;
    if (!item.enabled) style |= WS_DISABLED;
    ::CreateWindowExW(cls.ex_style, cls.window_class, item.text.c_str(), style, 0, 0, 0, 0, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
  }
}

void AlertFrame::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  // Each font is replaced here; the controls receive the new fonts in Layout.
  for (size_t i = 0; i < std::size(kFaces); ++i) {
    fonts_[i].reset(MakeFont(kFaces[i].face, kFaces[i].hundredths_of_point, kFaces[i].bold,
                             static_cast<int>(dpi_)));
  }
  Layout();
}

void AlertFrame::Layout() {
  // The client size is scaled, then grown to the outer size for this style, so the controls keep
  // their room inside the frame.
  RECT outer = {0, 0, S(layout_.width), S(layout_.height)};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The window is centred on the work area of the owner's monitor, or on the primary monitor when
  // there is no owner. The full screen size is used if the monitor cannot be queried. Example: a
  // 400 by 300 window in a 1920 by 1040 work area at 0,0 goes to 760, 370.
  HMONITOR where = owner_ ? ::MonitorFromWindow(owner_, MONITOR_DEFAULTTOPRIMARY)
                          : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  RECT area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (::GetMonitorInfoW(where, &monitor)) area = monitor.rcWork;
  ::SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);

  for (const AlertControl& item : layout_.controls) {
    // Controls are placed and given fonts without redrawing; the single InvalidateRect at the end
    // repaints everything.
    HWND control = Child(item.id);
    ::SetWindowPos(control, nullptr, S(item.box.x), S(item.box.y), S(item.box.w), S(item.box.h),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(item.font)), FALSE);
  }
  // on_layout can move or change controls after the table's positions are applied and before the
  // background is drawn.
  if (on_layout) on_layout();
  RenderBackground();
  ::InvalidateRect(window_, nullptr, TRUE);
}

void AlertFrame::RenderBackground() {
  ScreenDc screen;
  const int width = S(layout_.width), height = S(layout_.height);
  background_.reset(::CreateCompatibleBitmap(screen.get(), width, height));
  UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  // When the bitmap cannot be made, background_ stays null and Paint fills white instead.
  if (!background_ || !dc) return;
  Selection select(dc.get(), background_.get());
  RECT all = {0, 0, width, height};
  ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  // The pen is at least one pixel wide at any DPI.
  UniqueGdiObject pen(::CreatePen(PS_SOLID, std::max(1, S(1)), kAlertFrameBlue));
  {
    Selection p(dc.get(), pen.get());
    for (const Box& frame : layout_.frames) {
      // Five corners, the last repeating the first, close each rectangle in one Polyline.
      const POINT corners[5] = {{S(frame.x), S(frame.y)},
                                {S(frame.right()), S(frame.y)},
                                {S(frame.right()), S(frame.bottom())},
                                {S(frame.x), S(frame.bottom())},
                                {S(frame.x), S(frame.y)}};
      ::Polyline(dc.get(), corners, 5);
    }
  }
  for (const AlertPicture& picture : layout_.pictures) {
    DrawIconResource(dc.get(), S(picture.box.x), S(picture.box.y), S(picture.box.w), picture.icon);
  }
}

void AlertFrame::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window_, &ps);
  UniqueMemoryDc source(::CreateCompatibleDC(dc));
  // Only the invalid part is copied, taken from the same place in the background image.
  if (background_ && source) {
    Selection select(source.get(), background_.get());
    ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, source.get(), ps.rcPaint.left, ps.rcPaint.top,
             SRCCOPY);
  } else {
    ::FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  ::EndPaint(window_, &ps);
}

LRESULT AlertFrame::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCDESTROY: {
      // window_ is cleared before default processing, so the destructor and later calls see no
      // window.
      const HWND window = window_;
      window_ = nullptr;
      return ::DefWindowProcW(window, message, wparam, lparam);
    }
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT copies the whole background image
    case WM_PAINT:
      Paint();
      return 0;
    // Every static is drawn on white, and headings take the layout's colour. The returned stock
    // brush is never deleted.
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wparam);
      const AlertControl* item = Find(::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)));
      ::SetBkColor(dc, kAlertWhite);
      ::SetTextColor(dc, item && item->kind == ControlKind::Heading ? layout_.heading_colour
                                                                     : kText);
      return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
    }
    case WM_DRAWITEM:
      // A false answer from on_draw_item leaves the message to DefWindowProcW.
      if (on_draw_item && on_draw_item(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) {
        return TRUE;
      }
      break;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      // A command without a control handle, such as from a menu or accelerator, matches no item.
      const AlertControl* item = lparam != 0 ? Find(id) : nullptr;
      if (item && item->kind == ControlKind::Button) {
        // Only an enabled button answers, and only the first answer counts.
        if (code == BN_CLICKED && !answer_ && ::IsWindowEnabled(Child(id))) {
          // Setting answer_ and hiding the window is all a click does; RunModal's loop sees the
          // answer and ends.
          answer_ = id;
          ::ShowWindow(window_, SW_HIDE);
        }
      } else if (item && on_command) {
        on_command(id, code);
      }
      return 0;  // Enter and Escape (IDOK, IDCANCEL) do nothing
    }
    // WM_CLOSE and SC_CLOSE (the system menu, Alt+F4) are swallowed. The low four bits of the
    // system command are masked off, as Windows requires.
    case WM_CLOSE:
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CLOSE) return 0;
      break;
    case WM_DPICHANGED:
      // HIWORD is the new vertical DPI. The suggested rectangle in lparam is not used, because
      // Layout sizes and centres the window again.
      ApplyDpi(HIWORD(wparam));
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

std::optional<int> AlertFrame::RunModal() {
  if (!Create()) return std::nullopt;
  // The owner is disabled only if it was enabled, and only then re-enabled, so an owner the caller
  // disabled stays disabled.
  const bool owner_was_enabled = owner_ && ::IsWindowEnabled(owner_);
  if (owner_was_enabled) ::EnableWindow(owner_, FALSE);
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
  ::SetForegroundWindow(window_);
  // Focus goes to the layout's focus control when that control exists.
  if (HWND focus = Child(layout_.focus)) ::SetFocus(focus);

  // A request to end the program waits until the user has answered.
  const std::optional<WPARAM> quit =
      RunModalLoop(window_, [this] { return answer_.has_value(); }, QuitDuringModal::WaitsForAnswer);
  // Re-enabling the owner before destroying the alert lets activation return to the owner rather
  // than to another application.
  if (owner_was_enabled) ::EnableWindow(owner_, TRUE);
  ::DestroyWindow(window_);
  // A quit request held during the loop is posted again once the alert is gone, so the outer loop
  // still ends.
  if (quit) ::PostQuitMessage(static_cast<int>(*quit));
  return answer_;
}

}  // namespace kelvo::widgets
