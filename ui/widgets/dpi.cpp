#include "ui/widgets/dpi.h"

#include <string>

namespace kelvo::widgets {

namespace {
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
}  // namespace

int WindowDpi(HWND window) {
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
  if (get_dpi != nullptr && window != nullptr) {
    if (const UINT dpi = get_dpi(window)) return static_cast<int>(dpi);
  }
  const ScreenDc screen;
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
  return dpi > 0 ? dpi : 96;
}

UniqueGdiObject MakeFont(const wchar_t* face, int tenths_of_point, bool bold, int dpi) {
  return UniqueGdiObject(::CreateFontW(-::MulDiv(tenths_of_point, dpi, 720), 0, 0, 0,
                                       bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                       CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, face));
}

SIZE MeasureText(HFONT font, std::wstring_view text) {
  const ScreenDc screen;
  const Selection select(screen.get(), font);
  RECT box{0, 0, 0, 0};
  const std::wstring copy(text.empty() ? L" " : text);
  ::DrawTextW(screen.get(), copy.c_str(), static_cast<int>(copy.size()), &box,
              DT_SINGLELINE | DT_CALCRECT);
  return SIZE{text.empty() ? 0 : box.right - box.left, box.bottom - box.top};
}

int MeasureWrappedHeight(HFONT font, std::wstring_view text, int width) {
  const ScreenDc screen;
  const Selection select(screen.get(), font);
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
  const int length = ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), length + 1)));
  return MeasureText(ControlFont(control), text);
}

}  // namespace kelvo::widgets
