/*
 * Draws the four alert pictures with GDI into a square of `size` pixels on an existing device
 * context. Every routine places its shapes in hundredths of the size through Scale, so one drawing
 * fits any size. Curved edges are built as quadratic Bézier points and filled as polygons.
 * FilledPolygon makes a brush and pen for a single polygon, and each block's Selection objects
 * hold the pen and brush for the shapes drawn in it.
 */
#include "tools/alert_icons/pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/handles.h"
#include "ui/alert_pictures.h"
#include "ui/widgets/alert_frame.h"
#include "ui/widgets/gdi.h"

namespace kelvo {

namespace {

using widgets::Selection;

// A point given in hundredths of the picture's size.
struct Scale {
  int size;
  // The position is rounded to the nearest pixel. For example, at size 44, (50, 4) gives (22, 2),
  // since 1.76 rounds to 2.
  POINT operator()(double u, double v) const {
    return POINT{static_cast<LONG>(std::lround(u * size / 100.0)),
                 static_cast<LONG>(std::lround(v * size / 100.0))};
  }
  int operator()(double u) const { return static_cast<int>(std::lround(u * size / 100.0)); }
};

void FilledPolygon(HDC dc, const std::vector<POINT>& points, COLORREF fill, COLORREF edge,
                   int edge_width) {
  UniqueGdiObject brush(::CreateSolidBrush(fill));
  // The edge width is at least 1 pixel, because a small size divided by the caller's factor gives
  // 0.
  UniqueGdiObject pen(::CreatePen(PS_SOLID, std::max(1, edge_width), edge));
  Selection b(dc, brush.get());
  Selection p(dc, pen.get());
  ::Polygon(dc, points.data(), static_cast<int>(points.size()));
}

}  // namespace

void DrawShield(HDC dc, int size) {
  const Scale at{size};
  std::vector<POINT> outline = {at(50, 4), at(88, 16), at(88, 46)};
  // The right flank curves down to the point (a quadratic curve), the left mirrors it.
  constexpr int kSteps = 16;
  // The curve starts at t = 1/16, because t = 0 would repeat (88, 46), the last point already in
  // the outline. At t = 1 it ends at the tip (50, 97).
  for (int i = 1; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const double u = (1 - t) * (1 - t) * 88 + 2 * (1 - t) * t * 86 + t * t * 50;
    const double v = (1 - t) * (1 - t) * 46 + 2 * (1 - t) * t * 82 + t * t * 97;
    outline.push_back(at(u, v));
  }
  const size_t right_count = outline.size();
  // The outline holds 19 points, so the mirror walks indices 17 down to 1. The tip (18) and the
  // top point (0) lie on the centre line and are not doubled. Each x is reflected as size − x.
  for (size_t i = right_count - 2; i >= 1; --i) {
    outline.push_back(POINT{size - outline[i].x, outline[i].y});
  }
  FilledPolygon(dc, outline, kAlertRed, RGB(150, 0, 0), size / 28);
  // An inner rim in the frame's light blue ties the picture to the window.
  std::vector<POINT> rim;
  for (const POINT& p : outline) {
    // Each point moves 80 percent of the way toward the centre and is shifted down by a tenth. At
    // size 100, the top (50, 4) becomes (50, 13), and the tip's y of 97 becomes 10 + 77 = 87.
    rim.push_back(POINT{size / 2 + (p.x - size / 2) * 80 / 100, size / 10 + p.y * 80 / 100});
  }
  UniqueGdiObject rim_pen(::CreatePen(PS_SOLID, std::max(1, size / 40), widgets::kAlertFrameBlue));
  {
    // The null brush draws only the rim's outline, so the red fill shows through.
    Selection b(dc, ::GetStockObject(NULL_BRUSH));
    Selection p(dc, rim_pen.get());
    ::Polygon(dc, rim.data(), static_cast<int>(rim.size()));
  }
  {
    Selection b(dc, ::GetStockObject(WHITE_BRUSH));
    Selection p(dc, ::GetStockObject(NULL_PEN));
    // The exclamation bar runs from (44, 24) to (56, 64). Its dot is a circle of radius 7 percent
    // centred at (50, 76).
    const POINT a = at(44, 24), z = at(56, 64);
    ::RoundRect(dc, a.x, a.y, z.x, z.y, size / 10, size / 10);
    const POINT c = at(50, 76);
    const int r = size * 7 / 100;
    ::Ellipse(dc, c.x - r, c.y - r, c.x + r, c.y + r);
  }
}

void DrawQuestionBadge(HDC dc, int size) {
  UniqueGdiObject fill(::CreateSolidBrush(widgets::kAlertFrameBlue));
  UniqueGdiObject edge(::CreatePen(PS_SOLID, std::max(1, size / 24), RGB(112, 112, 216)));
  {
    Selection b(dc, fill.get());
    Selection p(dc, edge.get());
    ::Ellipse(dc, size / 25, size / 25, size - size / 25, size - size / 25);
  }
  // A negative height selects the character height rather than the cell height, here 72 percent of
  // the picture.
  UniqueGdiObject font(::CreateFontW(-size * 72 / 100, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
  Selection f(dc, font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(48, 48, 168));
  RECT box = {0, 0, size, size};
  ::DrawTextW(dc, L"?", 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawRedirectedGlobe(HDC dc, int size) {
  const Scale at{size};
  // The globe: a blue disc with white meridians and parallels.
  UniqueGdiObject sea(::CreateSolidBrush(RGB(70, 130, 200)));
  UniqueGdiObject rim(::CreatePen(PS_SOLID, std::max(1, at(3)), RGB(30, 70, 140)));
  // The disc spans 6 to 78 across and 14 to 86 down, so it is centred at (42, 50) with a radius of
  // 36.
  const POINT a = at(6, 14), z = at(78, 86);
  {
    Selection b(dc, sea.get());
    Selection p(dc, rim.get());
    ::Ellipse(dc, a.x, a.y, z.x, z.y);
  }
  UniqueGdiObject grid(::CreatePen(PS_SOLID, std::max(1, at(2)), RGB(200, 225, 250)));
  {
    Selection b(dc, ::GetStockObject(NULL_BRUSH));
    Selection p(dc, grid.get());
    const POINT m1 = at(26, 14), m2 = at(58, 86);
    ::Ellipse(dc, m1.x, m1.y, m2.x, m2.y);
    const POINT v1 = at(40, 14), v2 = at(44, 86);
    ::Ellipse(dc, v1.x, v1.y, v2.x, v2.y);
    for (const double v : {32.0, 50.0, 68.0}) {
      // Each parallel is a chord of the disc, half as long as √(36² − (v − 50)²). At v = 32 that
      // is √972 ≈ 31.2, so the line runs from about 10.8 to 73.2.
      const double half = std::sqrt(36.0 * 36.0 - (v - 50) * (v - 50));
      const POINT l = at(42 - half, v), r = at(42 + half, v);
      ::MoveToEx(dc, l.x, l.y, nullptr);
      ::LineTo(dc, r.x, r.y);
    }
  }
  // The route: an orange arrow that leaves the globe and turns away to the lower right.
  std::vector<POINT> arrow;
  constexpr int kSteps = 14;
  // The outer edge bends from (40, 40) toward (86, 36) and ends at (84, 70). The three points that
  // follow form the arrowhead. The inner edge is walked backwards from (72, 70) to (40, 50), which
  // closes the band.
  for (int i = 0; i <= kSteps; ++i) {  // outer edge of the bend
    const double t = static_cast<double>(i) / kSteps;
    const double u = (1 - t) * (1 - t) * 40 + 2 * (1 - t) * t * 86 + t * t * 84;
    const double v = (1 - t) * (1 - t) * 40 + 2 * (1 - t) * t * 36 + t * t * 70;
    arrow.push_back(at(u, v));
  }
  arrow.push_back(at(94, 70));
  arrow.push_back(at(78, 94));
  arrow.push_back(at(62, 70));
  for (int i = kSteps; i >= 0; --i) {  // inner edge
    const double t = static_cast<double>(i) / kSteps;
    const double u = (1 - t) * (1 - t) * 40 + 2 * (1 - t) * t * 72 + t * t * 72;
    const double v = (1 - t) * (1 - t) * 50 + 2 * (1 - t) * t * 48 + t * t * 70;
    arrow.push_back(at(u, v));
  }
  FilledPolygon(dc, arrow, RGB(250, 160, 30), RGB(190, 100, 0), at(2));
}

void DrawHomePage(HDC dc, int size) {
  const Scale at{size};
  // The browser page: a white sheet with a dark-blue title strip.
  UniqueGdiObject border(::CreatePen(PS_SOLID, std::max(1, at(2)), RGB(90, 90, 140)));
  {
    Selection b(dc, ::GetStockObject(WHITE_BRUSH));
    Selection p(dc, border.get());
    const POINT a = at(4, 8), z = at(96, 92);
    ::RoundRect(dc, a.x, a.y, z.x, z.y, at(8), at(8));
  }
  {
    UniqueGdiObject strip(::CreateSolidBrush(kAlertDarkBlue));
    Selection b(dc, strip.get());
    Selection p(dc, border.get());
    // The strip repeats the sheet's top corners so the rounded ends line up. Its lower edge, at
    // 24, cuts across the sheet.
    const POINT a = at(4, 8), z = at(96, 24);
    ::RoundRect(dc, a.x, a.y, z.x, z.y, at(8), at(8));
  }
  // The house: a red roof over a light-blue front with a door.
  FilledPolygon(dc, {at(50, 30), at(80, 56), at(20, 56)}, kAlertRed, RGB(150, 0, 0), at(2));
  FilledPolygon(dc, {at(28, 56), at(72, 56), at(72, 84), at(28, 84)}, widgets::kAlertFrameBlue,
                RGB(90, 90, 140), at(2));
  // Fill and edge share one colour, so the door shows no border.
  FilledPolygon(dc, {at(44, 66), at(56, 66), at(56, 84), at(44, 84)}, kAlertDarkBlue,
                kAlertDarkBlue, 1);
}

}  // namespace kelvo
