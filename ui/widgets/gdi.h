#pragma once
// Small owners and helpers for drawing window contents: device contexts, selections, fonts in
// points at a given DPI, the DPI of a window, and pictures drawn with smooth edges.

#include <windows.h>

#include "platform/handles.h"

namespace kelvo::widgets {

struct DcDeleter { void operator()(HDC dc) const { ::DeleteDC(dc); } };
using UniqueMemoryDc = UniqueResource<HDC, nullptr, DcDeleter>;

// The screen's device context, released again at the end of the scope.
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

// Selects an object into a device context for the scope and puts the old one back.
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

// A font of `hundredths_of_point` (825 is 8.25 pt) at `dpi`.
HFONT MakeFont(const wchar_t* face, int hundredths_of_point, bool bold, int dpi);

// The DPI the window is shown at (the screen's when the system cannot say per window).
UINT WindowDpi(HWND hwnd);

// Draws the program's icon resource `id` as a square of `size` pixels at (x, y), loaded at that
// size (scaled down from the next larger image when it has none of that size).
void DrawIconResource(HDC target, int x, int y, int size, int id);

// Draws a square picture of `size` pixels at (x, y): `draw` paints it four times larger on white
// and the result is averaged down, which gives smooth edges without an anti-aliasing library.
using PictureDraw = void (*)(HDC dc, int size);
void DrawSmooth(HDC target, int x, int y, int size, PictureDraw draw);

}  // namespace kelvo::widgets
