#pragma once
// The pictures of the alert windows, each drawn into a square of `size` pixels on white (the
// generator draws them large and averages them down with widgets::DrawSmooth).

#include <windows.h>

namespace kelvo {

// A red shield with a white exclamation mark: the guard has stopped something.
void DrawShield(HDC dc, int size);
// A light-blue disc with a question mark, beside the question.
void DrawQuestionBadge(HDC dc, int size);
// A globe whose route is bent aside by an arrow: a host name sent to another address.
void DrawRedirectedGlobe(HDC dc, int size);
// A house on a browser page: the start page.
void DrawHomePage(HDC dc, int size);

}  // namespace kelvo
