// frmAlert: a white, captionless tool window with the heading, a light-blue frame around the
// program's icon and four caption/value rows, the question and the two buttons. It is laid out in
// 96-dpi units and scaled to the window's DPI; the frame and the two pictures are drawn into a
// persistent background image once per layout, so repainting only copies it.

#include "alerts/alert_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvo {

namespace {

// --- small owners for the window code ---

struct DcDeleter { void operator()(HDC dc) const { ::DeleteDC(dc); } };
using UniqueMemoryDc = UniqueResource<HDC, nullptr, DcDeleter>;

// Holds the whole-screen device context from GetDC(nullptr) and releases it when the scope ends;
// copying is deleted so the release happens exactly once.
class ScreenDc {
 public:
  ScreenDc() : dc_(::GetDC(nullptr)) {}
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() { if (dc_) ::ReleaseDC(nullptr, dc_); }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects a GDI object into a DC and puts the previous object back on scope exit. Declared after
// the object it selects, it is destroyed first, so the object is deselected before its owner
// deletes it.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() { if (old_) ::SelectObject(dc_, old_); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// --- colours and layout (96-dpi units) ---

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kHeadingRed = RGB(224, 0, 0);
constexpr COLORREF kFrameBlue = RGB(192, 192, 255);
constexpr COLORREF kText = RGB(0, 0, 0);

// Client size in 96-dpi units; S() scales every layout constant, so at 144 dpi the width 560
// becomes 840 pixels.
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 262;
// The light-blue information frame. It evaluates to {12, 58, 548, 166}, which encloses the four
// rows (tops 72, 94, 116, 138, each 18 high) and the icon box.
constexpr RECT kFrame = {12, 58, kClientWidth - 12, 166};
constexpr int kIconBox = 32;
constexpr int kRowTop = 72;
constexpr int kRowStep = 22;
constexpr int kRowHeight = 18;
constexpr int kCaptionLeft = 74;
constexpr int kCaptionWidth = 92;
constexpr int kValueLeft = 170;
constexpr int kShieldSize = 44;
constexpr int kBadgeSize = 30;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 28;

// lblText indexes of the caption/value rows, top to bottom.
struct Row {
  // lblText index of the row's caption label; value is the index of the label showing the
  // request's text.
  int caption;
  const wchar_t* caption_text;
  int value;
};
// Row order on screen follows this array, because Layout places row i at kRowTop + i * kRowStep.
constexpr std::array<Row, 4> kRows = {{
    {3, L"Program Name:", 1},
    {2, L"File Location:", 4},
    {8, L"Provided by:", 9},
    {7, L"Program Date:", 6},
}};
// These labels are created without WS_VISIBLE and parked at 1x1 in the corner, so they hold their
// values but never show.
constexpr std::array<int, 3> kHiddenLabels = {5, 10, 11};

constexpr wchar_t kQuestion[] =
    L"A new program is trying to run on your computer.  Do you want to Approve or Deny this "
    L"program from running at startup again?";
constexpr wchar_t kGenericIconText[] = L"generic program icon";

// Converts hundredths of a point to a negative character height in pixels: 825 at 96 dpi gives 825
// * 96 / 7200 = 11, and 1425 gives 19.
HFONT MakeFont(const wchar_t* face, int hundredths_of_point, bool bold, int dpi) {
  return ::CreateFontW(-MulDiv(hundredths_of_point, dpi, 7200), 0, 0, 0,
                       bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
}

// --- the two pictures, drawn four times larger and averaged down for smooth edges ---

template <typename Draw>
void DrawSmooth(HDC target, int x, int y, int size, Draw draw) {
  // Supersampling factor: each output pixel averages a 4x4 block, so a 44-pixel picture is drawn
  // on a 176x176 bitmap.
  constexpr int k = 4;
  const int big = size * k;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = big;
  // A negative height makes the DIB top-down, so row 0 of the bits is the top row, as the indexing
  // below assumes.
  info.bmiHeader.biHeight = -big;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueGdiObject bitmap(::CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemoryDc dc(::CreateCompatibleDC(target));
  // If any GDI allocation fails, nothing is drawn and the target keeps what it had.
  if (!bitmap || !dc || !bits) return;
  {
    // The drawing happens in its own scope so the bitmap is deselected and GdiFlush has run before
    // the raw bits are read below.
    Selection select(dc.get(), bitmap.get());
    RECT all = {0, 0, big, big};
    ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    draw(dc.get(), big);
    ::GdiFlush();
  }
  const auto* src = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      unsigned r = 0, g = 0, b = 0;
      for (int sy = 0; sy < k; ++sy) {
        for (int sx = 0; sx < k; ++sx) {
          // Top-down 32-bit BI_RGB pixels: blue in the low byte, then green, then red. Row
          // (oy*k+sy) and column (ox*k+sx) address the block's sample.
          const uint32_t p = src[(oy * k + sy) * big + ox * k + sx];
          b += p & 0xFF;
          g += (p >> 8) & 0xFF;
          r += (p >> 16) & 0xFF;
        }
      }
      const unsigned n = k * k;
      // Each channel is the integer mean of the 16 samples, and the top byte is left at zero.
      out[static_cast<size_t>(oy) * size + ox] = (r / n) << 16 | (g / n) << 8 | (b / n);
    }
  }
  // The same header is reused to describe the small output image handed to SetDIBitsToDevice.
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  ::SetDIBitsToDevice(target, x, y, size, size, 0, 0, 0, size, out.data(), &info, DIB_RGB_COLORS);
}

// A red shield with a white exclamation mark: the guard has stopped something.
void DrawShield(HDC dc, int size) {
  // Maps percentage coordinates to pixels: with size 176, at(50, 4) is (88, 7).
  auto at = [size](double u, double v) {
    return POINT{static_cast<LONG>(std::lround(u * size / 100.0)),
                 static_cast<LONG>(std::lround(v * size / 100.0))};
  };
  // The top centre, the right shoulder and the start of the right flank. The 16 curve points
  // follow, ending at the tip at(50, 97).
  std::vector<POINT> outline = {at(50, 4), at(88, 16), at(88, 46)};
  // The right flank curves down to the point (a quadratic curve), the left mirrors it.
  constexpr int kSteps = 16;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    // A quadratic Bezier from (88, 46) through the control point (86, 82) to the tip (50, 97); t
    // runs from 1/16 to 1, so the start point is not repeated.
    const double u = (1 - t) * (1 - t) * 88 + 2 * (1 - t) * t * 86 + t * t * 50;
    const double v = (1 - t) * (1 - t) * 46 + 2 * (1 - t) * t * 82 + t * t * 97;
    outline.push_back(at(u, v));
  }
  const size_t right_count = outline.size();
  // The right side has 19 points. Indexes 17 down to 1 are mirrored as x' = size - x, which closes
  // the outline back toward the top. The tip (18) and the top centre (0) lie on the axis and are
  // not duplicated.
  for (size_t i = right_count - 2; i >= 1; --i) {
    outline.push_back(POINT{size - outline[i].x, outline[i].y});
  }
  UniqueGdiObject body(::CreateSolidBrush(kHeadingRed));
  // Pen width grows with the bitmap but never drops below one pixel.
  UniqueGdiObject edge(::CreatePen(PS_SOLID, std::max(1, size / 28), RGB(150, 0, 0)));
  {
    Selection b(dc, body.get());
    Selection p(dc, edge.get());
    ::Polygon(dc, outline.data(), static_cast<int>(outline.size()));
  }
  // An inner rim in the frame's light blue ties the picture to the window.
  std::vector<POINT> rim;
  for (const POINT& p : outline) {
    // Each point is pulled 80% toward the vertical axis, scaled 80% vertically and moved down by
    // size/10. With size 176, the top (88, 7) becomes (88, 22).
    rim.push_back(POINT{size / 2 + (p.x - size / 2) * 80 / 100, size / 10 + p.y * 80 / 100});
  }
  UniqueGdiObject rim_pen(::CreatePen(PS_SOLID, std::max(1, size / 40), kFrameBlue));
  {
    Selection b(dc, ::GetStockObject(NULL_BRUSH));
    Selection p(dc, rim_pen.get());
    ::Polygon(dc, rim.data(), static_cast<int>(rim.size()));
  }
  {
    Selection b(dc, ::GetStockObject(WHITE_BRUSH));
    Selection p(dc, ::GetStockObject(NULL_PEN));
    // The exclamation mark: a rounded bar from 24% to 64% of the height and a dot centred at 76%,
    // both white with no outline.
    const POINT a = at(44, 24), z = at(56, 64);
    ::RoundRect(dc, a.x, a.y, z.x, z.y, size / 10, size / 10);
    const POINT c = at(50, 76);
    const int r = size * 7 / 100;
    ::Ellipse(dc, c.x - r, c.y - r, c.x + r, c.y + r);
  }
}

// A light-blue disc with a question mark, beside the question.
void DrawQuestionBadge(HDC dc, int size) {
  UniqueGdiObject fill(::CreateSolidBrush(kFrameBlue));
  UniqueGdiObject edge(::CreatePen(PS_SOLID, std::max(1, size / 24), RGB(112, 112, 216)));
  {
    Selection b(dc, fill.get());
    Selection p(dc, edge.get());
    ::Ellipse(dc, size / 25, size / 25, size - size / 25, size - size / 25);
  }
  UniqueGdiObject font(::CreateFontW(-size * 72 / 100, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
  // Declared after font, so the old font is put back before the question-mark font is deleted.
  Selection f(dc, font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(48, 48, 168));
  RECT box = {0, 0, size, size};
  ::DrawTextW(dc, L"?", 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// Resolves GetDpiForWindow at run time and calls it only when it exists and a window is given.
// Otherwise it uses the screen's LOGPIXELSY, falling back to 96 if that is zero or no DC is
// available.
UINT WindowDpi(HWND hwnd) {
  // Looked up once per process; a null result selects the screen-DC path on every call.
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
  if (get_dpi && hwnd) {
    if (UINT dpi = get_dpi(hwnd)) return dpi;
  }
  ScreenDc screen;
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// --- the window ---

class AlertWindow {
 public:
  // request_ is kept by reference, so the request must outlive the window. Present guarantees this
  // by keeping both on the same stack frame.
  AlertWindow(const AlertRequest& request, HWND owner) : request_(request), owner_(owner) {}
  AlertWindow(const AlertWindow&) = delete;
  AlertWindow& operator=(const AlertWindow&) = delete;
  // Covers the case where Create succeeded but RunModal left early. After RunModal's own
  // DestroyWindow, WM_NCDESTROY has already cleared hwnd_.
  ~AlertWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }

  AlertAnswer RunModal();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  bool Create();
  void CreateControls();
  void ChooseIcon();
  void ApplyDpi(UINT dpi);
  void Layout();
  void RenderBackground();
  void Paint();
  LRESULT ColorStatic(HDC dc, HWND control);
  void DrawIconBox(const DRAWITEMSTRUCT& item);
  void Answer(AlertAnswer answer);

  // Scales a 96-dpi value to the current dpi_ with rounding, for example 32 to 48 at 144 dpi.
  int S(int value) const { return MulDiv(value, static_cast<int>(dpi_), 96); }
  HWND Child(int id) const { return ::GetDlgItem(hwnd_, id); }
  HWND Label(int index) const { return Child(kAlertLblTextBase + index); }

  const AlertRequest& request_;
  HWND owner_;
  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  UINT dpi_ = 96;
  UniqueGdiObject heading_font_, caption_font_, value_font_, question_font_, button_font_;
  UniqueGdiObject background_;  // the persistent image of everything drawn on the window
  UniqueHicon found_icon_;
  HICON shown_icon_ = nullptr;  // found_icon_, the shared generic icon, or none
  // Empty until the first button press; it both ends the modal loop and becomes the result.
  std::optional<AlertAnswer> answer_;
};

bool AlertWindow::Create() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  // The class is registered only once per module; later alerts find it and reuse it.
  if (!::GetClassInfoExW(instance, kAlertWindowClass, &cls)) {
    cls = WNDCLASSEXW{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = &AlertWindow::Proc;
    cls.hInstance = instance;
    cls.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    cls.lpszClassName = kAlertWindowClass;
    if (!::RegisterClassExW(&cls)) return false;
  }
  INITCOMMONCONTROLSEX common{};
  common.dwSize = sizeof common;
  common.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&common);

  dpi_ = WindowDpi(nullptr);
  // No title text and no control box: only the two buttons close it. A tool window stays out
  // of the taskbar.
  ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT, kAlertWindowClass, L"",
                    WS_POPUP | WS_DLGFRAME | WS_CLIPCHILDREN, 0, 0, S(kClientWidth),
                    S(kClientHeight), owner_, nullptr, instance, this);
  // hwnd_ is filled in by Proc during WM_NCCREATE (this is passed as the creation parameter), so
  // it is null here only when creation failed.
  if (!hwnd_) return false;
  CreateControls();
  ChooseIcon();
  ApplyDpi(WindowDpi(hwnd_));
  return true;
}

void AlertWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Every child is created at zero size; Layout positions and sizes them and assigns their fonts.
  auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    return ::CreateWindowExW(0, cls, text, WS_CHILD | style, 0, 0, 0, 0, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  };
  const DWORD label = WS_VISIBLE | SS_NOPREFIX | SS_LEFTNOWORDWRAP;
  // The heading is label 0. ColorStatic recognises it by its handle and paints it red.
  make(L"STATIC", request_.Title.c_str(), WS_VISIBLE | SS_NOPREFIX | SS_CENTER,
       kAlertLblTextBase + 0);
  for (const Row& row : kRows) {
    make(L"STATIC", row.caption_text, label, kAlertLblTextBase + row.caption);
  }
  make(L"STATIC", request_.ItemName.c_str(), label, kAlertLblTextBase + 1);
  // SS_NOTIFY lets the path label receive the mouse, so its tooltip shows.
  make(L"STATIC", request_.FilePath.c_str(), label | SS_NOTIFY, kAlertLblTextBase + 4);
  make(L"STATIC", request_.ProgramDate.c_str(), label, kAlertLblTextBase + 6);
  make(L"STATIC", request_.Publisher.c_str(), label, kAlertLblTextBase + 9);
  // The three hidden labels carry SS_NOPREFIX but not WS_VISIBLE.
  make(L"STATIC", request_.SourceLocation.c_str(), SS_NOPREFIX, kAlertLblTextBase + 5);
  make(L"STATIC", request_.EntryName.c_str(), SS_NOPREFIX, kAlertLblTextBase + 10);
  make(L"STATIC", request_.ServiceImagePath.c_str(), SS_NOPREFIX, kAlertLblTextBase + 11);
  // The owner-drawn icon box; its WM_DRAWITEM goes to DrawIconBox.
  make(L"STATIC", L"", WS_VISIBLE | SS_OWNERDRAW, kAlertPicIcon);
  // An invisible icon control holding the stock application icon; ChooseIcon borrows that handle
  // as the generic icon.
  HWND system = make(L"STATIC", L"", SS_ICON, kAlertPicSystem);
  ::SendMessageW(system, STM_SETICON,
                 reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_APPLICATION)), 0);
  make(L"STATIC", kQuestion, WS_VISIBLE | SS_NOPREFIX, kAlertLabel1);
  make(L"BUTTON", L"&Approve", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kAlertCmdApprove);
  make(L"BUTTON", L"&Deny", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kAlertCmdDeny);

  // A tooltip is made only when there is a full path to show; otherwise tooltip_ stays null and
  // Layout skips it.
  if (!request_.FilePathTip.empty()) {
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 instance, nullptr);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // TTF_IDISHWND makes uId the path label's handle, and TTF_SUBCLASS lets the tooltip watch that
    // label's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Label(4));
    // The tooltip text points into the request, which stays alive for the window's whole life.
    tool.lpszText = const_cast<wchar_t*>(request_.FilePathTip.c_str());
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void AlertWindow::ChooseIcon() {
  HWND box = Child(kAlertPicIcon);
  if (request_.IconSource.empty()) return;  // the file does not exist: no icon at all
  FoundIcon found = FindIconForPath(request_.IconSource);
  // The box's window text records which prefix of the path gave the icon; being owner-drawn, the
  // box never shows that text.
  if (found.icon) {
    found_icon_ = std::move(found.icon);
    shown_icon_ = found_icon_.get();
    ::SetWindowTextW(box, found.from.c_str());
  } else {
    // The generic icon comes from LoadIcon and is shared, so it is only referenced here, never
    // owned or destroyed.
    shown_icon_ = reinterpret_cast<HICON>(
        ::SendMessageW(Child(kAlertPicSystem), STM_GETICON, 0, 0));
    ::SetWindowTextW(box, kGenericIconText);
  }
}

void AlertWindow::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  // All five fonts are rebuilt for the new DPI, and Layout then hands them to the controls.
  heading_font_.reset(MakeFont(L"Tahoma", 1425, true, dpi_));
  caption_font_.reset(MakeFont(L"Tahoma", 825, false, dpi_));
  value_font_.reset(MakeFont(L"Arial", 825, true, dpi_));
  question_font_.reset(MakeFont(L"Verdana", 675, false, dpi_));
  button_font_.reset(MakeFont(L"Tahoma", 825, false, dpi_));
  Layout();
}

void AlertWindow::Layout() {
  // Turns the scaled client size into the outer window size, including the dialog frame.
  RECT outer = {0, 0, S(kClientWidth), S(kClientHeight)};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The alert centres on the owner's monitor; without an owner it uses the monitor holding (0, 0),
  // which is the primary one.
  HMONITOR where = owner_ ? ::MonitorFromWindow(owner_, MONITOR_DEFAULTTOPRIMARY)
                          : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  RECT area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  // If monitor information is unavailable, the whole primary screen serves as the area.
  if (::GetMonitorInfoW(where, &monitor)) area = monitor.rcWork;
  ::SetWindowPos(hwnd_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);

  auto place = [&](HWND control, int x, int y, int w, int h, const UniqueGdiObject& font) {
    ::SetWindowPos(control, nullptr, S(x), S(y), S(w), S(h), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  };
  // The heading spans from x 66 to 494, leaving room on the right for the shield drawn at x 504.
  place(Label(0), 66, 16, kClientWidth - 132, 30, heading_font_);
  // Values run from x 170 to 10 units inside the frame's right edge: 548 - 10 - 170 = 368 units
  // wide.
  const int value_width = kFrame.right - 10 - kValueLeft;
  for (size_t i = 0; i < kRows.size(); ++i) {
    const int y = kRowTop + static_cast<int>(i) * kRowStep;
    place(Label(kRows[i].caption), kCaptionLeft, y + 1, kCaptionWidth, kRowHeight, caption_font_);
    place(Label(kRows[i].value), kValueLeft, y, value_width, kRowHeight, value_font_);
  }
  for (int index : kHiddenLabels) place(Label(index), 0, 0, 1, 1, caption_font_);
  // The icon sits inside the frame at (26, 96), left of the captions, which start at 74.
  place(Child(kAlertPicIcon), 26, kRowTop + 24, kIconBox, kIconBox, caption_font_);
  place(Child(kAlertPicSystem), 0, 0, kIconBox, kIconBox, caption_font_);
  place(Child(kAlertLabel1), 58, kFrame.bottom + 12, kClientWidth - 58 - 18, 30, question_font_);
  // Buttons sit 14 units above the bottom (top 220). Approve spans 172 to 272 and Deny 288 to 388,
  // 16 units apart around the centre at 280.
  const int button_top = kClientHeight - kButtonHeight - 14;
  place(Child(kAlertCmdApprove), kClientWidth / 2 - kButtonWidth - 8, button_top, kButtonWidth,
        kButtonHeight, button_font_);
  place(Child(kAlertCmdDeny), kClientWidth / 2 + 8, button_top, kButtonWidth, kButtonHeight,
        button_font_);
  // A maximum width makes long paths wrap onto several lines instead of one very wide line.
  if (tooltip_) ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, S(520));
  // The background image depends on the DPI, so it is rebuilt on every layout, and the whole
  // window is then invalidated.
  RenderBackground();
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void AlertWindow::RenderBackground() {
  ScreenDc screen;
  const int width = S(kClientWidth), height = S(kClientHeight);
  // Resetting deletes the previous image; if the new one cannot be made, Paint falls back to plain
  // white.
  background_.reset(::CreateCompatibleBitmap(screen.get(), width, height));
  UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  if (!background_ || !dc) return;
  Selection select(dc.get(), background_.get());
  RECT all = {0, 0, width, height};
  ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  // lline(0) to lline(3): the thin light-blue rectangle around the information block.
  UniqueGdiObject pen(::CreatePen(PS_SOLID, std::max(1, S(1)), kFrameBlue));
  {
    Selection p(dc.get(), pen.get());
    // Five points with the first repeated, so Polyline closes the rectangle.
    const POINT corners[5] = {{S(kFrame.left), S(kFrame.top)},
                              {S(kFrame.right), S(kFrame.top)},
                              {S(kFrame.right), S(kFrame.bottom)},
                              {S(kFrame.left), S(kFrame.bottom)},
                              {S(kFrame.left), S(kFrame.top)}};
    ::Polyline(dc.get(), corners, 5);
  }
  // Image1 at the top right, Image2 beside the question.
  DrawSmooth(dc.get(), S(kClientWidth - kShieldSize - 12), S(8), S(kShieldSize), DrawShield);
  // The badge shares its top (y 178) with the question text and sits left of it, which starts at x
  // 58.
  DrawSmooth(dc.get(), S(18), S(kFrame.bottom + 12), S(kBadgeSize), DrawQuestionBadge);
}

void AlertWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd_, &ps);
  UniqueMemoryDc source(::CreateCompatibleDC(dc));
  // Only the invalid rectangle is copied, from the same coordinates in the image, so partial
  // repaints stay consistent.
  if (background_ && source) {
    Selection select(source.get(), background_.get());
    ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, source.get(), ps.rcPaint.left, ps.rcPaint.top,
             SRCCOPY);
  } else {
    ::FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  ::EndPaint(hwnd_, &ps);
}

LRESULT AlertWindow::ColorStatic(HDC dc, HWND control) {
  ::SetBkColor(dc, kWhite);
  ::SetTextColor(dc, control == Label(0) ? kHeadingRed : kText);
  // A stock brush, so the system never has one to delete.
  return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
}

void AlertWindow::DrawIconBox(const DRAWITEMSTRUCT& item) {
  ::FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // With no shown icon (the entry's file does not exist), the box stays white.
  if (shown_icon_) {
    ::DrawIconEx(item.hDC, 0, 0, shown_icon_, S(kIconBox), S(kIconBox), 0, nullptr, DI_NORMAL);
  }
}

void AlertWindow::Answer(AlertAnswer answer) {
  // Only the first button press counts; hiding the window lets the modal loop end on its next
  // check.
  if (answer_) return;
  answer_ = answer;
  ::ShowWindow(hwnd_, SW_HIDE);
}

LRESULT CALLBACK AlertWindow::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The creation parameter is the AlertWindow; storing it here routes every later message to
  // Handle.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<AlertWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<AlertWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE have no object yet and get default handling.
  if (!self) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  // The link is cut on the last message, so the destructor and later messages do not touch a
  // destroyed window.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return ::DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT AlertWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT copies the whole background image
    case WM_PAINT:
      Paint();
      return 0;
    case WM_CTLCOLORSTATIC:
      return ColorStatic(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID == kAlertPicIcon) {
        DrawIconBox(*item);
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kAlertCmdApprove) {
        Answer(AlertAnswer::Approve);
      } else if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kAlertCmdDeny) {
        Answer(AlertAnswer::Deny);
      }
      return 0;  // Enter and Escape (IDOK, IDCANCEL) do nothing
    case WM_CLOSE:
      return 0;
    case WM_SYSCOMMAND:
      // Alt+F4 and the system-menu Close are swallowed too, so only Approve or Deny end the alert.
      if ((wparam & 0xFFF0) == SC_CLOSE) return 0;
      break;
    case WM_DPICHANGED:
      // Rebuilds fonts, layout and the background for the new DPI; Layout also recentres the
      // window on its monitor.
      ApplyDpi(HIWORD(wparam));
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, message, wparam, lparam);
}

AlertAnswer AlertWindow::RunModal() {
  // If the window cannot be created, the entry is approved without asking.
  if (!Create()) return AlertAnswer::Approve;
  // The owner is disabled only if it was enabled, and re-enabled only in that case, so an owner
  // that was already disabled stays that way.
  const bool owner_was_enabled = owner_ && ::IsWindowEnabled(owner_);
  if (owner_was_enabled) ::EnableWindow(owner_, FALSE);
  ::ShowWindow(hwnd_, SW_SHOW);
  ::UpdateWindow(hwnd_);
  ::SetForegroundWindow(hwnd_);
  ::SetFocus(Child(kAlertCmdApprove));

  std::optional<WPARAM> quit;
  MSG msg;
  // GetMessage takes messages for every window of the thread, so the rest of the program keeps
  // running while the alert waits.
  while (!answer_) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    // On a GetMessage error the loop stops with no answer, which returns Approve below.
    if (got == -1) break;
    if (got == 0) {
      // A request to end the program waits until the user has answered.
      quit = msg.wParam;
      continue;
    }
    if (!::IsDialogMessageW(hwnd_, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  // The owner is re-enabled before the alert is destroyed, so it can take activation back.
  if (owner_was_enabled) ::EnableWindow(owner_, TRUE);
  ::DestroyWindow(hwnd_);
  // A quit request swallowed during the wait is posted again with its exit code once the alert is
  // gone.
  if (quit) ::PostQuitMessage(static_cast<int>(*quit));
  return answer_.value_or(AlertAnswer::Approve);
}

}  // namespace

FoundIcon FindIconForPath(const std::wstring& path) {
  FoundIcon found;
  for (size_t length = path.size(); length >= 1; --length) {
    const std::wstring candidate = path.substr(0, length);
    HICON large = nullptr;
    HICON little = nullptr;
    // Asks for at most one large and one small icon, taken from icon index 0 of the candidate
    // file.
    const UINT extracted = ::ExtractIconExW(candidate.c_str(), 0, &large, &little, 1);
    // On failure the handles are not to be trusted (some implementations leave junk in them).
    if (extracted == 0 || extracted == UINT_MAX) continue;
    // Both handles get owners, so the small icon is always destroyed and the large one survives
    // only by moving into the result.
    UniqueHicon large_icon(large);
    UniqueHicon small_icon(little);
    // A success without a large icon goes on to the next shorter prefix.
    if (large_icon) {
      found.icon = std::move(large_icon);
      found.from = candidate;
      break;
    }
  }
  return found;
}

AlertAnswer AlertWindowPresenter::Present(const AlertRequest& request) {
  // Without an owner of its own, the alert is modal to the window the user works in (the main
  // window during Instant Scan); at logon there is none.
  const HWND owner = owner_ != nullptr ? owner_ : ::GetActiveWindow();
  // The window lives on this stack frame, so it is destroyed when the answer returns, and the
  // request stays valid throughout.
  AlertWindow window(request, owner);
  return window.RunModal();
}

}  // namespace kelvo
