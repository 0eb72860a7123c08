#pragma once
// frmAlertHomepage: the alert about a changed start page, in its comparison or first-run layout.

#include <windows.h>

#include "guard/alert_presenter.h"

namespace kelvo {

// The window class and the controls' identifiers: lblText(i) has kHomepageLblTextBase + i.
inline constexpr wchar_t kHomepageAlertWindowClass[] = L"frmAlertHomepage";
inline constexpr int kHomepageLblTextBase = 100;
inline constexpr int kHomepageTxtUrl = 150;
inline constexpr int kHomepageCmdApprove = 300;  // "&Keep Current Homepage"
inline constexpr int kHomepageCmdDeny = 301;     // "&Use New Homepage"

// Shows frmAlertHomepage modally until one of its buttons is pressed; `owner` is disabled
// meanwhile. The answer carries the text of the address box at that moment.
HomepageAnswer ShowHomepageAlert(const HomepageAlertRequest& request, HWND owner);

}  // namespace kelvo
