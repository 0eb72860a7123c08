/*
 * Measures text with DrawTextW in DT_CALCRECT mode on the screen's device context, with the given
 * font selected for the call only.
 */
#include "ui/widgets/dpi.h"

#include <string>

#include "ui/widgets/texts.h"

namespace kelvo::widgets {

SIZE MeasureText(HFONT font, std::wstring_view text) {
  const ScreenDc screen;
  const Selection select(screen.get(), font);
  RECT box{0, 0, 0, 0};
  // An empty string is measured as one space so the height is still one line; its width is then
  // reported as 0.
  const std::wstring copy(text.empty() ? L" " : text);
  ::DrawTextW(screen.get(), copy.c_str(), static_cast<int>(copy.size()), &box,
              DT_SINGLELINE | DT_CALCRECT);
  return SIZE{text.empty() ? 0 : box.right - box.left, box.bottom - box.top};
}

int MeasureWrappedHeight(HFONT font, std::wstring_view text, int width) {
  const ScreenDc screen;
  const Selection select(screen.get(), font);
  // The right edge stays at width while DT_CALCRECT grows the bottom, so only the height is used.
  RECT box{0, 0, width, 0};
  const std::wstring copy(text.empty() ? L" " : text);
  ::DrawTextW(screen.get(), copy.c_str(), static_cast<int>(copy.size()), &box,
              DT_WORDBREAK | DT_CALCRECT);
  return box.bottom - box.top;
}

HFONT ControlFont(HWND control) {
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  return font != nullptr ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

SIZE MeasureControlText(HWND control) {
  return MeasureText(ControlFont(control), WindowTextOf(control));
}

}  // namespace kelvo::widgets
