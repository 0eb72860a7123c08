#pragma once
// Scaling and measuring for windows laid out in 96-dpi units: twips and design units to pixels,
// and text measured in the font a control really got (Wine and Windows substitute faces, so
// widths are measured, never assumed). Fonts, device contexts and a window's DPI: gdi.h.

#include <windows.h>

#include <string_view>

#include "platform/handles.h"
#include "ui/widgets/gdi.h"

namespace kelvo::widgets {

inline int Scale(int units, int dpi) { return ::MulDiv(units, dpi, 96); }
inline int TwipsToPixels(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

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

}  // namespace kelvo::widgets
