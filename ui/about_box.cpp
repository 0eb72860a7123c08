/*
 * Shows the product's About box as a modal popup. ShowAboutBox registers the window class, creates
 * an AboutBox tied to the new window through its creation parameter, and builds the name, version,
 * separator and OK controls. It then sizes everything around the measured texts and centres the
 * window on the screen. AboutBox paints the gradient banner and turns OK, Enter, Escape and
 * closing into its closed flag, which the modal loop polls. Only after that loop ends does
 * ShowAboutBox re-enable the owner and destroy the window.
 */
#include "ui/about_box.h"

#include <algorithm>
#include <string>

#include "kelvo_version.h"

#include "platform/handles.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/texts.h"
#include "ui/widgets/window.h"
#include "ui/widgets/window_class.h"
#include "ui/window_texts.h"

namespace kelvo {

namespace {

using widgets::ResourceText;
using widgets::Scale;

constexpr wchar_t kAboutClass[] = L"frmAbout";
constexpr int kBannerHeight = 56;  // 96-dpi units
// End colours of the banner's vertical gradient, top then bottom.
const COLORREF kBannerTop = RGB(24, 52, 112);
const COLORREF kBannerBottom = RGB(52, 104, 184);

class AboutBox : public widgets::WindowBase {
 public:
  HWND Window() const { return window_; }
  void* Parameter() { return CreationParameter(); }

  // Set by the message handler instead of destroying the window; the modal loop in ShowAboutBox
  // polls it to know when to stop.
  bool closed = false;
  // The owner's DPI, set before the window is created so that the first WM_PAINT already scales
  // the banner with it.
  int dpi = 96;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
};

// Fills a band Scale(kBannerHeight) high across the client width with the gradient, then draws the
// product icon near the band's right end. The icon is 36 units square, 14 units from the right
// edge, and centred vertically: (56 - 36) / 2 = 10 units below the top.
void PaintBanner(HWND window, const AboutBox& box) {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window, &paint);
  RECT client;
  ::GetClientRect(window, &client);
  // COLOR16 channels are 16 bits, so each 8-bit channel goes into the high byte; the top colour's
  // blue of 112 becomes 28672. Vertex 0 is the band's top-left corner and vertex 1 its
  // bottom-right.
  TRIVERTEX vertices[2] = {
      {0, 0, static_cast<COLOR16>(GetRValue(kBannerTop) << 8),
       static_cast<COLOR16>(GetGValue(kBannerTop) << 8),
       static_cast<COLOR16>(GetBValue(kBannerTop) << 8), 0},
      {client.right, Scale(kBannerHeight, box.dpi),
       static_cast<COLOR16>(GetRValue(kBannerBottom) << 8),
       static_cast<COLOR16>(GetGValue(kBannerBottom) << 8),
       static_cast<COLOR16>(GetBValue(kBannerBottom) << 8), 0}};
  // One rectangle from vertex 0 to vertex 1; GRADIENT_FILL_RECT_V blends from the top colour down
  // to the bottom one.
  GRADIENT_RECT gradient{0, 1};
  ::GdiGradientFill(dc, vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
  // A shield on the banner, the product's mark.
  const int size = Scale(36, box.dpi);
  ::DrawIconEx(dc, client.right - size - Scale(14, box.dpi),
               (Scale(kBannerHeight, box.dpi) - size) / 2, widgets::ProductIcon(), size, size, 0, nullptr,
               DI_NORMAL);
  ::EndPaint(window, &paint);
}

LRESULT AboutBox::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      PaintBanner(window_, *this);
      return 0;
    // Static labels, the separator included, draw transparently over the window-colour brush, the
    // same brush the class is registered with.
    case WM_CTLCOLORSTATIC:
      ::SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    case WM_COMMAND:
      // OK, Enter (IDOK) and Escape (IDCANCEL) close the box.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) closed = true;
      // Other commands are swallowed; nothing here destroys the window.
      return 0;
    // Returning 0 keeps DefWindowProcW from destroying the window on close, so destruction stays
    // with ShowAboutBox after its loop.
    case WM_CLOSE:
      closed = true;
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace

void ShowAboutBox(HWND owner) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The class background is the same system brush that WM_CTLCOLORSTATIC returns, so labels and
  // window share one colour.
  widgets::EnsureWindowClass(kAboutClass, widgets::WindowBase::Procedure,
                             ::GetSysColorBrush(COLOR_WINDOW));
  AboutBox box;
  // The owner's DPI drives the fonts, the layout and, through box.dpi, the banner painting.
  box.dpi = widgets::WindowDpi(owner);
  const int dpi = box.dpi;
  // A caption without buttons: no system menu; owned, so it stays out of the taskbar.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  // Created at zero size because the real size is known only after the texts are measured;
  // SetWindowPos sets it before the window is shown.
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  ::CreateWindowExW(ex_style, kAboutClass, ResourceText(IDS_ABOUT_TITLE).c_str(), style, 0, 0, 0,
                    0, owner, nullptr, instance, box.Parameter());
  // If creation left box without a window, nothing is shown and the owner is left untouched.
  if (box.Window() == nullptr) return;
  const HWND window = box.Window();

  // The fonts live until the function returns, after DestroyWindow, because WM_SETFONT leaves
  // their ownership with the caller while the controls use them.
  const UniqueGdiObject name_font = UniqueGdiObject(widgets::MakeFont(L"Tahoma", 1800, true, dpi));
  const UniqueGdiObject text_font = UniqueGdiObject(widgets::MakeFont(L"Tahoma", 850, false, dpi));
  // Creates one visible child at zero size and sets its font without redrawing; the layout below
  // moves it into place.
  const auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD control_style, int id,
                        HFONT font) {
    const HWND control = ::CreateWindowExW(
        0, cls, text, WS_CHILD | WS_VISIBLE | control_style, 0, 0, 0, 0, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  const std::wstring name_text = ResourceText(IDS_PRODUCT_NAME);
  // Static texts get the identifier -1 because nothing reacts to them; SS_NOPREFIX keeps an
  // ampersand in the text from turning into an underline.
  const HWND name = make(L"STATIC", name_text.c_str(), SS_LEFT | SS_NOPREFIX, -1,
                         widgets::AsFont(name_font));
  // "Version 1.0": major and minor of the product's one version number.
  const std::wstring version_text =
      widgets::FormatResourceText(IDS_VERSION_LINE, {std::to_wstring(KELVO_VERSION_MAJOR),
                                                     std::to_wstring(KELVO_VERSION_MINOR)});
  const HWND version = make(L"STATIC", version_text.c_str(), SS_LEFT | SS_NOPREFIX, -1,
                            widgets::AsFont(text_font));
  const HWND line = make(L"STATIC", L"", SS_ETCHEDHORZ, -1, widgets::AsFont(text_font));
  const std::wstring ok_text = ResourceText(IDS_OK_BUTTON);
  // The identifier IDOK makes a click reach HandleMessage as the same command as Enter.
  const HWND ok = make(L"BUTTON", ok_text.c_str(), WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
                       widgets::AsFont(text_font));

  // Laid out around the measured texts, so that no font cuts them.
  const SIZE name_size = widgets::MeasureText(widgets::AsFont(name_font), name_text);
  const SIZE version_size = widgets::MeasureText(widgets::AsFont(text_font), version_text);
  const SIZE ok_size = widgets::MeasureText(widgets::AsFont(text_font), ok_text);
  const int margin = Scale(20, dpi);
  // The button is at least 88 by 26 units and grows only when its text needs it: a text 40 wide
  // gets max(Scale(88), 40 + Scale(24)).
  const int ok_width = std::max<int>(Scale(88, dpi), ok_size.cx + Scale(24, dpi));
  const int ok_height = std::max<int>(Scale(26, dpi), ok_size.cy + Scale(10, dpi));
  // The client is at least 340 units wide, or wider when the name or version line plus both
  // margins needs more.
  const int width = std::max<int>({Scale(340, dpi), static_cast<int>(name_size.cx) + 2 * margin,
                              static_cast<int>(version_size.cx) + 2 * margin});
  // Controls stack from just below the banner: name, version, the 2-pixel separator, then OK
  // against the right margin. y accumulates each height and gap, and the final height adds the
  // button and a bottom gap.
  int y = Scale(kBannerHeight, dpi) + Scale(16, dpi);
  ::MoveWindow(name, margin, y, name_size.cx + Scale(4, dpi), name_size.cy, FALSE);
  y += name_size.cy + Scale(4, dpi);
  ::MoveWindow(version, margin, y, version_size.cx + Scale(4, dpi), version_size.cy, FALSE);
  y += version_size.cy + Scale(14, dpi);
  ::MoveWindow(line, margin, y, width - 2 * margin, 2, FALSE);
  y += Scale(12, dpi);
  ::MoveWindow(ok, width - margin - ok_width, y, ok_width, ok_height, FALSE);
  const int height = y + ok_height + Scale(14, dpi);

  // AdjustWindowRectEx turns the client size into the outer size for this caption and frame; that
  // outer size is what gets centred on the primary screen.
  RECT frame{0, 0, width, height};
  ::AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const int outer_width = frame.right - frame.left;
  const int outer_height = frame.bottom - frame.top;
  ::SetWindowPos(window, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2, outer_width, outer_height,
                 SWP_NOZORDER);

  // Records whether the owner was enabled, so an owner that was already disabled stays disabled
  // afterwards.
  const bool owner_enabled = owner != nullptr && ::IsWindowEnabled(owner);
  if (owner_enabled) ::EnableWindow(owner, FALSE);
  ::ShowWindow(window, SW_SHOW);
  ::SetFocus(ok);
  // Runs until box.closed becomes true; a quit message also ends the loop.
  widgets::RunModalLoop(window, [&box] { return box.closed; }, widgets::QuitDuringModal::EndsTheLoop);
  // The owner is enabled again before the box is destroyed, so activation can move back to it;
  // SetActiveWindow then makes it active.
  if (owner_enabled) ::EnableWindow(owner, TRUE);
  ::DestroyWindow(window);
  if (owner != nullptr) ::SetActiveWindow(owner);
}

}  // namespace kelvo
