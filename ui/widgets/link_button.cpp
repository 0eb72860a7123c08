/*
 * Makes owner-drawn push buttons look and act like links. A comctl32 subclass gives the hand
 * cursor and keeps a hover flag as a window property, set on the first mouse move and cleared on
 * WM_MOUSELEAVE. It invalidates the button each time, so the parent's WM_DRAWITEM, passed to
 * DrawLinkButton, redraws it. DrawLinkButton and LinkButtonWidth use the same 4-unit gap and
 * 16-unit picture size.
 */
#include "ui/widgets/link_button.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/widgets/dpi.h"
#include "ui/widgets/texts.h"

namespace kelvo::widgets {

namespace {

constexpr wchar_t kHoverProperty[] = L"KelvoLinkHover";
constexpr UINT_PTR kSubclassId = 0x4B4C;  // "KL"

LRESULT CALLBACK LinkProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                          DWORD_PTR) {
  switch (message) {
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      // Returning TRUE keeps the default handling from putting back the arrow.
      return TRUE;
    case WM_MOUSEMOVE:
      // Only the first move after entering sets the flag and asks for WM_MOUSELEAVE, which
      // TrackMouseEvent sends once per request.
      if (!LinkHovered(button)) {
        ::SetPropW(button, kHoverProperty, reinterpret_cast<HANDLE>(1));
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, button, 0};
        ::TrackMouseEvent(&track);
        ::InvalidateRect(button, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      ::RemovePropW(button, kHoverProperty);
      ::InvalidateRect(button, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      ::RemovePropW(button, kHoverProperty);
      ::RemoveWindowSubclass(button, LinkProc, kSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(button, message, wparam, lparam);
}

int PictureSize(HWND button) { return Scale(16, WindowDpi(button)); }

}  // namespace

HWND CreateLinkButton(HWND parent, int id, const wchar_t* caption, DWORD style) {
  // Only WS_VISIBLE is taken from style; the rest is fixed.
  const HWND button = ::CreateWindowExW(
      0, L"BUTTON", caption, WS_CHILD | WS_TABSTOP | BS_OWNERDRAW | (style & WS_VISIBLE), 0, 0, 0,
      0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
      nullptr);
  if (button != nullptr) ::SetWindowSubclass(button, LinkProc, kSubclassId, 0);
  return button;
}

bool LinkHovered(HWND button) { return ::GetPropW(button, kHoverProperty) != nullptr; }

void DrawLinkButton(const DRAWITEMSTRUCT& item, const LinkLook& look) {
  const HDC dc = item.hDC;
  RECT box = item.rcItem;
  const UniqueGdiObject back(::CreateSolidBrush(look.background));
  ::FillRect(dc, &box, static_cast<HBRUSH>(back.get()));
  const int gap = Scale(4, WindowDpi(item.hwndItem));
  int left = box.left + gap;
  if (look.picture != nullptr) {
    const int size = PictureSize(item.hwndItem);
    ::DrawIconEx(dc, left, box.top + (box.bottom - box.top - size) / 2, look.picture, size, size, 0,
                 nullptr, DI_NORMAL);
    left += size + gap;
  }
  const std::wstring caption = WindowTextOf(item.hwndItem);
  // A pressed button shows the hover look too; a disabled one is grey whatever the hover state.
  const bool hover = LinkHovered(item.hwndItem) || (item.itemState & ODS_SELECTED);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, (item.itemState & ODS_DISABLED) ? ::GetSysColor(COLOR_GRAYTEXT)
                     : hover                         ? look.hover_text
                                                     : look.text);
  const Selection font(dc, look.font);
  RECT text_box{left, box.top, box.right - gap, box.bottom};
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS;
  if (item.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text_box, format);
  if (hover) {
    // Underlined under the mouse, as a link is.
    SIZE extent = MeasureText(look.font, caption);
    // The text is centred vertically, so its bottom is (top + bottom + cy) / 2 and the line sits
    // one pixel above that: for a box from 0 to 24 and cy 13, row 17.
    const int base = (box.top + box.bottom + extent.cy) / 2 - 1;
    const UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, look.hover_text));
    const Selection select(dc, pen.get());
    ::MoveToEx(dc, left, base, nullptr);
    ::LineTo(dc, std::min<int>(left + extent.cx, text_box.right), base);
  }
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = box;
    ::InflateRect(&focus, -1, -1);
    ::DrawFocusRect(dc, &focus);
  }
}

int LinkButtonWidth(HWND button, HFONT font, bool with_picture) {
  const int dpi = WindowDpi(button);
  const int picture = with_picture ? PictureSize(button) + Scale(4, dpi) : 0;
  // Caption width plus picture and gap plus 12 units for the margins: at 96 dpi a 50-pixel caption
  // with a picture needs 50 + 16 + 4 + 12 = 82.
  return MeasureText(font, WindowTextOf(button)).cx + picture + Scale(12, dpi);
}

}  // namespace kelvo::widgets
