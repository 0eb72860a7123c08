#pragma once
// Scaling and fonts for windows laid out in 96-dpi units: the DPI of a window, twips and
// design units to pixels, fonts made for a DPI, and text measured in the font a control really
// got (Wine and Windows substitute faces, so widths are measured, never assumed).

#include <windows.h>

#include <string_view>

#include "platform/handles.h"

namespace kelvo::widgets {

// The DPI of `window` (of the screen when it is null or the system cannot tell).
int WindowDpi(HWND window);

inline int Scale(int units, int dpi) { return ::MulDiv(units, dpi, 96); }
inline int TwipsToPixels(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

// A font of `face` at tenths of a point for `dpi`.
UniqueGdiObject MakeFont(const wchar_t* face, int tenths_of_point, bool bold, int dpi);
inline HFONT AsFont(const UniqueGdiObject& font) { return static_cast<HFONT>(font.get()); }

// The extent of one line of `text` in `font`; an access-key "&" takes no room and "&&" shows
// as one "&", as in a control's caption.
SIZE MeasureText(HFONT font, std::wstring_view text);
// The height of `text` in `font` when wrapped at word breaks to `width` pixels.
int MeasureWrappedHeight(HFONT font, std::wstring_view text, int width);

// The font a control draws with (WM_GETFONT), or the system's default GUI font.
HFONT ControlFont(HWND control);
// The control's own caption measured in its own font.
SIZE MeasureControlText(HWND control);

// A device context of the screen, released at the end of its scope.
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

// Selects a GDI object into a device context for the scope's life.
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

}  // namespace kelvo::widgets
