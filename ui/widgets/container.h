#pragma once
// A plain child window that holds other controls (a page frame, a navigation panel). It paints
// its background colour, takes part in the parent's tab order (WS_EX_CONTROLPARENT) and hands
// every notification of its controls (commands, notifications, drawing and colour requests,
// context menus) to its own parent, so that one window procedure handles them all.

#include <windows.h>

namespace kelvo::widgets {

HWND CreateContainer(HWND parent, int id, COLORREF background, bool visible);
// Changes the colour the container paints its background with.
void SetContainerColour(HWND container, COLORREF background);

}  // namespace kelvo::widgets
