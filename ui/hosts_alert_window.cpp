// frmAlertHosts: the heading, a light-blue frame with the redirected globe beside the host line
// and the hosts file's path, the question and the two buttons, built on the shared alert frame.

#include "ui/hosts_alert_window.h"

#include "ui/alert_layout_parts.h"
#include "ui/widgets/alert_frame.h"

namespace kelvo {

namespace {

using widgets::Box;

constexpr int kClientWidth = 500;
constexpr int kClientHeight = 220;
constexpr int kFrameBottom = 128;
constexpr int kGlobeSize = 40;

widgets::AlertLayout HostsLayout(const HostsAlertRequest& request) {
  namespace parts = alert_parts;
  widgets::AlertLayout layout = parts::NewLayout(kHostsAlertWindowClass, kClientWidth,
                                                 kClientHeight, kAlertRed, kHostsCmdApprove);
  layout.frames.push_back(parts::InformationFrame(kClientWidth, kFrameBottom));
  layout.pictures.push_back(parts::CornerShield(kClientWidth));
  layout.pictures.push_back({Box{24, 73, kGlobeSize, kGlobeSize}, kRedirectedGlobeIcon});
  layout.controls.push_back(parts::Heading(
      kHostsHeading, widgets::ResourceText(IDS_HOSTS_HEADING), kClientWidth));
  const int value_right = parts::ValueRight(kClientWidth);
  parts::AddRow(layout.controls, kHostsEntryCaption, IDS_HOST_ENTRY_CAPTION, kHostsEntry,
                request.HostEntry, 76, 78, 170, value_right);
  parts::AddRow(layout.controls, kHostsLocationCaption, IDS_HOST_LOCATION_CAPTION, kHostsLocation,
                request.HostLocation, 100, 78, 170, value_right);
  parts::AddQuestion(layout, kHostsLabel1, IDS_HOSTS_QUESTION, kFrameBottom + 12);
  parts::AddApproveAndDeny(layout, kHostsCmdApprove, kHostsCmdDeny);
  return layout;
}

}  // namespace

AlertAnswer ShowHostsAlert(const HostsAlertRequest& request, HWND owner) {
  widgets::AlertFrame frame(HostsLayout(request), owner);
  // As with frmAlert, only Deny blocks: a window that could not be made counts as Approve.
  return frame.RunModal() == kHostsCmdDeny ? AlertAnswer::Deny : AlertAnswer::Approve;
}

}  // namespace kelvo
