#pragma once
// The alert windows' colours and pictures. The pictures are icon resources (alert_pictures.rc,
// made from their drawings by tools/alert_icons), loaded at the size the window needs.

#include <windows.h>

namespace kelvo {

inline constexpr COLORREF kAlertRed = RGB(224, 0, 0);
inline constexpr COLORREF kAlertDarkBlue = RGB(0, 0, 128);

// The icon resources' identifiers.
inline constexpr int kShieldIcon = 201;          // a red shield with an exclamation mark
inline constexpr int kQuestionBadgeIcon = 202;   // a light-blue disc with a question mark
inline constexpr int kRedirectedGlobeIcon = 203; // a globe whose route an arrow bends aside
inline constexpr int kHomePageIcon = 204;        // a house on a browser page

}  // namespace kelvo
