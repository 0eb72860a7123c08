/*
 * Creates fonts, finds DPIs and draws icons and smoothed pictures onto a device context. Functions
 * that only some systems export are looked up once with GetProcAddress and kept in function-local
 * statics, and each has a fallback when missing. DrawSmooth renders into an enlarged 32-bit bitmap
 * and writes the averaged pixels straight to the target.
 */
#include "ui/widgets/gdi.h"

#include <cstdint>
#include <vector>

namespace kelvo::widgets {

HFONT MakeFont(const wchar_t* face, int hundredths_of_point, bool bold, int dpi) {
  // A negative height asks for the character height; 825 hundredths at 96 dpi gives -MulDiv(825,
  // 96, 7200), that is 11 pixels.
  return ::CreateFontW(-MulDiv(hundredths_of_point, dpi, 7200), 0, 0, 0,
                       bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
}

UINT WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
  // GetDpiForWindow may be absent, and it returns 0 for an invalid window; both cases fall back to
  // the screen's vertical DPI, and to 96 when even that fails.
  if (get_dpi && hwnd) {
    if (UINT dpi = get_dpi(hwnd)) return dpi;
  }
  ScreenDc screen;
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void DrawIconResource(HDC target, int x, int y, int size, int id) {
  // LoadIconWithScaleDown is not in every import library, so it is looked up; where the common
  // controls lack it, LoadImage picks the nearest image and stretches it.
  using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  static const auto load_scaled_down = [] {
    const HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
    return controls == nullptr
               ? nullptr
               : reinterpret_cast<LoadIconWithScaleDownFn>(reinterpret_cast<void*>(
                     ::GetProcAddress(controls, "LoadIconWithScaleDown")));
  }();
  const HINSTANCE module = ::GetModuleHandleW(nullptr);
  UniqueHicon icon;
  if (load_scaled_down == nullptr ||
      FAILED(load_scaled_down(module, MAKEINTRESOURCEW(id), size, size, icon.put()))) {
    icon.reset(static_cast<HICON>(
        ::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  }
  if (!icon) return;
  ::DrawIconEx(target, x, y, icon.get(), size, size, 0, nullptr, DI_NORMAL);
}

void DrawSmooth(HDC target, int x, int y, int size, PictureDraw draw) {
  constexpr int k = 4;
  if (size <= 0 || draw == nullptr) return;
  const int big = size * k;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = big;
  // A negative height makes the DIB top-down, so row 0 of bits is the top row, as the averaging
  // loop expects.
  info.bmiHeader.biHeight = -big;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueGdiObject bitmap(::CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemoryDc dc(::CreateCompatibleDC(target));
  if (!bitmap || !dc || !bits) return;
  {
    Selection select(dc.get(), bitmap.get());
    RECT all = {0, 0, big, big};
    ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // GDI may batch calls, so GdiFlush makes the drawing land in bits before the loop reads them.
    draw(dc.get(), big);
    ::GdiFlush();
  }
  const auto* src = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  // Each output pixel is the mean of a 4 by 4 block: for size 16 the bitmap is 64 pixels wide, and
  // pixel (ox, oy) averages rows 4oy to 4oy+3 and columns 4ox to 4ox+3, per channel, over 16
  // samples.
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      unsigned r = 0, g = 0, b = 0;
      for (int sy = 0; sy < k; ++sy) {
        for (int sx = 0; sx < k; ++sx) {
          const uint32_t p = src[(oy * k + sy) * big + ox * k + sx];
          b += p & 0xFF;
          g += (p >> 8) & 0xFF;
          r += (p >> 16) & 0xFF;
        }
      }
      const unsigned n = k * k;
      out[static_cast<size_t>(oy) * size + ox] = (r / n) << 16 | (g / n) << 8 | (b / n);
    }
  }
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  ::SetDIBitsToDevice(target, x, y, size, size, 0, 0, 0, size, out.data(), &info, DIB_RGB_COLORS);
}

}  // namespace kelvo::widgets
