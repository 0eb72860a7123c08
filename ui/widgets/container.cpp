/*
 * Creates child windows of one registered class that paint a solid background and pass their
 * controls' messages upward. The colour lives in a window property, so each container keeps its
 * own without extra memory. SetContainerColour changes it and repaints, and the property is
 * removed when the window is destroyed.
 */
#include "ui/widgets/container.h"

#include "platform/handles.h"
#include "ui/widgets/window_class.h"

namespace kelvo::widgets {

namespace {

constexpr wchar_t kContainerClass[] = L"KelvoContainer";
constexpr wchar_t kColourProperty[] = L"KelvoContainerColour";

// The colour is packed into the property's handle value; a missing property reads as 0, which is
// black.
COLORREF Colour(HWND container) {
  return static_cast<COLORREF>(reinterpret_cast<UINT_PTR>(::GetPropW(container, kColourProperty)));
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT box;
      ::GetClientRect(window, &box);
      const UniqueGdiObject brush(::CreateSolidBrush(Colour(window)));
      ::FillRect(reinterpret_cast<HDC>(wparam), &box, static_cast<HBRUSH>(brush.get()));
      return 1;
    }
    // Controls send these to their direct parent, the container, so they are resent to its parent
    // and that window's answer is returned unchanged.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CONTEXTMENU:
      return ::SendMessageW(::GetParent(window), message, wparam, lparam);
    case WM_NCDESTROY:
      ::RemovePropW(window, kColourProperty);
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

HWND CreateContainer(HWND parent, int id, COLORREF background, bool visible) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  EnsureWindowClass(kContainerClass, ContainerProc, nullptr);
  // Created with no size; the caller places it.
  const HWND container = ::CreateWindowExW(
      WS_EX_CONTROLPARENT, kContainerClass, L"",
      WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), 0, 0, 0, 0,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (container != nullptr) SetContainerColour(container, background);
  return container;
}

void SetContainerColour(HWND container, COLORREF background) {
  ::SetPropW(container, kColourProperty,
             reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(background)));
  ::InvalidateRect(container, nullptr, TRUE);
}

}  // namespace kelvo::widgets
