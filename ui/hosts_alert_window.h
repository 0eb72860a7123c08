#pragma once
// frmAlertHosts: the alert about one new line of the hosts file.

#include <windows.h>

#include "guard/alert_presenter.h"

namespace kelvo {

// The window class and the controls' identifiers: lblText(i) has kHostsLblTextBase + i.
inline constexpr wchar_t kHostsAlertWindowClass[] = L"frmAlertHosts";
inline constexpr int kHostsLblTextBase = 100;
inline constexpr int kHostsHeading = kHostsLblTextBase + 0;        // "NEW HOST ENTRY ALERT"
inline constexpr int kHostsEntryCaption = kHostsLblTextBase + 1;   // "Host Entry:"
inline constexpr int kHostsEntry = kHostsLblTextBase + 2;          // the hosts line
inline constexpr int kHostsLocationCaption = kHostsLblTextBase + 3;  // "Host Location:"
inline constexpr int kHostsLocation = kHostsLblTextBase + 4;       // the hosts file's path
inline constexpr int kHostsLabel1 = 202;                           // the question
inline constexpr int kHostsCmdApprove = 300;
inline constexpr int kHostsCmdDeny = 301;

// Shows frmAlertHosts modally until "&Approve" or "&Deny" is pressed; `owner` is disabled
// meanwhile.
AlertAnswer ShowHostsAlert(const HostsAlertRequest& request, HWND owner);

}  // namespace kelvo
