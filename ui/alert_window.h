#pragma once
// frmAlert, the new-program alert window, and the presenter that shows the program's alert
// windows modally (frmAlert, frmAlertHosts, frmAlertHomepage).

#include <windows.h>

#include <string>

#include "guard/alert_presenter.h"
#include "platform/handles.h"

namespace kelvo {

// The window class of frmAlert and its controls' identifiers: lblText(i) has the identifier
// kAlertLblTextBase + i.
inline constexpr wchar_t kAlertWindowClass[] = L"frmAlert";
inline constexpr int kAlertLblTextBase = 100;
inline constexpr int kAlertPicIcon = 200;
inline constexpr int kAlertPicSystem = 201;
inline constexpr int kAlertLabel1 = 202;
inline constexpr int kAlertCmdApprove = 300;
inline constexpr int kAlertCmdDeny = 301;

// Shows the alert window for one request and runs its own message loop until one of its
// buttons is pressed; nothing else closes it. While it is shown, `owner` (by default the active
// window of the calling thread, if any) is disabled.
class AlertWindowPresenter : public AlertPresenter {
 public:
  explicit AlertWindowPresenter(HWND owner = nullptr) : owner_(owner) {}
  AlertAnswer Present(const AlertRequest& request) override;
  AlertAnswer PresentHostEntry(const HostsAlertRequest& request) override;
  HomepageAnswer PresentHomepage(const HomepageAlertRequest& request) override;

 private:
  HWND Owner() const;

  HWND owner_;
};

// The icon frmAlert shows for a file: the large icon with index 0 of the longest prefix of
// `path` (the whole path first, then one character shorter each time) that has one. `from` is
// that prefix; both are empty when no prefix has an icon.
struct FoundIcon {
  UniqueHicon icon;
  std::wstring from;
};
FoundIcon FindIconForPath(const std::wstring& path);

}  // namespace kelvo
