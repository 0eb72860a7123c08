#pragma once
// The flat link button of the navigation panels: a standard push button (so the keyboard, the
// access key of its caption and screen readers treat it as one) that draws itself as a small
// picture and a caption, with the hand pointer and a hover colour under the mouse.
//
// The parent passes the button's WM_DRAWITEM on to DrawLinkButton.

#include <windows.h>

namespace kelvo::widgets {

struct LinkLook {
  HFONT font = nullptr;
  COLORREF text = RGB(0, 0, 0);
  COLORREF hover_text = RGB(0, 0, 160);
  COLORREF background = RGB(255, 255, 255);
  HICON picture = nullptr;  // drawn at the small-icon size left of the caption; may be null
};

// Creates the button as a child of `parent` with the identifier `id`, hidden or shown as
// `style` says (WS_VISIBLE), and a tab stop.
HWND CreateLinkButton(HWND parent, int id, const wchar_t* caption, DWORD style);

// True while the mouse is over the button.
bool LinkHovered(HWND button);

// Draws the button for one WM_DRAWITEM.
void DrawLinkButton(const DRAWITEMSTRUCT& item, const LinkLook& look);

// The width the button needs for its picture and caption in `font`.
int LinkButtonWidth(HWND button, HFONT font, bool with_picture);

}  // namespace kelvo::widgets
